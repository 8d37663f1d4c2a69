#ifndef TEXTGREPCORE_H
#define TEXTGREPCORE_H

#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRegExp>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <mutex>

#include <atomic>
#include <memory>

#include "engine/dirancestor.h"
#include "engine/scansettings.h"

class FileOpen;
class QThreadPool;
class ThreadPoolTask;
class KeywordPrefilter;
class LineMatcher;
class ByteFinder;
class QTextCodec;

// The search engine. One instance runs one search at a time: scan() copies
// the parameters, starts a walker and self-replicating sub-directory walkers
// on the engine's pool, and after the walk loaders that probe, decode and
// match every selected file. Everything it learns leaves through queued
// signals. The object lives on a thread of its own that only runs scan();
// abort() may be called from any thread.
class TextGrepCore : public QObject
{
    Q_OBJECT
public:
    // owner is the creating object; the engine never uses it. settings is
    // the copy the search reads (size limits, tab width, exclusion lists).
    TextGrepCore(QObject *owner, const ScanSettings &settings);
    ~TextGrepCore() override;

    // Files scanned by the current search so far (each also signalled by
    // progressSrchCount).
    int scannedFileCount() const { return scannedFiles.loadAcquire(); }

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
    void progressSrchCount();
    // filename: the file's path; with the setting reportEncoding followed by
    // a tab and the encoding it was read in (EncodingFacts::text()).
    void foundAtList(QString filename, QStringList *list);
    void foundAtFile(QString filename);
    void linecntAt(QString filename, int linecnt);
    void finished(bool);
    void lcntFinished(bool);

protected slots:
    // Each runs on the pool thread of its task (direct connection).
    void doWalkDirs();
    void doWalkSubDirs();
    void doLoadFile();

private:
    // What counting one file gave: its line count, or the message that
    // tells why it was not counted.
    struct CountOutcome
    {
        QString path;
        QString error;
        int lines = 0;
        bool skipped = false; // error is a skipped entry (a binary file), not a read error
    };

    // What a loader found, waiting for the walker to signal it. Loaders hand
    // their results over instead of emitting them: signals emitted by many
    // threads at once queue on Qt's locks of their one sender and receiver.
    struct Outgoing
    {
        enum Kind { Hits, NameOnly, Error, Warning, LineCount };
        Kind kind;
        QString text;
        QStringList *list; // Hits: owned by the entry until it is signalled
        int lines;         // LineCount
    };

    bool isAborted();
    void post(Outgoing::Kind kind, const QString &text, QStringList *list = nullptr, int lines = 0);
    void sendPosted();
    bool folderExcluded(const QString &name) const;
    bool fileExcluded(const QString &name) const;
    bool maskPasses(const QString &name, const QList<QRegExp> &rx) const;
    void queueDir(const QString &dir, const DirAncestor::Ptr &ancestors);
    void queueFile(const QString &path);
    void queueListed(QStringList &dirs, const DirAncestor::Ptr &ancestors, QStringList &files);
    void queueSearchPath(const QString &path);
    bool markListed(quint64 device, quint64 inode);
    bool openToRead(const QString &path, FileOpen &source, CountOutcome *counted);
    void fileError(const QString &message, CountOutcome *counted);
    void fileSkipped(const QString &message, CountOutcome *counted);
    void deliverCounts(quint64 first, const QVector<CountOutcome> &outcomes);
    void walkFileList(const QList<QRegExp> &maskRx);
    void waitForOthers(int budgetMs);
    void workerEnded();
    void scanFile(const QString &path, LineMatcher &matcher, bool report, CountOutcome *counted);
    void scanOpened(const QString &path, FileOpen &source, LineMatcher &matcher, bool report,
                    CountOutcome *counted);
    void giveBack(const QStringList &paths);
    void matchBlock(LineMatcher &matcher, QTextCodec *codec, const ByteFinder *finder, const char *data,
                    qsizetype size, bool atStart, bool last);

    QObject *owner;
    ScanSettings settings; // copied at construction, read-only
    ThreadPoolTask *walkTask = nullptr;
    ThreadPoolTask *subdirTask = nullptr;
    // The loaders that fill the pool after the walk, in both modes.
    ThreadPoolTask *loadTask = nullptr;
    // Line-count mode: the one loader that counts alongside the walk.
    ThreadPoolTask *countTask = nullptr;
    QStringList dirQueue;                 // guarded by dirMutex; entries end with "/"
    QList<DirAncestor::Ptr> dirAncestors; // guarded by dirMutex; the folders above each dirQueue entry
    int busyWalkers = 0;                  // guarded by dirMutex; walkers between take and queued entries
    // Every folder this search has listed or queued through a link, by
    // device and inode; guarded by listedMutex. A link to one of them is not
    // followed, so a tree whose links reach the same folders many times (or
    // reach the whole file system, as /proc does) is listed once.
    QSet<QPair<quint64, quint64>> listedFolders;
    QStringList fileQueue; // guarded by fileMutex
    // Results of the loaders (line counts too) in the order they were
    // posted, signalled by the walker at each look at the queues; guarded by
    // outboxMutex.
    QVector<Outgoing> outbox;
    // Line-count mode: the place of the next file taken from fileQueue in
    // the queue's order; guarded by fileMutex.
    quint64 nextTicket = 0;
    // Line-count mode: outcomes of files counted ahead of an earlier file
    // still being counted, by ticket, and the ticket whose outcome is
    // reported next; both guarded by countMutex. The counts leave in queue
    // order, so a folder's files stay together as the walk queued them.
    QHash<quint64, CountOutcome> pendingCounts;
    quint64 nextReported = 0;
    // Standard mutexes: Qt 5 compiles QMutex into its library, where
    // ThreadSanitizer cannot see the hand-overs it makes.
    std::mutex abortMutex;
    std::mutex dirMutex;
    std::mutex fileMutex;
    std::mutex statusMutex; // held by the walker while it samples the queues
    std::mutex listedMutex;
    std::mutex countMutex; // held while the outcomes of counted files are emitted
    std::mutex outboxMutex;
    // Passed by every worker on its way out and by the destructor after
    // waitForDone: the pool's own hand-over is invisible to ThreadSanitizer.
    std::mutex endMutex;
    QSemaphore dirSem;
    QSemaphore fileSem;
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
    QStringList masks;
    QStringList pathlist;
    QString mask;
    bool maskNegated = false;
    bool maskTakesAll = false; // a plain "*" pattern without negation
    QString keyword1, keyword2, keyword3;
    bool hasKeyword2 = false, hasKeyword3 = false;
    bool fnameflg = false;
    bool ignoreCase = false, wholeWord = false, useRegexp = false;
    bool subdir = true;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    int plusline = 0;
    int maxThreads;
    bool linecount = false;
    // Built by scan() before any task starts, read-only while it runs.
    std::unique_ptr<const KeywordPrefilter> prefilter;
};

#endif
