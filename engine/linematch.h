#ifndef LINEMATCH_H
#define LINEMATCH_H

#include <QString>
#include <QStringList>

#include "engine/resultline.h"

// One hit of a search: where keyword 1 was found, in the decoded line the
// matcher read. The result text's hit line is rendered from it; marks,
// replace and export read its fields. Plain value; any thread.
struct LineMatch
{
    QString file;       // the file's path in shown form (NativePath)
    int line = 0;       // 1-based line number
    int start = 0;      // keyword 1's first character in text
    int length = 0;     // and its length in characters
    qint64 column = 0;  // 1-based column of start in the result line's count
    QString text;       // the decoded line; of a line too long to be held, the window that holds the hit
    QStringList groups; // a regular expression's captured groups (1 on), empty for a plain keyword

    // "  line:column:text", as the result text shows it.
    QString resultLine() const { return ResultLine::hitLine(line, column, text); }
};

#endif
