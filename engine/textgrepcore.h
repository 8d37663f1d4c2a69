#ifndef TEXTGREPCORE_H
#define TEXTGREPCORE_H

#include <QAtomicInt>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/filequeue.h"
#include "engine/folderqueue.h"
#include "engine/outbox.h"
#include "engine/scanevents.h"
#include "engine/scansettings.h"

struct FileMatches;
class QThreadPool;
class SearchPlan;
class ThreadPoolTask;

// The search engine. One instance runs one search at a time: scan() builds
// the search's plan, starts a walker and self-replicating sub-directory
// walkers on the engine's pool, and after the walk loaders that scan every
// selected file (OneFileScan). Everything it learns leaves through queued
// signals, sent by the walker from the outbox the loaders post to. The
// object lives on a thread of its own that only runs scan(); abort() may be
// called from any thread.
class TextGrepCore : public QObject, private ScanEvents
{
    Q_OBJECT
public:
    // settings is the copy the search reads (size limits, tab width,
    // exclusion lists).
    explicit TextGrepCore(const ScanSettings &settings);
    ~TextGrepCore() override;

    // Files scanned by the current search so far.
    int scannedFileCount() const { return scannedFiles.loadAcquire(); }
    // The pool's size: the ideal thread count + 1, and at least 3 (the
    // walker, a sub-directory walker or loader, and the line-count mode's
    // loader beside the walk).
    static int poolSize();

public slots:
    // Any thread: called directly, or queued to run after scan().
    void abort();
    void scan(QStringList pathlist, QString mask, QString keyword1, QString keyword2, QString keyword3,
              int plusline, int flg, bool fnameflg, bool subdir, bool linecount);

signals:
    void progressFileReport(QString filename);
    void progressDirSemaphoreCount(int);
    void progressFileSemaphoreCount(int);
    void ThreadCount(int, int);
    void WarningMsg(QString);
    void ErrorMsg(QString);
    // A file with hits, or one listed by name only; the receiver owns file.
    void foundFile(FileMatches *file);
    void linecntAt(QString filename, int linecnt);
    void finished(bool);
    void lcntFinished(bool);

protected slots:
    // Each runs on the pool thread of its task (direct connection).
    void doWalkDirs();
    void doWalkSubDirs();
    void doLoadFile();

private:
    // ScanEvents: the walkers' reports, on their pool threads.
    void error(const QString &message) override;
    void warning(const QString &message) override;
    void currentEntry(const QString &path) override;
    void workerCount(int threadId, int count) override;

    bool isAborted() const { return aborted.load(std::memory_order_acquire); }
    void reset();
    void startTasks();
    void sendPosted();
    bool watchQueues(bool *loadersStarted, int *lookUs);
    bool followLinks();
    void startLoaders();
    void windDown();
    void waitForOthers(int budgetMs);
    void reportQueues();
    void workerEnded();

    ScanSettings settings; // copied at construction, read-only
    // The running search's; built by scan() before any task starts, read-only
    // while it runs.
    std::unique_ptr<const SearchPlan> plan;
    ThreadPoolTask *walkTask = nullptr;
    ThreadPoolTask *subdirTask = nullptr;
    // The loaders that fill the pool after the walk, in both modes.
    ThreadPoolTask *loadTask = nullptr;
    // Line-count mode: the one loader that counts alongside the walk.
    ThreadPoolTask *countTask = nullptr;
    FolderQueue folders;
    FileQueue files;
    Outbox outbox;
    // Standard mutexes: Qt 5 compiles QMutex into its library, where
    // ThreadSanitizer cannot see the hand-overs it makes.
    std::mutex abortMutex;
    // Passed by every worker on its way out and by the destructor after
    // waitForDone: the pool's own hand-over is invisible to ThreadSanitizer.
    std::mutex endMutex;
    // Set under abortMutex together with the permit drain; read without the
    // lock, since every worker looks at it once per file or entry.
    std::atomic<bool> aborted{false};
    // The walk is over and its walkers are let go: the sub-directory walker
    // task starts no more runs. Set by the walker thread, reset by scan().
    std::atomic<bool> walkersDone{false};
    // The same for the loaders, once the wind-down has begun.
    std::atomic<bool> loadersDone{false};
    QAtomicInt scannedFiles;
    QThreadPool *pool;
    const int maxThreads;
};

#endif
