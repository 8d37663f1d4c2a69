// The one search driver: a spool and its thread per search, the portions
// and progress handed to the front end, abort and bounded shutdown.
#include "searchsession.h"

#include <QThread>

#include "engine/signalspool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// Set by the spool thread as the search's end is signalled, so shutdown()
// can wait for it without running an event loop (nothing of the front end
// runs meanwhile). A search given up by shutdown() is marked abandoned: its
// end then stops the spool thread, which takes the spool with it.
struct SearchSession::EndState
{
    std::mutex mutex;
    std::condition_variable changed; // notified under mutex when ended is set
    bool ended = false;              // guarded by mutex
    bool abandoned = false;          // guarded by mutex
    QThread *thread = nullptr;       // the spool thread; set before the search starts
};

SearchSession::SearchSession(QObject *parent)
    : QObject(parent)
{
}

SearchSession::~SearchSession()
{
    shutdown(defaultShutdownMs);
}

void SearchSession::setResultBound(qint64 bytes, bool untilTaken)
{
    Q_ASSERT(QThread::currentThread() == thread());
    boundBytes = bytes;
    boundUntilTaken = untilTaken;
}

bool SearchSession::start(const SearchRequest &request)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (running)
        return false;
    // The previous search has ended; its spool is no longer read.
    takeDown();

    const unsigned id = ++searchId;
    running = true;
    spool = new SignalSpool;
    spool->setScanSettings(request.settings);
    spool->setKeepMatches(request.keepMatches);
    spool->setResultBound(boundBytes, boundUntilTaken);
    endState = std::make_shared<EndState>();
    // Spool thread, as the end is signalled.
    auto ended = [state = endState](bool) {
        std::lock_guard<std::mutex> locker(state->mutex);
        state->ended = true;
        state->changed.notify_all();
        if (state->abandoned)
            state->thread->quit();
    };
    connect(spool, &SignalSpool::finished, ended);
    connect(spool, &SignalSpool::lcntFinished, ended);
    connect(spool, &SignalSpool::finished, this,
            [this, id](bool aborted) { spoolEnded(id, aborted, false); });
    connect(spool, &SignalSpool::lcntFinished, this,
            [this, id](bool aborted) { spoolEnded(id, aborted, true); });
    // One queued call for the counts that arrived meanwhile, not one per
    // file: a count takes less time than its queued call.
    connect(spool, &SignalSpool::lineCountsWaiting, this, [this, id] { passLineCounts(id); });

    spoolThread = new QThread;
    endState->thread = spoolThread;
    spool->moveToThread(spoolThread);
    spoolThread->start(QThread::InheritPriority);
    // The one place a search is started: queued to the spool's thread, the
    // connection checking the signature.
    connect(this, &SearchSession::scanQueued, spool, &SignalSpool::scan, Qt::QueuedConnection);
    emit scanQueued(request.paths, request.mask, request.keyword1, request.keyword2, request.keyword3,
                    request.window, request.flags, request.namesOnly, request.subfolders, request.lineCount,
                    QPrivateSignal());
    return true;
}

// Front end's thread, queued from the spool's end signals.
void SearchSession::spoolEnded(unsigned id, bool aborted, bool lineCount)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (id != searchId || !running)
        return;
    // Every count is signalled before the end.
    if (lineCount)
        passLineCounts(id);
    running = false;
    if (lineCount)
        emit lineCountFinished(aborted);
    else
        emit finished(aborted);
}

// Front end's thread: the counts the spool holds, signalled in their order.
void SearchSession::passLineCounts(unsigned id)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (id != searchId || !running)
        return;
    QVector<QPair<QString, int>> counts;
    spool->takeLineCounts(&counts);
    for (const auto &count : qAsConst(counts)) {
        // A receiver may have stopped the search meanwhile.
        if (id != searchId || !running)
            return;
        emit lineCountAt(count.first, count.second);
    }
}

bool SearchSession::isRunning() const
{
    Q_ASSERT(QThread::currentThread() == thread());
    return running;
}

void SearchSession::abort()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (running)
        spool->abortSearch();
}

bool SearchSession::shutdown(int timeoutMs)
{
    Q_ASSERT(QThread::currentThread() == thread());
    Q_ASSERT(timeoutMs >= 0);
    if (!spool)
        return true;
    if (running) {
        running = false; // its end, queued to this thread, is dropped
        spool->abortSearch();
        std::unique_lock<std::mutex> locker(endState->mutex);
        if (!endState->changed.wait_for(locker, std::chrono::milliseconds(timeoutMs),
                                        [this] { return endState->ended; })) {
            // Deleting the spool now would wait for its engine without a
            // bound, and a thread must not be destroyed while it runs. The
            // thread can finish only once the end sees the mark, so these
            // connections are in place before it does.
            disconnect(spool, nullptr, this, nullptr);
            disconnect(this, nullptr, spool, nullptr);
            connect(spoolThread, &QThread::finished, spool, &QObject::deleteLater);
            connect(spoolThread, &QThread::finished, spoolThread, &QObject::deleteLater);
            endState->abandoned = true;
            locker.unlock();
            spool = nullptr;
            spoolThread = nullptr;
            endState.reset();
            return false;
        }
    }
    takeDown();
    return true;
}

// The spool's search has ended (or never started): its thread only runs
// the spool's last clean-up, so the wait is short.
void SearchSession::takeDown()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (spoolThread) {
        spoolThread->exit(0);
        spoolThread->wait();
    }
    delete spool;
    spool = nullptr;
    delete spoolThread;
    spoolThread = nullptr;
    endState.reset();
}

int SearchSession::takeResults(QVector<QString> *out, int max)
{
    Q_ASSERT(QThread::currentThread() == thread());
    Q_ASSERT(out);
    return spool ? spool->takeResults(out, max) : 0;
}

int SearchSession::takeMatches(QVector<FileMatches> *out)
{
    Q_ASSERT(QThread::currentThread() == thread());
    Q_ASSERT(out);
    return spool ? spool->takeMatches(out) : 0;
}

SearchProgress SearchSession::progress() const
{
    Q_ASSERT(QThread::currentThread() == thread());
    SearchProgress p;
    if (!spool)
        return p;
    p.dirQueue = spool->dirQueueCount();
    p.fileQueue = spool->fileQueueCount();
    p.spooled = spool->resultCount();
    p.filesScanned = spool->filesScanned();
    p.hitFiles = spool->hitFiles();
    p.hitLines = spool->hitLines();
    p.currentFile = spool->currentFile();
    return p;
}

QHash<int, int> SearchSession::threadCounts() const
{
    Q_ASSERT(QThread::currentThread() == thread());
    return spool ? spool->threadCounts() : QHash<int, int>();
}

QVector<QString> SearchSession::errors() const
{
    Q_ASSERT(QThread::currentThread() == thread());
    QVector<QString> out;
    if (spool)
        spool->copyErrors(&out);
    return out;
}

QVector<QString> SearchSession::warnings() const
{
    Q_ASSERT(QThread::currentThread() == thread());
    QVector<QString> out;
    if (spool)
        spool->copyWarnings(&out);
    return out;
}
