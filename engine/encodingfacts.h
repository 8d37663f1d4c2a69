#ifndef ENCODINGFACTS_H
#define ENCODINGFACTS_H

#include <QString>

#include "engine/searchtypes.h"

// What is known about how a file is read: its code set, byte-order mark and
// line break, and, where the whole text was read and compared (the preview),
// whether its lines end alike, whether the user chose the encoding and
// whether the decoding was lossy. text() is the one wording of these facts,
// shared by the preview's status field and morfind-grep's file lines. Plain
// value; safe on any thread.
struct EncodingFacts
{
    int codeSet = CodeSet::Unknown; // a CodeSet value (engine/encodingtraits.h)
    bool bom = false;               // the file starts with the encoding's byte-order mark
    int lineBreak = LineBreak::CrLf;
    bool mixedLineBreaks = false; // its lines do not all end with the same break
    bool chosen = false;          // the user chose the encoding, detection did not
    bool lossy = false;           // the text does not give the file's bytes back

    // "EUC-JP · LF", "UTF-16LE BOM · CRLF", "UTF-8 (指定) · 混在",
    // "Shift-JIS · CRLF · 破損あり".
    QString text() const;

    // The encoding's name as the user sees it: "Shift-JIS", "ISO-2022-JP",
    // "UTF-8 BOM" (a mark is named only for the Unicode encodings); the
    // number for a code set that names none.
    static QString codeSetLabel(int codeSet, bool bom);
    // "CR", "LF" or "CRLF"; "CRLF" for anything else.
    static QString lineBreakLabel(int lineBreak);
};

#endif
