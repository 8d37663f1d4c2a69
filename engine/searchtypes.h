#ifndef SEARCHTYPES_H
#define SEARCHTYPES_H

#include <QtGlobal>

// Named values of the numbers a search, the detector and the stored files
// share. The numbers themselves are stored (morfind.ini, search logs, the
// engine's flag word), so they never change.

// The engine's flag word: keyword 1's options.
namespace SearchFlag {
enum : int {
    None = 0,
    Regexp = 0x1,       // keyword 1 is a regular expression
    WholeWord = 0x10,   // whole words only
    IgnoreCase = 0x100, // case-insensitive
    FoldKana = 0x1000,  // hiragana and katakana match each other
    FoldWidth = 0x2000, // full-width and half-width forms match each other
    Romaji = 0x4000,    // keyword 1 is romaji, searched as the expression migemo makes of it
};
}

// Code sets: rows of the encoding traits table, as stored in newfile/codeset.
namespace CodeSet {
enum : int {
    Binary = -2,  // a file the binary test refused
    Unknown = -1, // nothing detected yet
    Default = 0,
    ShiftJis = 1,
    EucJp = 2,
    Iso2022Jp = 3,
    Utf8 = 4,
    Utf16Be = 5,
    Utf16Le = 6,
    Utf32Be = 7,
    Utf32Le = 8,
    Count = 9, // the rows of the encoding traits table, Default included
};
}

// Line-break kinds, as stored in newfile/lb.
namespace LineBreak {
enum : int {
    Cr = 0,
    Lf = 1,
    CrLf = 2,
};
}

#endif
