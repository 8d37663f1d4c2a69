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
#include "engine/progressboard.h"
#include "engine/scanevents.h"
#include "engine/scansettings.h"

class FolderWalk;
struct FileMatches;
class ProgressThrottle;
class QThreadPool;
class ResultBudget;
class SearchPlan;
class ThreadPoolTask;

// The search engine. One instance runs one search at a time: scan() builds
// the search's plan and starts a walker that watches the queues, and workers
// that spread over the rest of the pool: a few list folders from the start,
// the others scan (OneFileScan) or count the selected files as soon as they
// are queued, listing a queued folder first whenever there is one; once the
// walk is over every worker loads. Everything it learns leaves through
// queued signals, sent by the walker from the outbox the loaders post to and
// the progress board they write.
// The object lives on a thread of its own that only runs scan(); abort() may
// be called from any thread.
class TextGrepCore : public QObject, private ScanEvents
{
    Q_OBJECT
public:
    // settings is the copy the search reads (size limits, tab width,
    // exclusion lists).
    // budget, when given, bounds the found files posted ahead of the reader
    // (it outlives the engine).
    explicit TextGrepCore(const ScanSettings &settings, ResultBudget *budget = nullptr);
    ~TextGrepCore() override;

    // Files scanned by the current search so far.
    int scannedFileCount() const { return scannedFiles.loadAcquire(); }
    // The pool's size: the processors of the process's affinity + 1, and at
    // least leastPool. On few processors the loaders spend much of their
    // time waiting (for reads, for room ahead of the results' reader, for the
    // allocator), and a pool of one thread per processor left them idle: a
    // search writing a million hit lines took 418 ms on two processors with
    // 3 threads, 256 ms with 9 and 245 ms with 16. Read on the thread that
    // creates the engine, whose mask the pool's threads inherit.
    static int poolSize();
    static constexpr int leastPool = 9;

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
    void doWork();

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
    bool watchQueues(bool *walkEnded, int *lookUs, ProgressThrottle *progress);
    void publishProgress();
    bool followLinks();
    void endWalk();
    void windDown();
    bool takeWalkerSeat();
    void walkFolders(FolderWalk &walk);
    bool listQueuedFolder(FolderWalk &walk, ProgressThrottle &progress);
    void loadFiles(FolderWalk &walk);
    void post(ScanOutcome outcome);
    void waitForOthers(int budgetMs);
    void reportQueues();
    void workerEnded();

    ScanSettings settings; // copied at construction, read-only
    // The running search's; built by scan() before any task starts, read-only
    // while it runs.
    std::unique_ptr<const SearchPlan> plan;
    ThreadPoolTask *walkTask = nullptr;
    // The workers, spread over the pool by the walker at the start.
    ThreadPoolTask *workTask = nullptr;
    FolderQueue folders;
    FileQueue files;
    Outbox outbox;
    ProgressBoard board;
    // Standard mutexes: Qt 5 compiles QMutex into its library, where
    // ThreadSanitizer cannot see the hand-overs it makes.
    std::mutex abortMutex;
    // Passed by every worker on its way out and by the destructor after
    // waitForDone: the pool's own hand-over is invisible to ThreadSanitizer.
    std::mutex endMutex;
    // Set under abortMutex together with the permit drain; read without the
    // lock, since every worker looks at it once per file or entry.
    std::atomic<bool> aborted{false};
    // The walk is over: the workers that list folders go on as loaders and
    // no worker takes a folder any more. Set by the walker thread, reset by
    // scan().
    std::atomic<bool> walkersDone{false};
    // The wind-down has begun: the work task starts no more runs and idle
    // loaders end.
    std::atomic<bool> loadersDone{false};
    // Workers listing folders; at most walkerSeats, the other workers load.
    std::atomic<int> walkersRunning{0};
    QAtomicInt scannedFiles;
    ResultBudget *const budget; // not owned; null: no bound
    QThreadPool *pool;
    const int maxThreads;
    // Workers that wait for folders while the walk runs: enough to keep it
    // going when every loader is inside a file, few enough that the others
    // load.
    const int walkerSeats;
};

#endif
