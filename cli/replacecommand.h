#ifndef REPLACECOMMAND_H
#define REPLACECOMMAND_H

#include <QString>
#include <QVector>

#include "clioptions.h"

struct FileMatches;
class OutputWriter;

// morfind-grep's replace: the files a search found, shown as a diff or
// written with the journal, and the undo of a journal. Each returns the exit
// status: 0 done, 1 nothing found, 2 when a file was refused or skipped (a
// stderr line for each). Main thread.
class ReplaceCommand
{
public:
    static int replace(const QVector<FileMatches> &found, const CliOptions &options, OutputWriter &out,
                       OutputWriter &err);
    static int undo(const QString &journal, OutputWriter &out, OutputWriter &err);
};

#endif
