#ifndef LINEMATCH_H
#define LINEMATCH_H

#include <QString>
#include <QStringList>

#include "engine/resultline.h"

// One hit of a search: where keyword 1 was found, in the decoded line the
// matcher read. Its hit line of the result text is rendered from it when it
// is made (on the loader that found it, so the front end only moves lines)
// and holds the line's text, which text() gives back. Marks, replace and
// export read the fields. Value type; any thread.
class LineMatch
{
public:
    LineMatch() = default;
    // text: the decoded line; of a line too long to be held, the window that
    // holds the hit. column: the 1-based column of start in the result
    // line's count. groups: a regular expression's captured groups (1 on).
    LineMatch(int line, int start, int length, qint64 column, const QString &text, QStringList groups = {})
        : lineNo(line)
        , at(start)
        , size(length)
        , col(column)
        , rendered(ResultLine::hitLine(line, column, text))
        , textAt(rendered.size() - text.size())
        , captured(std::move(groups))
    {
    }

    // The file's path in shown form (NativePath), set by the scan.
    const QString &file() const { return path; }
    void setFile(const QString &shown) { path = shown; }
    int line() const { return lineNo; }   // 1-based line number
    int start() const { return at; }      // keyword 1's first character in text()
    int length() const { return size; }   // its length in characters
    qint64 column() const { return col; } // 1-based, as the result line shows it
    QString text() const { return rendered.mid(textAt); }
    const QStringList &groups() const { return captured; } // empty for a plain keyword
    // The offset in the file of the line's first byte (past a byte-order
    // mark), or -1 where the scan could not tell it (a decoded text read in
    // blocks: the wide forms and ISO-2022-JP past the first window).
    qint64 offset() const { return byteOffset; }
    void setOffset(qint64 offset) { byteOffset = offset; }
    // "  line:column:text", as the result text shows it.
    const QString &resultLine() const { return rendered; }
    // The same, moved out for a reader that takes the result as text: the
    // match holds no text afterwards.
    QString takeResultLine() { return std::move(rendered); }

private:
    QString path;
    int lineNo = 0;
    int at = 0;
    int size = 0;
    qint64 col = 0;
    qint64 byteOffset = -1;
    QString rendered;
    int textAt = 0; // where text() begins in rendered
    QStringList captured;
};
Q_DECLARE_TYPEINFO(LineMatch, Q_MOVABLE_TYPE);

#endif
