#ifndef ENCODINGTRAITS_H
#define ENCODINGTRAITS_H

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include "engine/searchtypes.h"
#include "engine/textdecoder.h"

// Everything the program needs to know of one code set, in one row per code
// set: the detector, the decoders, the status text and the writer all look
// here, so a new encoding is one row of this table (and the codec it names).
// The table is constant; safe on any thread.
struct EncodingTraits
{
    int codeSet;            // CodeSet value, the row's index
    const char *codecName;  // for QTextCodec::codecForName; "Default": the locale's codec
    const char *label;      // as the user sees it: "Shift-JIS", "ISO-2022-JP"
    TextDecoder::Form form; // the byte layout
    int unitSize;           // bytes per code unit
    bool bigEndian;         // the wide forms' byte order
    const char *markBytes;  // the byte-order mark; empty for an encoding that has none
    int markSize;           //
    bool linesCutInBytes;   // every 0x0A and 0x0D byte is a break of its own (see TextDecoder)
    int menuPosition;       // place among the encodings a user can choose; -1: not offered
    bool markOptional;      // offered with and without its mark (UTF-8; a wide file keeps its own)

    QByteArray mark() const { return QByteArray::fromRawData(markBytes, markSize); }
    // A mark can be written: the Unicode encodings.
    bool hasMark() const { return markSize > 0; }

    // The row of codeSet; the Default row for a number outside the table
    // (Unknown, Binary), which then reads as the locale's codec would.
    static const EncodingTraits &of(int codeSet);
    // True for CodeSet::ShiftJis to the last row: the code sets a file can be in.
    static bool isFileCodeSet(int codeSet) { return codeSet > CodeSet::Default && codeSet < CodeSet::Count; }
    // The code sets a user can choose, in menu order.
    static QVector<int> choosable();
    // The first row of form (the Default row for Generic).
    static const EncodingTraits &ofForm(TextDecoder::Form form);
    // The code set whose byte-order mark starts data (the longest that
    // matches: the UTF-32LE mark begins with the UTF-16LE one), or
    // CodeSet::Default when data starts with none.
    static int byMark(const uchar *data, qsizetype size);
};

#endif
