#ifndef SEARCHSESSION_H
#define SEARCHSESSION_H

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

#include "engine/searchrequest.h"

struct FileMatches;
class QThread;
class SignalSpool;

// What a front end shows while a search runs, read in one go.
struct SearchProgress
{
    int dirQueue = 0;  // folders waiting to be listed
    int fileQueue = 0; // files waiting to be loaded
    int spooled = 0;   // result lines not yet taken
    int filesScanned = 0;
    int hitFiles = 0;
    int hitLines = 0;
    QString currentFile;
};

// The one driver of a search for every front end (window, morfind-grep,
// tests, benchmarks): owns the spool and its thread, starts a search, hands
// out result portions and progress, aborts, and shuts down within a bound.
// Every search gets a spool and a spool thread of its own, so an abort made
// before the spool has started its engine is never lost; they stay after the
// end, so the results and counts can still be read, until the next start()
// or shutdown(). Lives on the thread that created it (the front end's); every
// function runs there.
class SearchSession : public QObject
{
    Q_OBJECT
public:
    // How long shutdown() and the destructor wait for a running search to
    // end after aborting it.
    static constexpr int defaultShutdownMs = 10000;

    explicit SearchSession(QObject *parent = nullptr);
    // Shuts a running search down (abort, bounded wait) before teardown.
    ~SearchSession() override;

    // What the loaders may hold ahead of the reader by default: the found
    // files on their way to the spool.
    static constexpr qint64 defaultResultBound = qint64(64) << 20;

    // For the searches started from now on: at most bytes of result text
    // (as ResultBudget counts it; 0: no bound) held ahead of the reader, and
    // whether the lines the spool holds count until takeResults/takeMatches
    // takes them (untilTaken: a reader that takes as the search runs, so the
    // whole search is bounded) or only until the spool has them (a reader
    // that takes most lines after the end). A reader that asks for
    // untilTaken must take while the search runs, or the loaders wait.
    void setResultBound(qint64 bytes, bool untilTaken);

    // Starts a search or line count; false (and nothing started) while one
    // is still running.
    bool start(const SearchRequest &request);
    // True from start() until finished()/lineCountFinished() was emitted.
    bool isRunning() const;
    // Asks the running search to stop; its end arrives as finished(true) or
    // lineCountFinished(true). Harmless when nothing runs.
    void abort();
    // Aborts a running search and waits at most timeoutMs for it to end,
    // then takes the spool and its thread down; no end signal is emitted for
    // that search. True when the search had ended (or nothing ran) within
    // the bound. A search that did not end is left to end on its own: its
    // threads are never destroyed while they run, and they and the spool are
    // freed once it ends (the thread object on this thread's event loop).
    bool shutdown(int timeoutMs = defaultShutdownMs);

    // Moves the oldest result lines (at most max when max >= 1, else all)
    // to the end of out; returns their number.
    int takeResults(QVector<QString> *out, int max = 0);
    // Moves the files found and not yet begun by takeResults to the end of
    // out as values (SignalSpool::takeMatches), for a search started with
    // keepMatches; returns their number.
    int takeMatches(QVector<FileMatches> *out);
    SearchProgress progress() const;
    QHash<int, int> threadCounts() const;
    QVector<QString> errors() const;   // the read-error entries so far
    QVector<QString> warnings() const; // the skipped entries so far

signals:
    // Front end's thread, queued from the spool's.
    void finished(bool aborted);
    void lineCountAt(const QString &filename, int count);
    void lineCountFinished(bool aborted);
    // The search handed to the current spool (only the session emits it).
    void scanQueued(QStringList paths, QString mask, QString keyword1, QString keyword2, QString keyword3,
                    int window, int flags, bool namesOnly, bool subfolders, bool lineCount, QPrivateSignal);

private:
    void spoolEnded(unsigned searchId, bool aborted, bool lineCount);
    void passLineCounts(unsigned id);
    void takeDown();

    SignalSpool *spool = nullptr;
    QThread *spoolThread = nullptr;
    // How the spool's search ended, shared with the spool thread (see the
    // source); one per spool.
    struct EndState;
    std::shared_ptr<EndState> endState;
    // Counts the searches started; an end or a line count queued by an
    // earlier, shut down search carries an older number and is dropped.
    unsigned searchId = 0;
    bool running = false;
    qint64 boundBytes = defaultResultBound;
    bool boundUntilTaken = false;
};

#endif
