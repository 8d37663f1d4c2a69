#ifndef FILEMATCHES_H
#define FILEMATCHES_H

#include <QString>
#include <QStringList>
#include <QVector>

#include "engine/filerecord.h"
#include "engine/linematch.h"
#include "engine/resultline.h"

// What a search found in one file: the file as it was read and its hits in
// line order, or no hits for a file listed by name only. The result text's
// block of the file is rendered from it. Plain value; any thread.
struct FileMatches
{
    // The file line's text after "::": the path, and with the setting
    // reportEncoding a tab and the encoding it was read in.
    QString fileLine;
    FileRecord record; // filled by the scan from the open file and the detected encoding
    QVector<LineMatch> matches;

    // The file's lines of the result text: its file line, then a hit line
    // per match.
    QStringList resultLines() const
    {
        QStringList lines;
        lines.reserve(matches.size() + 1);
        lines.append(ResultLine::fileLine(fileLine));
        for (const LineMatch &match : matches)
            lines.append(match.resultLine());
        return lines;
    }
};
Q_DECLARE_TYPEINFO(FileMatches, Q_MOVABLE_TYPE);

#endif
