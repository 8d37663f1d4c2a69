#include "resultappender.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "views/grepeditor.h"
#include "views/highlighter.h"

void ResultAppender::append(QPlainTextEdit *view, const QVector<QString> &lines, int from, int to)
{
    if (from >= to)
        return;
    QTextDocument *document = view->document();
    QScrollBar *bar = view->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();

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
    // The highlighter colours only the lines that are shown, not every
    // line inserted: with a million lines that is most of the cost.
    GrepEditor *editor = qobject_cast<GrepEditor *>(view);
    Highlighter *highlighter = editor ? editor->syntaxHighlighter() : nullptr;
    if (highlighter)
        highlighter->setDeferred(true);
    // The lines are written by the program, not typed: no undo step (two
    // records per line, and undo would take results away). Turning undo off
    // also forgets the steps recorded before: the user's edits of the lines
    // shown so far are not undone across new lines.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    document->setUndoRedoEnabled(undo);
    if (highlighter)
        highlighter->setDeferred(false);
    if (atBottom)
        bar->setValue(bar->maximum());
}
