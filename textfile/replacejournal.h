#ifndef REPLACEJOURNAL_H
#define REPLACEJOURNAL_H

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

// The record of one replace in files, kept so that it can be undone in one
// step: for every file it changes, the file's name, its old bytes and the
// digest of the bytes the replace writes, each entry on disk before that
// file is touched. A journal is one file in the program's data folder
// ("replaces/replace-….journal"); it survives a restart, and one whose
// process ended before its end mark is an interrupted replace, which the next
// start offers to undo. Main thread only.
class ReplaceJournal
{
public:
    struct Entry
    {
        QString path;         // shown form (NativePath)
        QByteArray oldBytes;  // the file before the replace (empty when read without bytes)
        QByteArray newDigest; // SHA-1 of what the replace writes
        qint64 oldSize = 0;   // of the old bytes,
        qint64 oldAt = 0;     // which lie here in the journal
    };
    struct Contents
    {
        QDateTime time;
        qint64 pid = 0;
        QVector<Entry> files;
        bool finished = false; // the replace ran to its end (or was cancelled between files)
        bool settled = false;  // undone, or kept after an interruption
    };
    struct Undo
    {
        QStringList restored;     // files given their old bytes back
        QStringList changedSince; // edited since the replace: left alone
        QStringList failed;       // could not be written; the journal keeps their bytes
    };

    // folder: the program's data folder; journals go in its "replaces/".
    explicit ReplaceJournal(const QString &folder);
    ~ReplaceJournal();
    ReplaceJournal(const ReplaceJournal &) = delete;
    ReplaceJournal &operator=(const ReplaceJournal &) = delete;

    // Starts a new journal, after removing the oldest journals beyond
    // keep - 1. False when it cannot be written: then nothing may be replaced.
    bool begin(int keep);
    // The journal's file; empty before begin().
    QString fileName() const { return file.fileName(); }
    // Records a file about to be replaced; sync() puts the entries added so
    // far on disk, which must be done before any of their files is touched.
    bool add(const Entry &entry);
    bool sync();
    // The replace ended: the journal is complete.
    void finish();

    // The journal's contents; withBytes false leaves the entries' old bytes
    // out (read past, not into memory).
    static bool read(const QString &journal, Contents *out, bool withBytes = true);
    // Puts back the old bytes of each file still holding what the replace
    // wrote; a file edited since is listed and left alone. The journal is then
    // marked settled, unless a file could not be written.
    static Undo undo(const QString &journal);
    // The journal's files that now hold what the replace writes.
    static QStringList writtenFiles(const Contents &contents);
    // An interrupted replace the user keeps as written.
    static void settle(const QString &journal);
    // Journals of replaces whose process ended before their end mark and
    // that were neither undone nor kept, oldest first.
    static QStringList interrupted(const QString &folder);
    // The journals in folder, newest first.
    static QStringList journals(const QString &folder);

    // Called between two files of a replace, after the first is complete:
    // the crash test ends its child there. Null in the program.
    using StepHook = void (*)();
    static void setBetweenFilesHook(StepHook hook);
    static void betweenFiles();

private:
    bool append(const QByteArray &bytes, bool synced = true);

    QString folder;
    QFile file;
};

#endif
