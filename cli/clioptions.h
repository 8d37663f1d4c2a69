#ifndef CLIOPTIONS_H
#define CLIOPTIONS_H

#include "engine/matchexport.h"
#include "engine/searchrequest.h"

#include <QString>
#include <QStringList>

// Everything the command line of morfind-grep decides: the search itself
// (with the settings it reads) and what is printed at the end.
struct CliOptions
{
    SearchRequest request;

    bool hasKeyword2 = false; // --keyword2 was given
    bool hasKeyword3 = false; // --exclude-keyword was given
    bool summary = false;
    bool warnings = false;

    bool replace = false; // --replace: the hits are replaced, not printed
    QString replacement;  // its text
    bool write = false;   // --write: the replace is written, not shown as a diff
    QString undoJournal;  // --undo: this journal is undone, nothing searched

    // --romaji: the line for standard error that says what keyword 1 is
    // searched as.
    QString romajiLine;

    bool records = false; // --tsv or --json: the hits are written as records
    MatchExport::Format recordFormat = MatchExport::Tsv;
};

class CliOptionParser
{
public:
    // Refused: the command line is well formed, but the search cannot run
    // (a search path that does not exist, an invalid regular expression).
    enum Result { Run, Help, Error, Refused };

    // Reads the arguments (program name first). On Error, *message holds a
    // one-line description; on Refused, one line per fault; on Help, the
    // usage text.
    static Result parse(const QStringList &arguments, CliOptions *options, QString *message);
};

#endif
