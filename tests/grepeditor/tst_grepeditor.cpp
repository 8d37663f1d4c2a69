#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "views/grepeditor.h"
#include "views/highlighter.h"

namespace {

// Records the words a view picks, as the window would take them.
struct Picks
{
    explicit Picks(GrepEditor *view)
    {
        QObject::connect(view, &GrepEditor::keyword1Picked, [this](const QString &w) { keyword1 << w; });
        QObject::connect(view, &GrepEditor::keyword2Picked, [this](const QString &w) { keyword2 << w; });
    }
    QStringList keyword1;
    QStringList keyword2;
};

// Pure red and pure blue are 255 apart in two channels, and each is as far from black or white in
// at least one, so the tolerance in near() cannot confuse marks, rule, text and background.
const QColor ctrlColour(255, 0, 0);
const QColor ruleColour(0, 0, 255);

bool near(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) <= 40 && qAbs(qGreen(pixel) - colour.green()) <= 40
           && qAbs(qBlue(pixel) - colour.blue()) <= 40;
}

// Monospaced and without antialiasing, so that mark pixels have exactly
// the mark colour and cells line up with space widths.
QFont testFont(qreal points = 12)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(points);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

class TestGrepEditor : public QObject
{
    Q_OBJECT

private:
    ViewSettings settings;

    std::unique_ptr<GrepEditor> makeView(bool resultView, const QString &text)
    {
        auto view = std::make_unique<GrepEditor>(resultView, settings);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        view->setPalette(palette);
        view->resize(420, 200);
        view->setPlainText(text);
        return view;
    }

    // Shows the view, waits until its window is exposed and handles pending events, so that layout
    // and scroll bars are settled before the grab. A window that is not exposed in time gives a
    // null image. RGB32 gives the pixel loops one fixed format. Tests that need a laid out view
    // but no picture call it and drop the result.
    static QImage render(GrepEditor &view)
    {
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return QImage();
        QCoreApplication::processEvents();
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Uses a cursor of its own, so asking for a position does not move the view's text cursor. The
    // rectangle is in viewport coordinates and therefore changes when the view scrolls.
    static QRect cursorRectAt(GrepEditor &view, int position)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        return view.cursorRect(cursor);
    }

    // The area in which the mark of the character at position is drawn.
    static QRect markCell(GrepEditor &view, int position)
    {
        // The cell starts one pixel left of the character and reaches three pixels above and below
        // its cursor rectangle. It is wide enough for a full-width character: with a space 7
        // pixels wide it measures 2 * 7 + 10 = 24 pixels.
        const QRect r = cursorRectAt(view, position);
        const int s = QFontMetrics(testFont()).horizontalAdvance(QLatin1Char(' '));
        return QRect(r.left() - 1, r.top() - 3, 2 * s + 10, r.height() + 6);
    }

    static int countColour(const QImage &image, const QRect &area, const QColor &colour)
    {
        int count = 0;
        // Keeps the loops inside the image. An area that lies wholly outside becomes an empty
        // rectangle, whose bottom is above its top, so the count is 0.
        const QRect clipped = area.intersected(image.rect());
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                count += near(image.pixel(x, y), colour);
        return count;
    }

    // The mark pixels of a cell, relative to the cell's cursor rectangle.
    static QVector<QPoint> markShape(GrepEditor &view, const QImage &image, int position)
    {
        // Points are stored relative to the left and bottom edges of the cursor rectangle and
        // collected row by row from the top. glyphShape() uses the same origin and order, so two
        // equal shapes compare equal without sorting.
        const QRect r = cursorRectAt(view, position);
        const QRect cell = markCell(view, position).intersected(image.rect());
        QVector<QPoint> shape;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (near(image.pixel(x, y), ctrlColour))
                    shape << QPoint(x - r.left(), y - r.bottom());
        return shape;
    }

    // A shape moved to its bounding box's top left corner, so that shapes
    // drawn at different places compare.
    static QVector<QPoint> normalised(QVector<QPoint> shape)
    {
        if (shape.isEmpty())
            return shape;
        int left = shape.first().x();
        int top = shape.first().y();
        for (const QPoint &p : shape) {
            left = qMin(left, p.x());
            top = qMin(top, p.y());
        }
        for (QPoint &p : shape)
            p -= QPoint(left, top);
        std::sort(shape.begin(), shape.end(), [](const QPoint &a, const QPoint &b) {
            return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
        });
        return shape;
    }

    // A character for which no installed font has a glyph: drawn, it shows
    // the font's missing-glyph box.
    static QChar missingCharacter()
    {
        const QFontMetrics metrics(testFont());
        for (const ushort u : {0xFFEB, 0xE000, 0xF8FF, 0xFFF0})
            if (!metrics.inFont(QChar(u)))
                return QChar(u);
        return QChar();
    }

    // The missing-glyph box as the view's font draws it.
    static QVector<QPoint> missingGlyphBox()
    {
        QImage image(80, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(testFont());
            painter.setPen(ctrlColour);
            painter.drawText(20, 40, QString(missingCharacter()));
        }
        QVector<QPoint> shape;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixel(x, y), ctrlColour))
                    shape << QPoint(x, y);
        return normalised(shape);
    }

    void setMarks(bool tab, bool zenspc, bool cr, bool cursorback)
    {
        settings.showTabs = tab;
        settings.showFullWidthSpaces = zenspc;
        settings.showLineEnds = cr;
        settings.showCursorRule = cursorback;
    }

    // Only the angle delta is filled in, and the pixel delta stays null. Qt counts 120 units per
    // notch of an ordinary wheel, negative when turning towards the user, so -240 stands for two
    // notches down.
    static void sendWheel(GrepEditor &view, int deltaY, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at(50, 50);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, deltaY),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

private slots:
    void initTestCase()
    {
        // The test main forces 96 dpi for fonts while the offscreen screen
        // reports its own dpi; text layout then scales tab stops by the
        // ratio. Fonts at the screen's dpi, as in the program, lay out tabs
        // exactly at the tab stop distance.
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
    }

    void init()
    {
        settings = ViewSettings();
        settings.tabColumns = 4;
        settings.markColour = ctrlColour;
        settings.cursorRuleColour = ruleColour;
        settings.textFont = testFont();
        settings.resultFont = testFont();
        settings.tabMark = QChar(0xFFEB);
        settings.fullWidthSpaceMark = QChar(0x25A1);
        settings.lineEndMark = QChar(0x2193);
        settings.endOfTextMark = QChar(0x2190);
        settings.fileName = QColor(0, 0, 6);
        setMarks(true, true, true, true);
    }

    void fileLineText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("fileLine");

        QTest::newRow("hit line: nearest file line above")
            << "::/a/x.c\n     1:     1:foo\n     2:     3:bar" << 2 << "::/a/x.c";
        QTest::newRow("hit line of the second file")
            << "::/a\n     1:     1:x\n::/b\n     5:     1:y" << 3 << "::/b";
        QTest::newRow("empty line on the way up")
            << "::/a\n     1:     1:x\n\n     2:     1:y" << 3 << "::/a";
        QTest::newRow("file line answers itself") << "::/a\n     1:     1:x\n::/b" << 2 << "::/b";
        QTest::newRow("letter line answers itself")
            << "::/a\n     1:     1:x\nTotal 3 files" << 2 << "Total 3 files";
        QTest::newRow("letter line ends the walk up") << "::/a\nSummary\n     1:     1:x" << 2 << "Summary";
        QTest::newRow("first line with a blank")
            << "  no file line\n     1:     1:x" << 1 << "  no file line";
    }

    void fileLineText()
    {
        QFETCH(QString, text);
        QFETCH(int, block);
        QFETCH(QString, fileLine);

        auto view = makeView(true, text);
        QTextCursor cursor(view->document()->findBlockByNumber(block));
        // Puts the cursor inside the line, at column 3, so that the test also covers lookups that
        // do not begin at a line start.
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        view->setTextCursor(cursor);

        QCOMPARE(view->fileLineText(), fileLine);
        QCOMPARE(view->currentLineText(), text.split(QLatin1Char('\n')).at(block));
        // Both lookups must leave the user's cursor where it was and must not select anything.
        QCOMPARE(view->textCursor().position(), cursor.position());
        QVERIFY(!view->textCursor().hasSelection());
    }

    // The result view colours file lines from the start; the preview waits
    // for a language.
    void resultRules_data()
    {
        QTest::addColumn<bool>("resultView");
        QTest::addColumn<bool>("coloured");

        QTest::newRow("result view") << true << true;
        QTest::newRow("preview") << false << false;
    }

    void resultRules()
    {
        QFETCH(bool, resultView);
        QFETCH(bool, coloured);

        auto view = makeView(resultView, "::/src/a.c\n     1:     1:x");
        bool fileColour = false;
        for (const QTextLayout::FormatRange &range : view->document()->firstBlock().layout()->formats())
            fileColour |= range.start == 0 && range.format.foreground().color() == settings.fileName;
        QCOMPARE(fileColour, coloured);
    }

    // Lines inserted while the highlighter is deferred are coloured where
    // they are shown, at once and when they are scrolled to, and nowhere
    // else: a million appended lines cost only the ones on screen.
    void deferredLinesColouredWhereShown()
    {
        auto view = makeView(true, QString());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto fileColoured = [this, &view](int number) {
            const QTextBlock block = view->document()->findBlockByNumber(number);
            for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                if (range.start == 0 && range.format.foreground().color() == settings.fileName)
                    return true;
            }
            return false;
        };
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << QString("::/src/file%1.c").arg(i);
        view->syntaxHighlighter()->setDeferred(true);
        QTextCursor(view->document()).insertText(lines.join('\n'));
        view->syntaxHighlighter()->setDeferred(false);

        QVERIFY(fileColoured(0));
        QVERIFY(fileColoured(3));
        QVERIFY(!fileColoured(2000));
        QVERIFY(!fileColoured(2999));

        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QVERIFY(fileColoured(2999));
        QVERIFY(!fileColoured(2000));
        QTextCursor at(view->document()->findBlockByNumber(2000));
        view->setTextCursor(at);
        view->ensureCursorVisible();
        QVERIFY(fileColoured(2000));
        QVERIFY(!fileColoured(1000));
    }

    void displayColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("tabcolm");
        QTest::addColumn<int>("column");

        // The tab advances from column 0 to 4, the wide character takes two columns to 6, and x
        // ends at 7.
        QTest::newRow("tab, wide character, ascii") << QStringLiteral("\tあx") << 3 << 4 << 7;
        // A tab fills up to the next multiple of the tab width: after two characters it adds two
        // columns, giving 4.
        QTest::newRow("tab after two characters") << "ab\tc" << 3 << 4 << 4;
        // On a tab stop the tab is a full step wide, from 4 to 8, and not zero.
        QTest::newRow("tab on a tab stop") << "abcd\t" << 5 << 4 << 8;
        QTest::newRow("tab width 8") << "a\tb" << 2 << 8 << 8;
        QTest::newRow("half-width katakana count one") << QStringLiteral("ｱﾟx") << 3 << 4 << 3;
        // These two characters sit just before and just after the half-width range and count two
        // columns each, giving 4. The row above uses both ends of that range, which count one
        // each.
        QTest::newRow("just outside the katakana range") << QStringLiteral("･ﾠ") << 2 << 4 << 4;
        QTest::newRow("start of the line") << "abc" << 0 << 4 << 0;
        // The second line starts at position 7. The tab takes its column to 4 and z to 5; the six
        // characters of the first line do not count.
        QTest::newRow("second line counts from its start") << "abcdef\n\tz" << 9 << 4 << 5;
    }

    void displayColumn()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, tabcolm);
        QFETCH(int, column);

        settings.tabColumns = tabcolm;
        auto view = makeView(false, text);
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        QCOMPARE(view->displayColumn(cursor), column);
    }

    void pickWithKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("picks");

        QTest::newRow("one word more per press")
            << "foo.bar baz" << 0 << int(Qt::Key_F5)
            << QStringList{"foo", "foo.bar", "foo.bar baz", "foo.bar baz"};
        QTest::newRow("class change ends the word")
            << QStringLiteral("日本語abc") << 0 << int(Qt::Key_F5) << QStringList{QStringLiteral("日本語")};
        QTest::newRow("ascii then wide")
            << QStringLiteral("abc日本語") << 0 << int(Qt::Key_F5) << QStringList{"abc"};
        QTest::newRow("full-width delimiter")
            << QStringLiteral("東京、大阪") << 0 << int(Qt::Key_F5) << QStringList{QStringLiteral("東京")};
        QTest::newRow("comma is no delimiter") << "a,b c" << 0 << int(Qt::Key_F5) << QStringList{"a,b"};
        QTest::newRow("underscore is a delimiter")
            << "snake_case" << 0 << int(Qt::Key_F5) << QStringList{"snake"};
        QTest::newRow("from the middle of a line")
            << "x = value;" << 4 << int(Qt::Key_F5) << QStringList{"value"};
        QTest::newRow("end of the line") << "foo\nbar" << 3 << int(Qt::Key_F5) << QStringList{"", ""};
        QTest::newRow("F6 feeds keyword 2")
            << "foo.bar baz" << 0 << int(Qt::Key_F6) << QStringList{"foo", "foo.bar"};
    }

    void pickWithKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, key);
        QFETCH(QStringList, picks);

        auto view = makeView(false, text);
        Picks host(view.get());
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(position);
        view->setTextCursor(cursor);

        for (int i = 0; i < picks.size(); ++i)
            QTest::keyClick(view.get(), Qt::Key(key));

        QCOMPARE(key == Qt::Key_F5 ? host.keyword1 : host.keyword2, picks);
        QVERIFY((key == Qt::Key_F5 ? host.keyword2 : host.keyword1).isEmpty());
        QCOMPARE(view->lastPickedWord(), picks.last());
        QCOMPARE(view->textCursor().position(), position);
        QVERIFY(!view->textCursor().hasSelection());
        QCOMPARE(view->toPlainText(), text);
    }

    // A selection in the view does not become part of the picked word.
    void pickIgnoresSelection()
    {
        auto view = makeView(false, "one two");
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(0);
        // The selection covers "one " and the cursor ends at position 4, so a pick that starts at
        // the cursor gives "two". The selection must survive the pick.
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        QCOMPARE(view->pickWord(1), QStringLiteral("two"));
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("one "));
    }

    void pickCountsReset()
    {
        auto owned = makeView(false, "foo.bar baz");
        GrepEditor *view = owned.get();
        Picks host(view);

        QTest::keyClick(view, Qt::Key_F5);
        QTest::keyClick(view, Qt::Key_F5);
        QTest::keyClick(view, Qt::Key_Escape); // keeps the count
        QTest::keyClick(view, Qt::Key_F5);
        QTest::keyClick(view, Qt::Key_F6); // a count of its own
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Left); // back at the start, counts gone
        QTest::keyClick(view, Qt::Key_F5);
        QTest::keyClick(view, Qt::Key_F5);
        QTest::keyClick(view, Qt::Key_Control); // no move, still resets
        QTest::keyClick(view, Qt::Key_F5);

        QCOMPARE(host.keyword1, (QStringList{"foo", "foo.bar", "foo.bar baz", "foo", "foo.bar", "foo"}));
        QCOMPARE(host.keyword2, QStringList{"foo"});
    }

    void returnKey_data()
    {
        QTest::addColumn<bool>("resultView");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after");

        QTest::newRow("result view, Return") << true << int(Qt::Key_Return) << 0 << "abcd";
        QTest::newRow("result view, Enter")
            << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "abcd";
        QTest::newRow("result view, Shift+Return")
            << true << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "abcd";
        QTest::newRow("preview, Return breaks the line") << false << int(Qt::Key_Return) << 0 << "ab\ncd";
        QTest::newRow("preview, Enter breaks the line")
            << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "ab\ncd";
        QTest::newRow("preview, Shift+Return")
            << false << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "abcd";
    }

    void returnKey()
    {
        QFETCH(bool, resultView);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, after);

        auto view = makeView(resultView, "abcd");
        QTextCursor cursor = view->textCursor();
        // Between b and c, so a line break shows up as "ab\ncd" and an ignored key leaves "abcd".
        cursor.setPosition(2);
        view->setTextCursor(cursor);
        QTest::keyClick(view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(view->toPlainText(), after);
    }

    void doubleClickSelectsNothing()
    {
        auto view = makeView(false, "word another");
        render(*view);
        // The click lands inside "word", where a Qt text editor would normally select the whole
        // word. The view has to be rendered first, because the click position comes from the
        // layout.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cursorRectAt(*view, 1).center());
        QVERIFY(!view->textCursor().hasSelection());
    }

    void mouseSideButtons()
    {
        auto view = makeView(true, "x");
        QSignalSpy back(view.get(), &GrepEditor::BackButton);
        QSignalSpy forward(view.get(), &GrepEditor::ForwardButton);
        // Only the release is sent, without a press, so the signals have to come from the release.
        // The counts are checked after each step to show that neither button triggers the other's
        // signal.
        QTest::mouseRelease(view->viewport(), Qt::BackButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(back.count(), 1);
        QCOMPARE(forward.count(), 0);
        QTest::mouseRelease(view->viewport(), Qt::ForwardButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(back.count(), 1);
        QCOMPARE(forward.count(), 1);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // A left button release adds to neither signal, so the sum stays at 2.
        QCOMPARE(back.count() + forward.count(), 2);
    }

    void contextMenu()
    {
        auto view = makeView(true, "x");
        render(*view);
        QStringList labels;
        QTimer::singleShot(0, [&labels] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    labels << action->text() + QLatin1Char('|') + action->shortcut().toString();
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &event);

        QCOMPARE(labels.join(QLatin1Char('\n')), QStringLiteral("(&C)コピー\tCtrl+C|\n"
                                                                "(&A)全て選択\tCtrl+A|\n"
                                                                "(&G)morfnid起動\tAlt+G|"));
    }

    void zoomLimits_data()
    {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<qreal>("transient");
        QTest::addColumn<float>("step");
        QTest::addColumn<qreal>("after");

        QTest::newRow("one point larger") << 12.0 << 0.0 << 1.0f << 13.0;
        QTest::newRow("half a point smaller") << 12.0 << 0.0 << -0.5f << 11.5;
        // 1 - 1 gives 0, which is not a usable size, so the font stays at 1 point. Half a point,
        // two rows below, is still accepted.
        QTest::newRow("down to zero is refused") << 1.0 << 0.0 << -1.0f << 1.0;
        QTest::newRow("below zero is refused") << 1.0 << 0.0 << -3.0f << 1.0;
        QTest::newRow("just above zero") << 1.0 << 0.0 << -0.5f << 0.5;
        // The view shows 20 points while 12 is remembered. Step 0 goes back to 12, whereas step 1
        // in the next row starts from the shown size and gives 21.
        QTest::newRow("zero step returns to the remembered font") << 12.0 << 20.0 << 0.0f << 12.0;
        QTest::newRow("zooms from the shown font") << 12.0 << 20.0 << 1.0f << 21.0;
    }

    void zoomLimits()
    {
        QFETCH(qreal, points);
        QFETCH(qreal, transient);
        QFETCH(float, step);
        QFETCH(qreal, after);

        auto view = makeView(false, "x");
        view->setEditorFont(testFont(points), true);
        if (transient > 0)
            view->setEditorFont(testFont(transient), false);
        QSignalSpy zoomed(view.get(), &GrepEditor::fontZoomed);
        view->zoomBy(step);
        QCOMPARE(view->document()->defaultFont().pointSizeF(), after);
        QCOMPARE(view->rememberedFont().pointSizeF(), after);
        // The window is given the font the view shows now to keep; a refused
        // step changes nothing and says nothing.
        const qreal shown = transient > 0 ? transient : points;
        const bool refused = step != 0 && shown + step <= 0;
        QCOMPARE(zoomed.count(), refused ? 0 : 1);
        if (!refused)
            QCOMPARE(zoomed.first().first().value<QFont>().pointSizeF(), after);
    }

    void wheel_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("lines");
        QTest::addColumn<qreal>("points");

        // Taken from the running system, so the rows hold for any setting. With 3 lines per notch,
        // one notch down moves the scroll bar from 50 to 53 and two notches move it to 56.
        const int system = QApplication::wheelScrollLines();
        QTest::newRow("plain: the system's line count") << -120 << 0 << system << 12.0;
        QTest::newRow("plain, two notches") << -240 << 0 << 2 * system << 12.0;
        QTest::newRow("shift: one line per notch") << -120 << int(Qt::ShiftModifier) << 1 << 12.0;
        QTest::newRow("shift, two notches up") << 240 << int(Qt::ShiftModifier) << -2 << 12.0;
        QTest::newRow("ctrl: one point larger") << 120 << int(Qt::ControlModifier) << 0 << 13.0;
        QTest::newRow("ctrl: two points smaller") << -240 << int(Qt::ControlModifier) << 0 << 10.0;
        // A delta of three notches in one event is ignored in both directions, whether it would
        // scroll or zoom.
        QTest::newRow("too large: nothing") << -360 << 0 << 0 << 12.0;
        QTest::newRow("too large with ctrl: nothing") << 360 << int(Qt::ControlModifier) << 0 << 12.0;
        QTest::newRow("too large with shift: nothing") << -360 << int(Qt::ShiftModifier) << 0 << 12.0;
    }

    void wheel()
    {
        QFETCH(int, delta);
        QFETCH(int, modifiers);
        QFETCH(int, lines);
        QFETCH(qreal, points);

        QStringList text;
        // 300 lines and a start value of 50 leave room to scroll both ways, so no expected value
        // is cut off at an end of the range.
        for (int i = 0; i < 300; ++i)
            text << QStringLiteral("line %1").arg(i);
        auto view = makeView(false, text.join(QLatin1Char('\n')));
        render(*view);
        view->verticalScrollBar()->setValue(50);

        sendWheel(*view, delta, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(view->verticalScrollBar()->value(), 50 + lines);
        QCOMPARE(view->document()->defaultFont().pointSizeF(), points);
    }

    void tabStops()
    {
        settings.tabColumns = 4;
        auto view = makeView(false, "\tab");
        render(*view);
        const int s = QFontMetrics(testFont()).horizontalAdvance(QLatin1Char(' '));
        QCOMPARE(cursorRectAt(*view, 1).left() - cursorRectAt(*view, 0).left(), 4 * s);
    }

    void marks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tab");
        QTest::addColumn<bool>("zenspc");
        QTest::addColumn<bool>("cr");
        QTest::addColumn<QList<int>>("marked");

        QTest::newRow("tab") << "\tab" << true << false << false << QList<int>{0};
        QTest::newRow("tab after text") << "ab\tc" << true << false << false << QList<int>{2};
        QTest::newRow("tab setting off") << "\tab" << false << true << false << QList<int>{};
        QTest::newRow("full-width space")
            << QStringLiteral("a　b") << false << true << false << QList<int>{1};
        QTest::newRow("full-width space after a tab")
            << QStringLiteral("\t　b") << false << true << false << QList<int>{1};
        QTest::newRow("full-width space setting off")
            << QStringLiteral("a　b") << true << false << false << QList<int>{};
        QTest::newRow("line ends and end of text") << "ab\ncd" << false << false << true << QList<int>{2, 5};
        QTest::newRow("end of text on an empty document") << "" << false << false << true << QList<int>{0};
        QTest::newRow("empty document, line-end setting off") << "" << true << true << false << QList<int>{};
        QTest::newRow("everything off")
            << QStringLiteral("\ta　b\nc") << false << false << false << QList<int>{};
    }

    void marks()
    {
        QFETCH(QString, text);
        QFETCH(bool, tab);
        QFETCH(bool, zenspc);
        QFETCH(bool, cr);
        QFETCH(QList<int>, marked);

        setMarks(tab, zenspc, cr, false);
        auto view = makeView(false, text);
        const QImage image = render(*view);
        QVERIFY(!image.isNull());

        int inCells = 0;
        QRegion cells;
        for (int position : marked) {
            const QRect cell = markCell(*view, position);
            const int count = countColour(image, cell, ctrlColour);
            QVERIFY2(count > 0, qPrintable(QStringLiteral("no mark at %1").arg(position)));
            // Mark-coloured pixels alone would also count a missing-glyph box.
            QVERIFY2(normalised(markShape(*view, image, position)) != missingGlyphBox(),
                     qPrintable(QStringLiteral("a missing-glyph box at %1").arg(position)));
            inCells += count;
            cells += cell;
        }
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                outside += near(image.pixel(x, y), ctrlColour) && !cells.contains(QPoint(x, y));
        QCOMPARE(outside, 0);
    }

    void tabMarkPosition()
    {
        setMarks(true, false, false, false);
        auto view = makeView(false, "\tab");
        const QImage image = render(*view);
        const int s = QFontMetrics(testFont()).horizontalAdvance(QLatin1Char(' '));
        // Starts past the right edge, so an image without any mark fails the upper limit below.
        int left = image.width();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixel(x, y), ctrlColour))
                    left = qMin(left, x);
        QVERIFY2(left >= 6 && left < 6 + s, qPrintable(QString::number(left)));
    }

    // A tab one column wide is only a space wide: its mark used to reach
    // into the letter after it.
    void markOfAOneColumnTabStaysInItsColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("glyph");

        QTest::newRow("drawn figure") << "abc\td" << 3 << false;
        QTest::newRow("drawn figure, second tab stop") << "abcdefg\tx" << 7 << false;
        QTest::newRow("the font's character") << "abc\td" << 3 << true;
    }

    void markOfAOneColumnTabStaysInItsColumn()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(bool, glyph);

        settings.tabColumns = 4;
        if (glyph)
            settings.tabMark = QLatin1Char('>');
        else
            settings.tabMark = missingCharacter();
        QVERIFY(!settings.tabMark.isNull());
        setMarks(true, false, false, false);
        auto view = makeView(false, text);
        const QImage image = render(*view);
        const int tabLeft = cursorRectAt(*view, position).left();
        const int letterLeft = cursorRectAt(*view, position + 1).left();
        QVERIFY(letterLeft > tabLeft);
        int marked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!near(image.pixel(x, y), ctrlColour))
                    continue;
                ++marked;
                QVERIFY2(x >= tabLeft && x < letterLeft,
                         qPrintable(QStringLiteral("mark pixel at x %1 outside the tab's cell %2..%3")
                                        .arg(x)
                                        .arg(tabLeft)
                                        .arg(letterLeft)));
            }
        }
        QVERIFY(marked > 0);
    }

    // A mark whose character no font has (the tab mark U+FFEB has no glyph
    // in any installed font) is drawn as a figure of its meaning, not as the
    // missing-glyph box, which covers the next letter and means nothing.
    void markWithoutGlyphIsABox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("figure");

        QTest::newRow("tab: an arrow to the right") << "\tab" << 0 << "right";
        QTest::newRow("full-width space: a square") << QStringLiteral("a　b") << 1 << "square";
        QTest::newRow("line end: an arrow down") << "ab\ncd" << 2 << "down";
        QTest::newRow("end of text: an arrow to the left") << "ab" << 2 << "left";
    }

    void markWithoutGlyphIsABox()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, figure);

        const QChar missing = missingCharacter();
        QVERIFY2(!missing.isNull(), "every candidate character has a glyph");
        settings.tabMark = settings.fullWidthSpaceMark = settings.lineEndMark = settings.endOfTextMark
            = missing;
        setMarks(figure == "right", figure == "square", figure == "down" || figure == "left", false);
        auto view = makeView(false, text);
        const QImage image = render(*view);
        const QVector<QPoint> shape = normalised(markShape(*view, image, position));
        QVERIFY(!shape.isEmpty());
        QVERIFY(shape != missingGlyphBox());

        int width = 0;
        int height = 0;
        for (const QPoint &p : shape) {
            width = qMax(width, p.x() + 1);
            height = qMax(height, p.y() + 1);
        }
        QVector<int> columns(width);
        QVector<int> rows(height);
        for (const QPoint &p : shape) {
            ++columns[p.x()];
            ++rows[p.y()];
        }
        const int fullestColumn = int(std::max_element(columns.begin(), columns.end()) - columns.begin());
        const int fullestRow = int(std::max_element(rows.begin(), rows.end()) - rows.begin());
        const QString where = QStringLiteral("%1x%2").arg(width).arg(height);
        if (figure == "right" || figure == "left") {
            // A shaft across the whole width, one pixel at its tail, the
            // head's strokes near the tip.
            QVERIFY2(width > height && rows.contains(width), qPrintable(where));
            const bool right = figure == "right";
            QCOMPARE(columns.at(right ? 0 : width - 1), 1);
            QVERIFY2(right ? fullestColumn >= width / 2 : fullestColumn <= width / 2, qPrintable(where));
        } else if (figure == "down") {
            QVERIFY2(height > width && columns.contains(height), qPrintable(where));
            QCOMPARE(rows.at(0), 1);
            QVERIFY2(fullestRow >= height / 2, qPrintable(where));
        } else {
            // The outline of a square and nothing inside it.
            QCOMPARE(width, height);
            QCOMPARE(shape.size(), 4 * (width - 1));
            QCOMPARE(rows.first(), width);
            QCOMPARE(rows.last(), width);
            QCOMPARE(columns.first(), height);
            QCOMPARE(columns.last(), height);
        }
    }

    // The mark glyph alone, drawn the way the view draws it with its
    // baseline dy below the bottom of the cell's cursor rectangle.
    static QVector<QPoint> glyphShape(QChar mark, int dy)
    {
        QImage image(80, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            painter.setFont(testFont());
            painter.setPen(ctrlColour);
            painter.drawText(20, 40 + dy, QString(mark));
        }
        QVector<QPoint> shape;
        // Subtracts the drawing origin (20, 40), so y = 0 stands for the bottom of the cursor
        // rectangle, as in markShape().
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixel(x, y), ctrlColour))
                    shape << QPoint(x - 20, y - 40);
        return shape;
    }

    // The line-end and the end-of-text mark meet at the end of the last line;
    // the cell there must hold the end-of-text arrow and nothing else.
    void lineEndGlyphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("endOfText");

        QTest::newRow("end of a middle line") << "ab\ncd\nef" << 5 << false;
        QTest::newRow("end of the first line") << "ab\ncd" << 2 << false;
        QTest::newRow("end of the last line") << "ab\ncd" << 5 << true;
        QTest::newRow("empty last line") << "ab\n" << 3 << true;
        QTest::newRow("empty document") << "" << 0 << true;
    }

    void lineEndGlyphs()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(bool, endOfText);

        setMarks(false, false, true, false);
        auto view = makeView(false, text);
        const QImage image = render(*view);
        const QRect r = cursorRectAt(*view, position);
        const QFontMetrics metrics(testFont());
        const int d = qMax(0, metrics.descent() - 1);
        const QVector<QPoint> expected
            = endOfText ? glyphShape(settings.endOfTextMark, -2)
                        : glyphShape(settings.lineEndMark, r.top() + metrics.height() - d - r.bottom());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(markShape(*view, image, position), expected);
    }

    void scrolledOffLeft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("visibleMark");

        const QString filler(20, QLatin1Char('x'));
        const QString tail(40, QLatin1Char('z'));
        QTest::newRow("tab") << "\t" + filler + "\t" + tail << 21;
        QTest::newRow("full-width space")
            << QStringLiteral("　") + filler + QStringLiteral("　") + tail << 21;
    }

    void scrolledOffLeft()
    {
        QFETCH(QString, text);
        QFETCH(int, visibleMark);

        setMarks(true, true, false, false);
        auto view = makeView(false, text);
        render(*view);
        // Without this room the scroll bar would cut off the value set below, and the first mark
        // would not be scrolled out.
        QVERIFY(view->horizontalScrollBar()->maximum() > 3);
        // Scrolled by less than the mark's own offset: drawn without the
        // left-edge test, the first mark would still be visible.
        view->horizontalScrollBar()->setValue(3);
        // Grabbed again after scrolling; the cell below is computed after it too, so both use the
        // scrolled coordinates.
        const QImage image = render(*view);

        const QRect cell = markCell(*view, visibleMark);
        QVERIFY(countColour(image, cell, ctrlColour) > 0);
        // All mark pixels of the image lie in the second mark's cell, so the first mark left none.
        QCOMPARE(countColour(image, image.rect(), ctrlColour), countColour(image, cell, ctrlColour));
    }

    void cursorRule_data()
    {
        QTest::addColumn<bool>("cursorback");
        QTest::addColumn<int>("block");

        QTest::newRow("rule under the second line") << true << 1;
        QTest::newRow("rule under the first line") << true << 0;
        QTest::newRow("setting off") << false << 1;
    }

    void cursorRule()
    {
        QFETCH(bool, cursorback);
        QFETCH(int, block);

        setMarks(false, false, false, cursorback);
        auto view = makeView(false, "ab\ncd\nef");
        QTextCursor cursor(view->document()->findBlockByNumber(block));
        view->setTextCursor(cursor);
        const QImage image = render(*view);

        QList<int> fullRows;
        for (int y = 0; y < image.height(); ++y)
            if (countColour(image, QRect(0, y, image.width(), 1), ruleColour) == image.width())
                fullRows << y;
        if (!cursorback) {
            QCOMPARE(countColour(image, image.rect(), ruleColour), 0);
            return;
        }
        QCOMPARE(fullRows.size(), 1);
        QCOMPARE(countColour(image, image.rect(), ruleColour), image.width());
        const QRect line = cursorRectAt(*view, cursor.position());
        QVERIFY2(fullRows.first() >= line.top() && fullRows.first() <= line.bottom() + 1,
                 qPrintable(QStringLiteral("rule at %1, line %2..%3")
                                .arg(fullRows.first())
                                .arg(line.top())
                                .arg(line.bottom())));
    }
};

// Creates the QApplication that the widgets need and runs the slots, initTestCase() first. The
// .moc include after it is required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestGrepEditor)
#include "tst_grepeditor.moc"
