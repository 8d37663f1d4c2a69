#include "resultappender.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include "views/grepeditor.h"
#include "views/highlighter.h"

namespace {

Highlighter *highlighterOf(QPlainTextEdit *view)
{
    GrepEditor *editor = qobject_cast<GrepEditor *>(view);
    return editor ? editor->syntaxHighlighter() : nullptr;
}

// Lines [from, to) inserted at the end of the document as paragraphs of
// their own, in one insertion.
void insertLines(QTextDocument *document, const QVector<QString> &lines, int from, int to)
{
    int length = 0;
    for (int i = from; i < to; ++i)
        length += lines.at(i).size() + 1;
    QString text;
    text.reserve(length);
    bool separate = !document->isEmpty();
    for (int i = from; i < to; ++i) {
        if (separate)
            text += QLatin1Char('\n');
        text += lines.at(i);
        separate = true;
    }
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

} // namespace

void ResultAppender::append(QPlainTextEdit *view, const QVector<QString> &lines, int from, int to)
{
    if (from >= to)
        return;
    QTextDocument *document = view->document();
    QScrollBar *bar = view->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();

    // The highlighter colours only the lines that are shown, not every
    // line inserted: with a million lines that is most of the cost.
    Highlighter *highlighter = highlighterOf(view);
    if (highlighter)
        highlighter->setDeferred(true);
    // Turning undo off also forgets the steps recorded before: the user's
    // edits of the lines shown so far are not undone across new lines.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    insertLines(document, lines, from, to);
    document->setUndoRedoEnabled(undo);
    if (highlighter)
        highlighter->setDeferred(false);
    if (atBottom)
        bar->setValue(bar->maximum());
}

ResultAppender::ResultAppender(QPlainTextEdit *view, Follow start)
    : view(view)
{
    QScrollBar *bar = view->verticalScrollBar();
    follow = start == Follow::EndWhenThere && bar->value() >= bar->maximum();
    leftAt = bar->value();
    if (Highlighter *highlighter = highlighterOf(view))
        highlighter->setDeferred(true);
    undoWas = view->document()->isUndoRedoEnabled();
    view->document()->setUndoRedoEnabled(false);
}

ResultAppender::~ResultAppender()
{
    if (!view)
        return;
    view->document()->setUndoRedoEnabled(undoWas);
    if (sinceShown.isValid())
        show();
    // The lines shown get their colours now, as after append().
    const QSignalBlocker blocker(view.data());
    if (Highlighter *highlighter = highlighterOf(view))
        highlighter->setDeferred(false);
}

void ResultAppender::add(const QVector<QString> &lines, int from, int to)
{
    if (!view || from >= to)
        return;
    {
        // Until show(), the viewport is not repainted and the layout's
        // reports (a new size for the scroll bars, which lays out the last
        // lines to measure them, and a repaint) are held back: one of each
        // per show() instead of one per portion.
        const QSignalBlocker blocker(view.data());
        const QSignalBlocker layoutBlocker(view->document()->documentLayout());
        view->viewport()->setUpdatesEnabled(false);
        insertLines(view->document(), lines, from, to);
    }
    if (!sinceShown.isValid() || sinceShown.elapsed() >= showIntervalMs)
        show();
}

void ResultAppender::show()
{
    QScrollBar *bar = view->verticalScrollBar();
    // A value this run did not leave is the user's scroll: the view follows
    // the end from now on when the user scrolled to it (the range is still
    // the one of the last show, the end the user sees), else it stays.
    if (bar->value() != leftAt)
        follow = bar->value() >= bar->maximum();
    sinceShown.start();
    const QSignalBlocker blocker(view.data());
    view->viewport()->setUpdatesEnabled(true);
    // The scroll bars take the document's size as a resize of the viewport
    // makes them do (the width is the same, so nothing is laid out again).
    QResizeEvent resize(view->viewport()->size(), view->viewport()->size());
    QCoreApplication::sendEvent(view->viewport(), &resize);
    if (follow)
        bar->setValue(bar->maximum());
    leftAt = bar->value();
}

int ResultAppender::nextPortion(int portion, int lines, qint64 tookNs)
{
    const qint64 fits = qint64(lines) * sliceMs * 1000000 / qMax<qint64>(1, tookNs);
    return int(qBound<qint64>(qMax(firstPortion, portion / 2), fits, qMin(maxPortion, portion * 2)));
}
