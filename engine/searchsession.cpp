#include "searchsession.h"

#include <QMetaObject>
#include <QThread>

#include "engine/signalspool.h"

SearchSession::SearchSession(QObject *parent) : QObject(parent) {}

SearchSession::~SearchSession()
{
    shutdown(defaultShutdownMs);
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
    spool = new SignalSpool(this);
    spool->setScanSettings(request.settings);
    ended = std::make_shared<QSemaphore>();
    // Spool thread, as the end is signalled: shutdown() waits on this
    // without an event loop, so nothing of the front end runs meanwhile.
    auto release = [sem = ended](bool) { sem->release(); };
    connect(spool, &SignalSpool::finished, release);
    connect(spool, &SignalSpool::lcntFinished, release);
    connect(spool, &SignalSpool::finished, this,
            [this, id](bool aborted) { spoolEnded(id, aborted, false); });
    connect(spool, &SignalSpool::lcntFinished, this,
            [this, id](bool aborted) { spoolEnded(id, aborted, true); });
    connect(spool, &SignalSpool::linecntAt, this, [this, id](const QString &filename, int count) {
        if (id == searchId && running)
            emit lineCountAt(filename, count);
    });

    spoolThread = new QThread;
    spool->moveToThread(spoolThread);
    spoolThread->start(QThread::InheritPriority);
    // The one place a search is started: queued to the spool's thread.
    SignalSpool *target = spool;
    QMetaObject::invokeMethod(
        spool,
        [target, request] {
            target->scan(request.paths, request.mask, request.keyword1, request.keyword2,
                         request.keyword3, request.window, request.flags, request.namesOnly,
                         request.subfolders, request.lineCount);
        },
        Qt::QueuedConnection);
    return true;
}

// Front end's thread, queued from the spool's end signals.
void SearchSession::spoolEnded(unsigned id, bool aborted, bool lineCount)
{
    if (id != searchId || !running)
        return;
    running = false;
    if (lineCount)
        emit lineCountFinished(aborted);
    else
        emit finished(aborted);
}

bool SearchSession::isRunning() const
{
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
    bool endedInTime = true;
    if (running) {
        spool->abortSearch();
        endedInTime = ended->tryAcquire(1, timeoutMs);
        // Its end, queued to this thread, is dropped.
        running = false;
    }
    if (endedInTime) {
        takeDown();
        return true;
    }
    // Deleting the spool would wait for its engine without a bound, and a
    // thread must not be destroyed while it runs: both are left to end on
    // their own, disconnected from this session.
    qWarning("The search did not end within %d ms of its abort; its threads are left running.",
             timeoutMs);
    disconnect(spool, nullptr, this, nullptr);
    spool = nullptr;
    spoolThread = nullptr;
    ended.reset();
    return false;
}

// The spool's search has ended (or never started): its thread only runs
// the spool's last clean-up, so the wait is short.
void SearchSession::takeDown()
{
    if (spoolThread) {
        spoolThread->exit(0);
        spoolThread->wait();
    }
    delete spool;
    spool = nullptr;
    delete spoolThread;
    spoolThread = nullptr;
    ended.reset();
}

int SearchSession::takeResults(QVector<QString> *out, int max)
{
    Q_ASSERT(QThread::currentThread() == thread());
    Q_ASSERT(out);
    return spool ? spool->takeResults(out, max) : 0;
}

SearchProgress SearchSession::progress() const
{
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
    return spool ? spool->threadCounts() : QHash<int, int>();
}

QVector<QString> SearchSession::errors() const
{
    QVector<QString> out;
    if (spool)
        spool->copyErrors(&out);
    return out;
}

QVector<QString> SearchSession::warnings() const
{
    QVector<QString> out;
    if (spool)
        spool->copyWarnings(&out);
    return out;
}
