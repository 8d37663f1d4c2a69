#ifndef SEARCHREQUEST_H
#define SEARCHREQUEST_H

#include <QString>
#include <QStringList>

#include "engine/scansettings.h"
#include "engine/searchtypes.h"

// Everything one search needs, taken from the window's form or the command
// line when the search starts. A plain value: the running search reads its
// own copy, so a later change of the form or the settings never reaches it.
struct SearchRequest
{
    QStringList paths; // search paths, each as typed (folders or files)
    QString mask;      // file mask, ";"-separated, "^" negates
    QString keyword1;
    QString keyword2;             // empty: no keyword-2 condition
    QString keyword3;             // exclusion word; empty: none
    int window = 0;               // keyword-2 window in lines (plusline)
    int flags = SearchFlag::None; // SearchFlag values for keyword 1
    bool namesOnly = false;       // list file names, not lines (fnameflg)
    bool subfolders = true;       // walk sub-folders
    bool lineCount = false;       // line-count mode instead of a search
    // The found files are kept as values for SearchSession::takeMatches
    // (replace, export); otherwise only their lines of result text are kept,
    // which a reader takes with takeResults.
    bool keepMatches = false;
    ScanSettings settings; // the settings copy the engine reads
};

#endif
