/*
 * Joins a range of lines into one string, inserts it at the document's end and follows the new
 * text if the view was already there.
 */
#include "resultappender.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

void ResultAppender::append(QPlainTextEdit *view, const QVector<QString> &lines, int from, int to)
{
    if (from >= to)
        return;
    QTextDocument *document = view->document();
    QScrollBar *bar = view->verticalScrollBar();
    // Taken before the insertion, which can raise the maximum.
    const bool atBottom = bar->value() >= bar->maximum();

    int length = 0;
    for (int i = from; i < to; ++i)
        length += lines.at(i).size() + 1;
    QString text;
    text.reserve(length);
    // The first line needs a break only after existing text.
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
    if (atBottom)
        bar->setValue(bar->maximum());
}
