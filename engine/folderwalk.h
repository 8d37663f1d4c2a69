#ifndef FOLDERWALK_H
#define FOLDERWALK_H

#include <QString>
#include <QVector>

#include <atomic>

#include "engine/folderqueue.h"
#include "engine/namefilter.h"
#include "platform/dirlister.h"

class FileQueue;
class ProgressThrottle;
class ScanEvents;
class SearchPlan;

// The walk of one worker thread: the search paths (or the entries of a file
// list) into the queues at the start, and then one listed folder at a time,
// its sub-folders into the folder queue and its selected files into the
// file queue. Every entry not searched is reported through the events.
class FolderWalk
{
public:
    FolderWalk(const SearchPlan &plan, FolderQueue &folders, FileQueue &files,
               const std::atomic<bool> &aborted, ScanEvents &events);

    // Walker thread: the start entries.
    void queueStart();
    // Listing worker: lists a folder taken from the queue and queues
    // what it holds; the walker stops being busy in the same step. False
    // when the search was aborted meanwhile.
    bool listTaken(const FolderQueue::Taken &taken, bool report, ProgressThrottle &progress);

    int listedCount() const { return listed; }
    // The last entry reported or selected, for the final progress value.
    const QString &lastEntry() const { return lastPath; }

private:
    struct Entry
    {
        QString name; // shown form
        DirLister::Kind kind;
        bool isLink;
        quint64 device, inode; // what a link reaches
        int error;             // why a broken entry could not be examined
    };

    bool isAborted() const { return aborted.load(std::memory_order_acquire); }
    void queueSearchPath(const QString &path);
    void queueFileList();
    DirAncestor::Ptr list(const FolderQueue::Taken &taken);
    void select(const QString &dir, ProgressThrottle &progress);
    void selectFolder(const QString &dir, const Entry &entry);

    const SearchPlan &plan;
    FolderQueue &folders;
    FileQueue &files;
    const std::atomic<bool> &aborted;
    ScanEvents &events;
    NameFilter filter; // this thread's own
    const int threadId;
    int listed = 0;
    QString lastPath;
    // The folder in hand: its entries, and what they add to the queues.
    QVector<Entry> entries;
    QStringList newDirs, newFiles;
};

#endif
