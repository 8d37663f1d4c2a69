// Draws the program's icons with QPainter and writes them as PNG files into
// the folder given as the first argument (default: the current folder).
// Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen ./makeicons app/icons
// The toggle icons are drawn in the aspect ratio of the buttons that show
// them (24 x 16, 32 x 16, 30 x 16) at twice that size; the others are 32 x 32.
// Each is drawn a second time at twice its size, as "name@2x.png".

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTextStream>
#include <QtMath>

#include <functional>

namespace {

// Base colours of the drawings. Many outlines and gradients are derived from them with darker()
// and lighter(), so a change here shifts those shades too.
const QColor ink(0x20, 0x30, 0x48);
const QColor blue(0x2a, 0x6f, 0xd6);
const QColor darkBlue(0x17, 0x45, 0x8f);
const QColor green(0x2e, 0x9d, 0x45);
const QColor red(0xd2, 0x32, 0x2d);
const QColor amber(0xf0, 0xa8, 0x20);
const QColor paper(0xfb, 0xfb, 0xf6);
const QColor grey(0x8a, 0x8f, 0x98);

// The size is in pixels, not points, so the text does not depend on the resolution of the platform
// the tool runs on.
QFont boldFont(int pixelSize, const QString &family = QStringLiteral("DejaVu Sans"))
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Text centred in rect, shrunk until it fits.
void fittedText(QPainter &p, const QRectF &rect, const QString &text, int pixelSize, const QColor &color,
                const QString &family = QStringLiteral("DejaVu Sans"))
{
    QFont font = boldFont(pixelSize, family);
    // Tries one pixel less each time. The loop ends when pixelSize reaches 6, before that size is
    // set on the font, so shrunk text is never smaller than 7 pixels and may then still be too
    // wide. A starting size of 6 or less is used as it is.
    while (pixelSize > 6) {
        font.setPixelSize(pixelSize);
        const QRectF bounds = QFontMetricsF(font).boundingRect(text);
        // The width must fit exactly, but the height may exceed the rectangle by 4 pixels, because
        // a font's height includes ascent and descent that the glyphs rarely fill.
        if (bounds.width() <= rect.width() && QFontMetricsF(font).height() <= rect.height() + 4)
            break;
        --pixelSize;
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, text);
}

// Draws a vertical arrow from its tip backwards. With tip (16, 3), length 26, width 24 and up set,
// the head widens to x 4..28 at y 16, and a shaft of 9.6 pixels runs on to y 29.
void arrow(QPainter &p, QPointF tip, qreal length, qreal width, bool up, const QColor &fill)
{
    // y grows downwards, so the body of an arrow that points up lies at larger y than its tip.
    const qreal dir = up ? 1 : -1;
    const qreal head = length * 0.5;
    QPolygonF poly;
    // The points run from the tip down one side and back up the other, mirrored about tip.x;
    // drawPolygon closes the outline.
    poly << tip << QPointF(tip.x() + width / 2, tip.y() + dir * head)
         << QPointF(tip.x() + width / 5, tip.y() + dir * head)
         << QPointF(tip.x() + width / 5, tip.y() + dir * length)
         << QPointF(tip.x() - width / 5, tip.y() + dir * length)
         << QPointF(tip.x() - width / 5, tip.y() + dir * head)
         << QPointF(tip.x() - width / 2, tip.y() + dir * head);
    p.setPen(QPen(fill.darker(140), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPolygon(poly);
}

void page(QPainter &p, const QRectF &r, bool lines)
{
    // The top right corner is cut off by this much in both directions, and the small triangle
    // drawn afterwards shows it folded over.
    const qreal fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(grey.darker(130), 1.2));
    p.setBrush(paper);
    p.drawPath(path);
    p.setBrush(QColor(0xdd, 0xdd, 0xd6));
    QPolygonF corner;
    corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
           << QPointF(r.right(), r.top() + fold);
    p.drawPolygon(corner);
    if (lines) {
        p.setPen(QPen(grey, 1.4));
        // Text lines start below the fold and stop short of the bottom edge. In pageArrow's page
        // (top 2.5, width 18, height 26) the fold is 5.4, so lines fall at 10.9, 14.9, 18.9 and
        // 22.9; 26.9 is past the limit of 26.5.
        for (qreal y = r.top() + fold + 3; y < r.bottom() - 2; y += 4)
            p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
    }
}

void magnifier(QPainter &p, QPointF centre, qreal radius, const QColor &rim)
{
    const qreal angle = qDegreesToRadians(45.0);
    // The handle begins on the rim at 45 degrees, which is the lower right because y grows
    // downwards. For findIcon (centre 13, radius 9) it runs from about 19.4 to 27.9 on both axes.
    const QPointF handleStart(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
    const QPointF handleEnd(handleStart.x() + radius * 0.95, handleStart.y() + radius * 0.95);
    p.setPen(QPen(QColor(0x55, 0x3a, 0x1e), radius * 0.55, Qt::SolidLine, Qt::RoundCap));
    // Drawn before the glass, so that the rim covers the round end of the handle.
    p.drawLine(handleStart, handleEnd);
    // The bright spot is moved to the upper left. Both colours are partly transparent, so a page
    // under the glass shows through.
    QRadialGradient glass(centre - QPointF(radius / 3, radius / 3), radius * 1.2);
    glass.setColorAt(0, QColor(0xff, 0xff, 0xff, 230));
    glass.setColorAt(1, QColor(0xa8, 0xd4, 0xf5, 210));
    p.setBrush(glass);
    p.setPen(QPen(rim, radius * 0.3));
    p.drawEllipse(centre, radius, radius);
}

// A toggle face: on = filled blue plate with white text, off = grey outline.
void toggle(QPainter &p, const QSize &size, const QString &text, bool on)
{
    // The inset keeps the 1.5 wide outline, half of which lies outside the plate, within the
    // image.
    const QRectF plate(1.5, 1.5, size.width() - 3, size.height() - 3);
    if (on) {
        QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
        fill.setColorAt(0, blue.lighter(120));
        fill.setColorAt(1, darkBlue);
        p.setBrush(fill);
        p.setPen(QPen(darkBlue.darker(130), 1.5));
    } else {
        p.setBrush(QColor(0xf2, 0xf2, 0xf2));
        p.setPen(QPen(QColor(0xb4, 0xb4, 0xb4), 1.5));
    }
    p.drawRoundedRect(plate, 6, 6);
    // The text area follows the image size: 48 x 32 gives a plate of 45 x 29 and 39 x 27 for the
    // text, so a longer word ends up in a smaller font.
    fittedText(p, plate.adjusted(3, 1, -3, -1), text, 24, on ? Qt::white : QColor(0x9a, 0x9a, 0x9a));
}

void gear(QPainter &p)
{
    const QPointF c(16, 16);
    QPainterPath teeth;
    const int count = 8;
    // Sixteen steps of 22.5 degrees alternate between tooth tips at radius 14.5 and gaps at radius
    // 11, which makes eight teeth.
    for (int i = 0; i < count * 2; ++i) {
        const qreal a = M_PI * 2 * i / (count * 2);
        const qreal r = (i % 2 == 0) ? 14.5 : 11;
        // Each tip or gap spans 80 percent of its step, 9 degrees to either side of its centre;
        // the 4.5 degrees left over become the slanted flank to the next one.
        const qreal half = M_PI / (count * 2) * 0.8;
        const QPointF a1(c.x() + r * qCos(a - half), c.y() + r * qSin(a - half));
        const QPointF a2(c.x() + r * qCos(a + half), c.y() + r * qSin(a + half));
        if (i == 0)
            teeth.moveTo(a1);
        else
            teeth.lineTo(a1);
        teeth.lineTo(a2);
    }
    teeth.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 4.5, 4.5);
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, QColor(0xa0, 0xa8, 0xb4));
    fill.setColorAt(1, QColor(0x50, 0x58, 0x66));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x33, 0x38, 0x40), 1.2));
    // Subtracting the hole, rather than painting over it, leaves the middle of the gear
    // transparent.
    p.drawPath(teeth.subtracted(hole));
}

void palette(QPainter &p)
{
    QPainterPath board;
    board.addEllipse(QRectF(2, 4, 28, 24));
    QPainterPath thumb;
    thumb.addEllipse(QRectF(17, 17, 7, 6));
    p.setBrush(QColor(0xe8, 0xcf, 0x9e));
    p.setPen(QPen(QColor(0x8a, 0x65, 0x2c), 1.2));
    p.drawPath(board.subtracted(thumb));
    // Colours and positions are paired by index, so both arrays and the loop bound must keep the
    // same length.
    const QColor dots[] = {red, amber, green, blue, QColor(0x8e, 0x44, 0xad)};
    const QPointF spots[] = {{9, 10}, {16, 8}, {23, 11}, {8, 18}, {11, 24}};
    for (int i = 0; i < 5; ++i) {
        p.setBrush(dots[i]);
        p.setPen(QPen(dots[i].darker(140), 0.8));
        p.drawEllipse(spots[i], 3.2, 3.2);
    }
}

void roundBadge(QPainter &p, const QColor &color, const QString &text)
{
    QRadialGradient fill(QPointF(12, 10), 18);
    fill.setColorAt(0, color.lighter(140));
    fill.setColorAt(1, color);
    p.setBrush(fill);
    p.setPen(QPen(color.darker(150), 1.5));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    fittedText(p, QRectF(4, 3, 24, 26), text, 22, Qt::white);
}

void balloonHelp(QPainter &p)
{
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(2, 2, 28, 21), 7, 7);
    QPolygonF tail;
    tail << QPointF(8, 21) << QPointF(7, 30) << QPointF(16, 21);
    balloon.addPolygon(tail);
    balloon.setFillRule(Qt::WindingFill);
    balloon = balloon.simplified();
    p.setBrush(QColor(0xff, 0xe0, 0x6a));
    p.setPen(QPen(QColor(0xb0, 0x80, 0x10), 1.4));
    p.drawPath(balloon);
    // The rectangle is centred on the balloon's body without the tail, which puts the question
    // mark at y 12.5.
    fittedText(p, QRectF(4, 2, 24, 21), QStringLiteral("?"), 19, QColor(0x6a, 0x44, 0x00));
}

void plus(QPainter &p)
{
    QPainterPath cross;
    cross.addRoundedRect(QRectF(12, 3, 8, 26), 2, 2);
    cross.addRoundedRect(QRectF(3, 12, 26, 8), 2, 2);
    // The bars overlap in an 8 x 8 square in the middle. The default odd-even rule would leave
    // that square empty; winding fill keeps it, and simplified() merges the bars so that no
    // outline crosses the centre.
    cross.setFillRule(Qt::WindingFill);
    p.setBrush(green);
    p.setPen(QPen(green.darker(150), 1.4));
    p.drawPath(cross.simplified());
}

void regexpSign(QPainter &p)
{
    p.setBrush(QColor(0xf4, 0xf0, 0xff));
    p.setPen(QPen(QColor(0x6a, 0x4c, 0xa8), 1.4));
    p.drawRoundedRect(QRectF(1.5, 5.5, 29, 21), 4, 4);
    fittedText(p, QRectF(2, 6, 28, 20), QStringLiteral(".*"), 22, QColor(0x4a, 0x2c, 0x88),
               QStringLiteral("DejaVu Sans Mono"));
}

void folderIcon(QPainter &p)
{
    QPainterPath back;
    back.moveTo(2, 8);
    back.lineTo(11, 8);
    back.lineTo(14, 5);
    back.lineTo(29, 5);
    back.lineTo(29, 27);
    back.lineTo(2, 27);
    back.closeSubpath();
    p.setBrush(QColor(0xd9, 0x9a, 0x1c));
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x08), 1.2));
    p.drawPath(back);
    QLinearGradient front(0, 11, 0, 27);
    front.setColorAt(0, QColor(0xff, 0xd8, 0x6a));
    front.setColorAt(1, QColor(0xf0, 0xb0, 0x30));
    p.setBrush(front);
    // The front leans to the right and reaches x 31, past the back's edge at 29, so the folder
    // looks open. It keeps the pen set for the back.
    QPolygonF flap;
    flap << QPointF(5, 12) << QPointF(31, 12) << QPointF(28, 27) << QPointF(2, 27);
    p.drawPolygon(flap);
}

void windowWithArrow(QPainter &p)
{
    p.setBrush(paper);
    p.setPen(QPen(ink, 1.4));
    p.drawRect(QRectF(3.5, 5.5, 25, 22));
    p.setBrush(blue);
    p.drawRect(QRectF(3.5, 5.5, 25, 5));
    // The shift to x 16 lets the arrow be placed around x 0; restore() undoes it. The arrow covers
    // y 12 to 26, below the title bar that ends at 10.5.
    p.save();
    p.translate(16, 0);
    arrow(p, QPointF(0, 26), 14, 14, false, green);
    p.restore();
}

void findIcon(QPainter &p)
{
    magnifier(p, QPointF(13, 13), 9, QColor(0x35, 0x45, 0x5a));
}

void appIcon(QPainter &p)
{
    page(p, QRectF(3.5, 1.5, 21, 27), true);
    // A 3 pixel stroke at y 14 covers 12.5 to 15.5 and so marks the page's second text line at
    // 14.8, which stays visible through the translucent colour.
    p.setPen(QPen(QColor(0xff, 0xd0, 0x20, 200), 3));
    p.drawLine(QPointF(7, 14), QPointF(17, 14));
    magnifier(p, QPointF(19, 18), 7, red);
}

void counter(QPainter &p)
{
    p.setBrush(QColor(0x2b, 0x33, 0x3d));
    p.setPen(QPen(QColor(0x10, 0x14, 0x18), 1.2));
    p.drawRoundedRect(QRectF(1.5, 6.5, 29, 19), 3, 3);
    fittedText(p, QRectF(3, 7, 26, 18), QStringLiteral("123"), 16, QColor(0x7c, 0xf0, 0x8a),
               QStringLiteral("DejaVu Sans Mono"));
}

void qtSign(QPainter &p)
{
    p.setBrush(QColor(0x41, 0xa0, 0x4a));
    p.setPen(QPen(QColor(0x2a, 0x70, 0x30), 1.4));
    p.drawRoundedRect(QRectF(2, 4, 28, 24), 5, 5);
    fittedText(p, QRectF(3, 5, 26, 22), QStringLiteral("Qt"), 19, Qt::white);
}

void pageArrow(QPainter &p, bool up)
{
    page(p, QRectF(2.5, 2.5, 18, 26), true);
    // Both directions use the same length, but the tip changes ends: up covers y 6 to 26, down
    // covers 8 to 28. Drawn after the page, the arrow overlaps its right edge.
    arrow(p, up ? QPointF(24, 6) : QPointF(24, 28), 20, 13, up, blue);
}

void cross(QPainter &p)
{
    p.setBrush(red);
    p.setPen(QPen(red.darker(150), 1.2));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(22, 22));
    p.drawLine(QPointF(22, 10), QPointF(10, 22));
}

void exitDoor(QPainter &p)
{
    p.setBrush(QColor(0xb0, 0x72, 0x3c));
    p.setPen(QPen(QColor(0x5e, 0x3a, 0x1a), 1.4));
    p.drawRect(QRectF(4.5, 3.5, 15, 26));
    p.setBrush(QColor(0x3a, 0x24, 0x10));
    // The door leaf hangs on the left side of the frame. Its free edge at x 13 reaches below the
    // frame, which makes it look swung towards the viewer.
    QPolygonF open;
    open << QPointF(4.5, 3.5) << QPointF(13, 6) << QPointF(13, 31) << QPointF(4.5, 29.5);
    p.drawPolygon(open);
    p.setBrush(amber);
    p.drawEllipse(QPointF(11, 18), 1.3, 1.3);
    // Arrow pointing out of the door, to the right.
    QPolygonF out;
    // Built by hand because arrow() draws only vertical ones. It starts inside the doorway at x 15
    // and crosses the frame's edge at 19.5.
    out << QPointF(31, 17) << QPointF(23, 10) << QPointF(23, 14) << QPointF(15, 14) << QPointF(15, 20)
        << QPointF(23, 20) << QPointF(23, 24);
    p.setBrush(red);
    p.setPen(QPen(red.darker(150), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(out);
}

// One row of the output table. The drawing function also receives the image size, which the
// toggles need to fit their plate.
struct Icon
{
    const char *file;
    QSize size;
    std::function<void(QPainter &, const QSize &)> draw;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    const QSize square(32, 32);
    auto plain = [](void (*f)(QPainter &)) { return [f](QPainter &p, const QSize &) { f(p); }; };
    auto face = [](const QString &text, bool on) {
        return [text, on](QPainter &p, const QSize &size) { toggle(p, size, text, on); };
    };
    const Icon icons[] = {
        {"option.png", square, plain(gear)},
        {"regexpOn.png", QSize(60, 32), face(QStringLiteral("[A-Z]"), true)},
        {"regexpOff.png", QSize(60, 32), face(QStringLiteral("[A-Z]"), false)},
        {"color.png", square, plain(palette)},
        {"question.png", square,
         [](QPainter &p, const QSize &) { roundBadge(p, blue, QStringLiteral("?")); }},
        {"plus.png", square, plain(plus)},
        {"go-up-5.png", square,
         [](QPainter &p, const QSize &) { arrow(p, QPointF(16, 3), 26, 24, true, blue); }},
        {"go-down-5.png", square,
         [](QPainter &p, const QSize &) { arrow(p, QPointF(16, 29), 26, 24, false, blue); }},
        {"regular_expression_delimiter.png", square, plain(regexpSign)},
        {"WordOn.png", QSize(64, 32), face(QStringLiteral("Word"), true)},
        {"WordOff.png", QSize(64, 32), face(QStringLiteral("Word"), false)},
        {"AaOn.png", QSize(48, 32), face(QStringLiteral("Aa"), true)},
        {"AaOff.png", QSize(48, 32), face(QStringLiteral("Aa"), false)},
        {"KanaOn.png", QSize(60, 32), face(QStringLiteral("あア"), true)},
        {"KanaOff.png", QSize(60, 32), face(QStringLiteral("あア"), false)},
        {"WidthOn.png", QSize(60, 32), face(QStringLiteral("Ａa"), true)},
        {"WidthOff.png", QSize(60, 32), face(QStringLiteral("Ａa"), false)},
        {"RomajiOn.png", QSize(80, 32), face(QStringLiteral("ローマ字"), true)},
        {"RomajiOff.png", QSize(80, 32), face(QStringLiteral("ローマ字"), false)},
        {"folder_explorer.png", square, plain(folderIcon)},
        {"application_put.png", square, plain(windowWithArrow)},
        {"edit-find-4.png", square, plain(findIcon)},
        {"morfind.png", square, plain(appIcon)},
        {"counter.png", square, plain(counter)},
        {"qt-icon.png", square, plain(qtSign)},
        {"editup.png", square, [](QPainter &p, const QSize &) { pageArrow(p, true); }},
        {"editdown.png", square, [](QPainter &p, const QSize &) { pageArrow(p, false); }},
        {"help.png", square, plain(balloonHelp)},
        {"delete.png", square, plain(cross)},
        {"exit.png", square, plain(exitDoor)},
    };

    QTextStream out(stdout);
    int failures = 0;
    for (const Icon &icon : icons) {
        for (const int scale : {1, 2}) {
            // The same drawing at twice the pixels: Qt takes "name@2x.png"
            // on screens of twice the density instead of blowing up the
            // small one.
            QImage image(icon.size * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.setRenderHint(QPainter::TextAntialiasing);
                p.scale(scale, scale);
                icon.draw(p, icon.size);
            }
            QString name = QLatin1String(icon.file);
            if (scale > 1)
                name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(scale));
            const QString path = folder + QLatin1Char('/') + name;
            if (image.save(path, "PNG")) {
                out << path << '\n';
            } else {
                out << "cannot write " << path << '\n';
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
