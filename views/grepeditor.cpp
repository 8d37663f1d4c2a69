#include "grepeditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <climits>

#include "views/editorlaunch.h"
#include "views/highlighter.h"

namespace {

bool isWordDelimiter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20)
        return true; // also the null character
    switch (u) {
    case 0x20:
    case 0x21:
    case 0x22:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2A:
    case 0x2B:
    case 0x2D:
    case 0x2E:
    case 0x2F:
    case 0x3A:
    case 0x3B:
    case 0x3D:
    case 0x5B:
    case 0x5C:
    case 0x5D:
    case 0x5E:
    case 0x5F:
    case 0x7C:
    case 0x201D:
    case 0x3001:
    case 0x3002:
    case 0xFF03:
    case 0xFF04:
    case 0xFF05:
    case 0xFF06:
    case 0xFF08:
    case 0xFF09:
    case 0x300C:
    case 0x300D:
    case 0xFF0F:
    case 0x3000:
        return true;
    default:
        return false;
    }
}

// Word picking stops where printable ASCII meets any other character.
bool characterClass(QChar c)
{
    // The range ends at z, so {, |, } and ~ share the class of non-ASCII text.
    return c.unicode() >= 0x20 && c.unicode() <= 'z';
}

// What each mark means, drawn as a figure when the font cannot show the
// mark's character.
enum class MarkFigure { RightArrow, Square, DownArrow, LeftArrow };

// One mark with its baseline at (x, y): the mark's character when the font
// or one of its fallbacks has a glyph for it (hasGlyph, from inFont),
// otherwise a figure of the same meaning in the pen's colour, sized to the
// font and no wider than room. A font without the glyph would draw its missing-glyph box, which
// covers the next letter and means nothing.
void drawMark(QPainter &painter, const QFontMetrics &metrics, int x, int y, QChar mark, bool hasGlyph,
              MarkFigure figure, int room = INT_MAX)
{
    if (hasGlyph) {
        painter.drawText(x, y, QString(mark));
        return;
    }
    const int w = qMax(4, qMin(room, metrics.horizontalAdvance(QLatin1Char(' '))));
    const int head = qMax(1, w / 3);
    const int middle = y - qMax(2, metrics.xHeight() / 2);
    switch (figure) {
    case MarkFigure::RightArrow: {
        const int tip = x + w - 2;
        painter.drawLine(x + 1, middle, tip, middle);
        painter.drawLine(tip - head, middle - head, tip, middle);
        painter.drawLine(tip - head, middle + head, tip, middle);
        break;
    }
    case MarkFigure::LeftArrow: {
        const int tip = x + 1;
        painter.drawLine(tip, middle, x + w - 2, middle);
        painter.drawLine(tip + head, middle - head, tip, middle);
        painter.drawLine(tip + head, middle + head, tip, middle);
        break;
    }
    case MarkFigure::DownArrow: {
        const int centre = x + w / 2;
        const int tip = y - 1;
        painter.drawLine(centre, y - qMax(3, metrics.ascent() * 2 / 3), centre, tip);
        painter.drawLine(centre - head, tip - head, centre, tip);
        painter.drawLine(centre + head, tip - head, centre, tip);
        break;
    }
    case MarkFigure::Square: {
        const int side = qMax(3, qMin(2 * w - 4, metrics.ascent() * 2 / 3));
        painter.drawRect(QRect(x, y - side, side - 1, side - 1));
        break;
    }
    }
}

} // namespace

GrepEditor::GrepEditor(bool isResultView, const ViewSettings &settings, QWidget *parent)
    : QPlainTextEdit(parent)
    , settings(settings)
    , isResultView(isResultView)
{
    setCursor(Qt::ArrowCursor);
    setEditorFont(isResultView ? settings.resultFont : settings.textFont, true);

    highlighter = new Highlighter(document(), settings);
    highlighter->setGrepMode(isResultView);
    // Only what is shown is highlighted at once; the preview (one file)
    // goes on with the rest in the background, the result view (up to
    // millions of lines) when they are scrolled to.
    highlighter->setLazy(true, !isResultView);
    connect(highlighter, &Highlighter::blocksPending, this, &GrepEditor::highlightShownBlocks);
    // Lines scrolled to are coloured at once, not only at the next paint.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
        if (dy != 0)
            highlightShownBlocks();
    });
    if (isResultView)
        highlighter->setLanguage(QString(), QString());

    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &GrepEditor::highlightCurrentLine);
}

void GrepEditor::setEditorFont(const QFont &font, bool remember)
{
    if (remember)
        editorFont = font;
    setFont(font);
    viewport()->setFont(font);
    document()->setDefaultFont(font);
    // The same integer space width the marks advance by, so marks and text
    // keep to the same tab stops.
    setTabStopDistance(tabColumns() * QFontMetrics(font).horizontalAdvance(QLatin1Char(' ')));
}

void GrepEditor::zoomBy(float step)
{
    QFont font = document()->defaultFont();
    if (step == 0) {
        setEditorFont(editorFont, true);
    } else {
        const qreal size = font.pointSizeF() + step;
        if (size <= 0)
            return;
        font.setPointSizeF(size);
        setEditorFont(font, true);
    }
    emit fontZoomed(editorFont);
    QCoreApplication::postEvent(viewport(), new QResizeEvent(viewport()->size(), viewport()->size()));
}

// A tab width of 0 or less would divide by zero in the column arithmetic;
// such a width counts as one column.
int GrepEditor::tabColumns() const
{
    return qMax(1, settings.tabColumns);
}

QString GrepEditor::currentLineText() const
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::StartOfLine);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// A hit line begins with a blank; the file line it belongs to is the
// nearest "::" line above it. A line that begins with a letter (a summary
// line) answers for itself, and so does the file line the cursor is on. The
// walk goes by blocks, not by cursor moves: a cursor moved up lays out every
// line it passes, thousands of them below a file line with many hits.
QString GrepEditor::fileLineText() const
{
    auto isFileLine = [](const QTextBlock &b) { return b.text().startsWith(QLatin1String("::")); };
    auto startsWithLetter
        = [](const QTextBlock &b) { return !b.text().isEmpty() && b.text().at(0).isLetter(); };

    QTextBlock block = textCursor().block();
    if (!isFileLine(block)) {
        while (!startsWithLetter(block) && block.previous().isValid()) {
            block = block.previous();
            if (isFileLine(block))
                break;
        }
    }
    return block.text();
}

int GrepEditor::displayColumn(const QTextCursor &cursor) const
{
    const int tabs = tabColumns();
    const QString text = cursor.block().text();
    const int end = qMin(cursor.positionInBlock(), text.size());
    int column = 0;
    for (int i = 0; i < end; ++i) {
        const ushort u = text.at(i).unicode();
        // With tabcolm 4, a tab met at column 1 gives (1 / 4 + 1) * 4 = 4, and one met at column 4
        // gives 8.
        if (u == '\t')
            column = (column / tabs + 1) * tabs;
        else if (u > 0x7F && !(u >= 0xFF66 && u <= 0xFF9F))
            column += 2;
        else
            column += 1;
    }
    return column;
}

// Extends a copy of the cursor to the right until count delimiters are met, the last word changes
// class or the line ends. On "foo bar baz" the first press gives "foo" and the second "foo bar",
// each measured afresh from the unmoved cursor.
QString GrepEditor::pickWord(int count)
{
    const QTextDocument *doc = document();
    // The copy starts without a selection: only the words after the cursor
    // count, not what happened to be selected in the view.
    QTextCursor copy = textCursor();
    copy.clearSelection();

    QChar c = doc->characterAt(copy.position());
    // The first press takes the class of the character at the cursor; later presses compare with
    // the class found where the pick before them stopped. F5 and F6 share this field.
    if (count == 1)
        wordClass = characterClass(c);
    int k = count;
    if (!c.isNull()) {
        while (!copy.atBlockEnd()) {
            copy.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            c = doc->characterAt(copy.position());
            if (isWordDelimiter(c)) {
                --k;
                if (k < 1)
                    break;
            }
            // Only the last word of the pick ends at a change of class; the words before it run on
            // to their delimiter.
            if (k == 1 && characterClass(c) != wordClass)
                break;
            if (c.isNull())
                break;
        }
    }
    const QString result = copy.selectedText();
    if (count > 1)
        wordClass = characterClass(c);
    return result;
}

void GrepEditor::setHitLocation(const QString &path, int line, int column)
{
    hitPath = path;
    hitLine = line;
    hitColumn = column;
}

void GrepEditor::openInEditor()
{
    int line = hitLine;
    int column = hitColumn;
    if (!isResultView) {
        const QTextCursor cursor = textCursor();
        line = cursor.blockNumber() + 1;
        column = displayColumn(cursor);
    }
    const LaunchCommand command
        = editorCommand(settings.editor, settings.editorParameters, hitPath, line, column, settings.appDir);
    if (command.isEmpty())
        return;
    int error = 0;
    if (!startLaunchCommand(command, &error))
        emit editorFailed(launchFailureMessage(command, error));
}

void GrepEditor::othergrep()
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    emit secondInstanceRequested(cursor.selectedText());
}

void GrepEditor::highlightCurrentLine()
{
    // A moved cursor gives the next pick a new start, so both counts begin again. pickWord moves a
    // copy and therefore does not come through here. The whole viewport is repainted because the
    // rule must also vanish from the line the cursor left.
    pickCount1 = 0;
    pickCount2 = 0;
    viewport()->update();
}

void GrepEditor::highlightShownBlocks()
{
    if (!highlighter->hasPending())
        return;
    const QTextBlock first = firstVisibleBlock();
    if (!first.isValid())
        return;
    const QPointF offset = contentOffset();
    const int height = viewport()->height();
    QTextBlock last = first;
    qreal top = blockBoundingGeometry(first).translated(offset).top();
    for (QTextBlock block = first; block.isValid() && top <= height; block = block.next()) {
        last = block;
        top += blockBoundingRect(block).height();
    }
    highlighter->highlightPending(first, last);
}

void GrepEditor::paintEvent(QPaintEvent *event)
{
    // The lines about to be painted get their colours first.
    highlightShownBlocks();
    QPlainTextEdit::paintEvent(event);
    paintMarks(event);
}

// What the marks of one paint event are drawn with: a painter on the
// viewport and the remembered font's measures.
struct GrepEditor::MarkPaint
{
    MarkPaint(QWidget *viewport, const QFont &font, const ViewSettings &settings, const QPointF &offset,
              int tabColumns)
        : painter(viewport)
        , metrics(font)
        , offset(offset)
        , offsetX(int(offset.x()))
        , h(metrics.height())
        , d(qMax(0, metrics.descent() - 1))
        , q(h / 4)
        , s(qMax(1, metrics.horizontalAdvance(QLatin1Char(' '))))
        , tabs(tabColumns)
        , tabGlyph(metrics.inFont(settings.tabMark))
        , spaceGlyph(metrics.inFont(settings.fullWidthSpaceMark))
        , lineEndGlyph(metrics.inFont(settings.lineEndMark))
        , endGlyph(metrics.inFont(settings.endOfTextMark))
    {
        painter.setFont(font);
    }

    QPainter painter;
    const QFontMetrics metrics;
    const QPointF offset;
    const int offsetX;
    const int h; // line height
    const int d; // descent above the baseline's last pixel
    const int q; // a quarter of the line height
    const int s; // a space's advance: one tab column
    const int tabs;
    const bool tabGlyph;
    const bool spaceGlyph;
    const bool lineEndGlyph;
    const bool endGlyph;
};

// Marks are measured with the remembered font and drawn with integer
// advances from the content offset; a mark whose character lies left of the
// viewport (negative x after horizontal scrolling) is not drawn.
void GrepEditor::paintMarks(QPaintEvent *event)
{
    const bool anyMark = settings.showTabs || settings.showFullWidthSpaces || settings.showLineEnds;
    if (!anyMark && !settings.showCursorRule)
        return;

    MarkPaint paint(viewport(), editorFont, settings, contentOffset(), tabColumns());
    const QRect area = event->rect();
    const QTextBlock lastBlock = document()->lastBlock();
    const QTextBlock cursorBlock = textCursor().block();
    bool lastBlockPainted = false;

    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(paint.offset).top();
    while (block.isValid() && top <= area.bottom()) {
        const qreal bottom = top + blockBoundingRect(block).height();
        if (block.isVisible() && bottom >= area.top()) {
            if (block == lastBlock)
                lastBlockPainted = true;
            if (anyMark && block.layout()->lineCount() > 0)
                paintBlockMarks(paint, block, top);
            if (settings.showCursorRule && block == cursorBlock)
                paintCursorRule(paint, block, top);
        }
        block = block.next();
        top = bottom;
    }

    if (settings.showLineEnds && lastBlockPainted) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        const QRect r = cursorRect(end);
        paint.painter.setPen(settings.markColour);
        drawMark(paint.painter, paint.metrics, r.left(), r.bottom() - 2, settings.endOfTextMark,
                 paint.endGlyph, MarkFigure::LeftArrow);
    }
}

// The tab and full-width space marks of a block's lines, and its line-end
// mark unless it is the last block (that one gets the end-of-text mark).
void GrepEditor::paintBlockMarks(MarkPaint &paint, const QTextBlock &block, qreal top)
{
    const QTextLayout *layout = block.layout();
    const QString text = block.text();
    paint.painter.save();
    paint.painter.setPen(settings.markColour);
    int x = paint.offsetX;
    for (int i = 0; i < layout->lineCount(); ++i)
        x = paintLineMarks(paint, layout->lineAt(i), text, top);
    if (settings.showLineEnds && block != document()->lastBlock() && x >= 0) {
        const QTextLine first = layout->lineAt(0);
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        const int endX = int(int(first.cursorToX(first.textStart() + first.textLength())) + paint.offset.x());
        const int y = int(top + last.y() + paint.h) - paint.d;
        drawMark(paint.painter, paint.metrics, endX, y, settings.lineEndMark, paint.lineEndGlyph,
                 MarkFigure::DownArrow);
    }
    paint.painter.restore();
}

// The marks of one layout line. Returns where the line ends, counted from
// the content offset in the font's advances and the tab grid (negative when
// scrolled off to the left).
int GrepEditor::paintLineMarks(MarkPaint &paint, const QTextLine &line, const QString &text, qreal top)
{
    int x = paint.offsetX;
    const int end = qMin(line.textStart() + line.textLength(), text.size());
    for (int p = line.textStart(); p < end; ++p) {
        const QChar ch = text.at(p);
        const bool tab = ch == QLatin1Char('\t');
        const bool wideSpace = ch.unicode() == 0x3000;
        if (((tab && settings.showTabs) || (wideSpace && settings.showFullWidthSpaces)) && x >= 0)
            paintCellMark(paint, line, p, top, tab);
        if (tab) {
            const int column = qAbs(x - paint.offsetX) / paint.s;
            x += (paint.tabs - column % paint.tabs) * paint.s;
        } else {
            x += paint.metrics.horizontalAdvance(ch);
        }
    }
    return x;
}

// The mark of the tab or full-width space at position p stays inside the
// cell the layout gave its character, so it never covers the next letter (a
// one-column tab is only a space wide).
void GrepEditor::paintCellMark(MarkPaint &paint, const QTextLine &line, int p, qreal top, bool tab)
{
    const int left = int(paint.offset.x() + line.cursorToX(p));
    const int right = int(paint.offset.x() + line.cursorToX(p + 1));
    if (left < 0 || right <= left)
        return;
    const int baseline = int(top + line.y() + paint.h);
    const int inset = qMin(tab ? 6 : 4, (right - left) / 4);
    QPainter &painter = paint.painter;
    painter.save();
    painter.setClipRect(QRect(left, int(top + line.y()), right - left, paint.h));
    if (tab)
        drawMark(painter, paint.metrics, left + inset, baseline - paint.q, settings.tabMark, paint.tabGlyph,
                 MarkFigure::RightArrow, right - left - inset);
    else
        drawMark(painter, paint.metrics, left + inset, baseline - paint.d, settings.fullWidthSpaceMark,
                 paint.spaceGlyph, MarkFigure::Square, right - left - inset);
    painter.restore();
}

// The rule under the layout line that holds the cursor.
void GrepEditor::paintCursorRule(MarkPaint &paint, const QTextBlock &block, qreal top)
{
    int y = int(top + paint.h);
    const QTextLine cursorLine = block.layout()->lineForTextPosition(textCursor().positionInBlock());
    if (cursorLine.isValid())
        y += paint.h * cursorLine.lineNumber();
    paint.painter.setPen(settings.cursorRuleColour);
    paint.painter.drawLine(0, y - 1, viewport()->width() - 1, y - 1);
}

void GrepEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("(&C)コピー") + QStringLiteral("\tCtrl+C"), this, &QPlainTextEdit::copy);
    menu.addAction(QStringLiteral("(&A)全て選択") + QStringLiteral("\tCtrl+A"), this,
                   &QPlainTextEdit::selectAll);
    menu.addAction(QStringLiteral("(&G)morfnid起動") + QStringLiteral("\tAlt+G"), this,
                   &GrepEditor::othergrep);
    emit contextMenuAboutToShow(&menu);
    menu.exec(event->globalPos());
}

void GrepEditor::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isResultView || (event->modifiers() & Qt::ShiftModifier)) {
            openInEditor();
            event->accept();
            return;
        }
        break;
    case Qt::Key_F5:
        ++pickCount1;
        pickedWord = pickWord(int(pickCount1));
        emit keyword1Picked(pickedWord);
        break;
    case Qt::Key_F6:
        ++pickCount2;
        pickedWord = pickWord(int(pickCount2));
        emit keyword2Picked(pickedWord);
        break;
    case Qt::Key_Escape:
        break;
    default:
        pickCount1 = 0;
        pickCount2 = 0;
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrepEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class is not called, so a double click opens the editor without selecting a word.
    openInEditor();
    event->accept();
}

void GrepEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton)
        emit BackButton();
    else if (event->button() == Qt::ForwardButton)
        emit ForwardButton();
    QPlainTextEdit::mouseReleaseEvent(event);
}

// A change of the viewport's width lays out every block again in the
// toolkit (some 90 ms at a million lines), although lines that are not
// wrapped look the same at any width. Without wrapping the toolkit is told
// only of the height's change: the scroll bars follow, the blocks keep
// their layouts. The horizontal range keeps the widest width seen, as it
// keeps the widest line seen.
void GrepEditor::resizeEvent(QResizeEvent *event)
{
    if (lineWrapMode() != QPlainTextEdit::NoWrap || event->oldSize().width() == event->size().width()) {
        QPlainTextEdit::resizeEvent(event);
        return;
    }
    QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
    QPlainTextEdit::resizeEvent(&sameWidth);
}

void GrepEditor::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (delta.manhattanLength() > 240) {
        event->ignore();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        zoomBy(float(delta.y() / 120.0));
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // One line per notch instead of the system's line count.
        QWheelEvent oneLine(event->position(), event->globalPosition(), QPoint(),
                            QPoint(0, delta.y() / QApplication::wheelScrollLines()), event->buttons(),
                            Qt::NoModifier, event->phase(), event->inverted());
        QCoreApplication::sendEvent(verticalScrollBar(), &oneLine);
        event->accept();
        return;
    }
    // Ctrl was handled above, so the text edit's own handler only scrolls.
    QPlainTextEdit::wheelEvent(event);
}
