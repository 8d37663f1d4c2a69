#ifndef REPLACER_H
#define REPLACER_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "engine/replaceplan.h"

class ReplaceJournal;

// Writes a replace into the user's files, one file at a time, each fully or
// not at all. A file is re-read and written only when it is still the one
// the search read (identity, size, time and the hit lines' text), when the
// replaced lines can be written in its own encoding, and when it and its
// folder may be written; the new bytes are the old ones with the replaced
// lines' bytes exchanged and nothing else, checked against the file after
// the write. The old bytes go into the journal before the file is touched.
// Main thread (FileReplace's step hook is process-wide).
class Replacer
{
public:
    enum Status {
        Ready, // prepared, nothing written yet
        Written,
        Changed, // not the file the search read: "検索後に変更されたため置換しませんでした"
        Refused,   // cannot be written in its encoding, or read-only: message says why
        Failed,    // the write failed; the file holds its old bytes
        Cancelled, // not reached: the replace was cancelled before it
        Unchanged, // the checked lines stay as they are: nothing to write
    };

    // One file made ready: what it holds and what it would hold. Nothing is
    // written by prepare.
    struct Prepared
    {
        Status status = Refused;
        QString message; // for anything but Ready and Written: the reason, naming the file
        QString path;
        QString encoding; // "Shift-JIS · CRLF"
        QStringList oldLines;
        QStringList newLines; // the same count; the checked hit lines differ
        QByteArray oldBytes;
        QByteArray newBytes;
        int hits = 0; // hit lines replaced
    };

    struct Outcome
    {
        QVector<Prepared> files; // every file asked for, in order, status set
        QString journal;         // the journal's file; empty when nothing was written
        int filesWritten() const;
        int hitsReplaced() const;
    };

    // Re-reads the file and builds its new bytes from the checked lines
    // (Ready, or Unchanged when they change nothing).
    static Prepared prepare(const ReplaceFile &file);

    // Replaces the checked hits of files in order, with a journal in folder
    // (the program's data folder) pruned to keep journals. cancelled is asked
    // between files.
    static Outcome run(const QVector<ReplaceFile> &files, const QString &folder, int keep,
                       const std::function<bool()> &cancelled = nullptr);
};

#endif
