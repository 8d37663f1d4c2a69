#ifndef MATCHEXPORT_H
#define MATCHEXPORT_H

#include <QString>
#include <QStringList>

#include "engine/filematches.h"

// The result as data, written from the match values (not from the result
// text, which the window may cut): one record per hit with the file's path
// in the result text's shown form, its encoding and line break, the line
// number, the byte offset of the line in the file (empty in TSV and null in
// JSON where the scan could not tell it), the display column the result
// text shows, the match's start and length in Unicode code points of the
// decoded line, and the line's text.
// Two forms: tab-separated values (a header row, then a row per hit; tab,
// line feed and backslash in a field as "\t", "\n", "\\") and JSON Lines
// (per file a "begin" record, a "match" record per hit and an "end"
// record; one "summary" record closes the output). The window's export and
// morfind-grep --tsv / --json write the same records. Any thread.
class MatchExport
{
public:
    enum Format { Tsv, JsonLines };

    // What the closing JSON record counts.
    struct Totals
    {
        int hitFiles = 0;
        int filesScanned = 0;
        int hitLines = 0;
        int binaryFiles = 0;
        int readErrors = 0;
        bool aborted = false;
    };

    // The lines written before the first file: the TSV header row; none
    // for JSON Lines.
    static QStringList head(Format format);
    // The file's records, one line each.
    static QStringList fileRecords(Format format, const FileMatches &file);
    // The lines written after the last file: the JSON summary record; none
    // for TSV.
    static QStringList tail(Format format, const Totals &totals);

    // A JSON string literal: quotes, backslash and control characters
    // escaped, everything else as it is (written out in UTF-8).
    static QString jsonString(const QString &text);
    // A TSV field: tab, line feed, carriage return and backslash escaped.
    static QString tsvField(const QString &text);
    // The number of code points in text's first units UTF-16 units.
    static int codePoints(const QString &text, int units);
};

#endif
