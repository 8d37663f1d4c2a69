#ifndef SCANSETTINGS_H
#define SCANSETTINGS_H

#include "engine/searchtypes.h"

#include <QStringList>

// The few settings a search reads on its worker threads. The window copies
// them from the settings store when a search starts, so a change made in the
// options dialog never reaches a running search; the headless front end fills
// them from its command line. Plain value, no Gui types: the engine links
// Qt Core only. The initial values are the defaults of the stored keys
// (bigsize, codechksize, tabcolm, excusiondir, excusionfile, newfile/...):
// the settings store takes its defaults for these keys from here.
struct ScanSettings
{
    int bigsize = 1;                         // file size limit in MiB
    int codechksize = 4096;                  // bytes examined for the binary test and encoding detection
    int tabcolm = 4;                         // tab width of the display column
    QStringList excusiondir;                 // folder exclusions
    QStringList excusionfile;                // file exclusions (substrings of the bare name)
    int newfile_codeset = CodeSet::ShiftJis; // fallback code set when a file cannot be opened
    int newfile_lb = LineBreak::CrLf;        // fallback line break
    bool newfile_bom = false;                // fallback byte-order-mark flag
    int newfile_detectsize = 2048;           // threshold of the quick Shift-JIS rule
    bool foldvariants = true;                // a JIS character's two Unicode forms match each other
    // Not stored: each file line of the result text names the file's
    // detected encoding after a tab (morfind-grep --show-encoding).
    bool reportEncoding = false;
};

#endif
