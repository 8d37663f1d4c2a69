#ifndef RESULTAPPENDER_H
#define RESULTAPPENDER_H

#include <QString>
#include <QVector>

class QPlainTextEdit;

// Appends many lines to a plain-text view at once: one string, one cursor
// insertion, so the document and its layout are updated once per call
// instead of once per line; a result view's highlighter colours only the
// lines shown (the rest when they are scrolled to); the lines leave nothing
// to undo. Main thread only, like the view.
class ResultAppender
{
public:
    // Appends lines [from, to) as new paragraphs, as appendPlainText would
    // one by one (the first line of an empty view takes its only block), and
    // keeps the view scrolled to its end when it was there.
    static void append(QPlainTextEdit *view, const QVector<QString> &lines, int from, int to);
};

#endif
