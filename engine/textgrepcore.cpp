// The engine's entry points and the coordination of one search on its pool:
// the start, the walker's watch over the queues, the hand-over of the pool
// from the walkers to the loaders, the wind-down and the end. The work
// itself is done by FolderWalk (listing), OneFileScan (one file) and the
// queues and outbox they share.
#include "textgrepcore.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>

#include "engine/filematches.h"
#include "engine/fileprobe.h"
#include "engine/folderwalk.h"
#include "engine/keywordprefilter.h"
#include "engine/onefilescan.h"
#include "engine/progressthrottle.h"
#include "engine/resultbudget.h"
#include "engine/searchplan.h"
#include "engine/threadpooltask.h"
#include "platform/cpuaffinity.h"
#include "platform/fileopen.h"
#include "platform/threadcalls.h"
#include "platform/threadhandover.h"

Q_LOGGING_CATEGORY(lcEngine, "morfind.engine")

int TextGrepCore::poolSize()
{
    return qMax(leastPool, CpuAffinity::usableProcessors() + 1);
}

TextGrepCore::TextGrepCore(const ScanSettings &settings, ResultBudget *budget)
    : QObject(nullptr)
    , settings(settings)
    , budget(budget)
    , pool(new QThreadPool(this))
    , maxThreads(poolSize())
    , walkerSeats(qMax(1, maxThreads / 8))
{
    qRegisterMetaType<FileMatches *>("FileMatches*");
    pool->setMaxThreadCount(maxThreads);
}

TextGrepCore::~TextGrepCore()
{
    abort();
    pool->waitForDone(-1);
    std::lock_guard<std::mutex> locker(endMutex);
}

// Pool thread, the last step of every worker run; also the engine thread
// after it built the finders and before it deletes them.
void TextGrepCore::workerEnded()
{
    std::lock_guard<std::mutex> locker(endMutex);
}

// Any thread.
void TextGrepCore::abort()
{
    std::lock_guard<std::mutex> locker(abortMutex);
    if (aborted.load(std::memory_order_relaxed))
        return;
    aborted.store(true, std::memory_order_release);
    folders.drain();
    files.drain();
    // A loader waiting for room for its results ends its file at once.
    if (budget)
        budget->wakeAll();
}

// Engine thread: the state of the search before, with no worker running.
void TextGrepCore::reset()
{
    abort();
    pool->waitForDone(-1);
    // The workers' hand-over of the finders they built (see workerEnded).
    workerEnded();
    {
        std::lock_guard<std::mutex> locker(abortMutex);
        aborted.store(false, std::memory_order_release);
    }
    walkersDone.store(false, std::memory_order_release);
    loadersDone.store(false, std::memory_order_release);
    walkersRunning.store(0, std::memory_order_release);
    folders.clear();
    files.clear();
    outbox.clear();
    board.clear();
    scannedFiles.storeRelease(0);
}

// Engine thread.
void TextGrepCore::scan(QStringList pathlist, QString mask, QString keyword1, QString keyword2,
                        QString keyword3, int plusline, int flg, bool fnameflg, bool subdir, bool linecount)
{
    reset();
    plan.reset(new SearchPlan(pathlist, mask, keyword1, keyword2, keyword3, plusline, flg, fnameflg, subdir,
                              linecount, settings));
    // A keyword outside ASCII points to Japanese text: the byte forms of
    // every encoding are learnt below, on this otherwise idle thread as the
    // search starts, so that most loaders find them learnt (a loader that
    // meets one first learns it itself, once for all).
    // Taken before any task starts: after that this thread reads the plan
    // no more.
    const KeywordPrefilter *prepared
        = plan->prefilter && plan->keywordOutsideAscii() ? plan->prefilter.get() : nullptr;
    startTasks();
    if (prepared) {
        prepared->prepareAll();
        // The hand-over to whoever deletes the finders (the destructor or
        // the next scan, both after waitForDone).
        workerEnded();
    }
}

// Engine thread: the walker, which starts the workers.
void TextGrepCore::startTasks()
{
    walkTask = new ThreadPoolTask(pool, false);
    workTask = new ThreadPoolTask(pool, true, &loadersDone);
    connect(walkTask, &ThreadPoolTask::start, this, &TextGrepCore::doWalkDirs, Qt::DirectConnection);
    connect(workTask, &ThreadPoolTask::start, this, &TextGrepCore::doWork, Qt::DirectConnection);
    pool->start(walkTask);
}

void TextGrepCore::error(const QString &message)
{
    emit ErrorMsg(message);
}

void TextGrepCore::warning(const QString &message)
{
    emit WarningMsg(message);
}

void TextGrepCore::currentEntry(const QString &path)
{
    board.entry(path);
}

void TextGrepCore::workerCount(int threadId, int count)
{
    board.count(threadId, count);
}

// Walker thread: the progress the workers wrote since the last time.
void TextGrepCore::publishProgress()
{
    const ProgressBoard::Changes changes = board.take();
    if (!changes.entry.isEmpty())
        emit progressFileReport(changes.entry);
    if (changes.dirQueue >= 0)
        emit progressDirSemaphoreCount(changes.dirQueue);
    if (changes.fileQueue >= 0)
        emit progressFileSemaphoreCount(changes.fileQueue);
    for (auto count = changes.counts.cbegin(); count != changes.counts.cend(); ++count)
        emit ThreadCount(count.key(), count.value());
}

// Walker thread: signals the results the loaders posted, in their order.
void TextGrepCore::sendPosted()
{
    const QVector<ScanOutcome> taken = outbox.takeAll();
    for (const ScanOutcome &out : taken) {
        switch (out.kind) {
        case ScanOutcome::Found:
            // The matches change owner with the queued call.
            handOverRelease(out.file);
            emit foundFile(out.file);
            break;
        case ScanOutcome::Error:
            emit ErrorMsg(out.text);
            break;
        case ScanOutcome::Skipped:
            emit WarningMsg(out.text);
            break;
        case ScanOutcome::LineCount:
            emit linecntAt(out.text, out.lines);
            break;
        case ScanOutcome::Nothing:
            break;
        }
    }
}

// Any worker: the final queue lengths, which the throttle may have held back.
void TextGrepCore::reportQueues()
{
    board.queues(folders.size(), files.size());
}

// Walker thread: waits until every other pool thread has ended, polling
// every 0.1 ms, for at most budgetMs.
void TextGrepCore::waitForOthers(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    while (pool->activeThreadCount() > 1 && clock.elapsed() < budgetMs)
        sleepUs(100);
}

// Walker (pool thread): starts the workers, queues the start entries, then
// watches the queues until the search is complete, lets the workers go on
// to load after the walk, winds the pool down and reports the end.
void TextGrepCore::doWalkDirs()
{
    // Started from here, so the pool counts them from the walker's first
    // look on: a search whose workers had not started yet looked done.
    pool->start(workTask);
    FolderWalk(*plan, folders, files, aborted, *this).queueStart();
    bool walkEnded = false;
    ProgressThrottle progress;
    // The end of the walk and of the loading is seen at the next look: the
    // looks come every 0.1 ms at first and every 1 ms from 1.5 ms on, so a
    // small search is not kept waiting, and a long one costs a few hundred
    // cheap wake-ups per second.
    int lookUs = 100;
    while (watchQueues(&walkEnded, &lookUs, &progress)) {
    }
    windDown();
    // Every loader has ended: what they found last goes out before the end.
    sendPosted();
    publishProgress();
    const bool wasAborted = isAborted();
    if (plan->linecount)
        emit lcntFinished(wasAborted);
    else
        emit finished(wasAborted);
    workerEnded();
}

// Walker thread: one look at the queues; false once the search is complete
// or aborted. Only the walker samples the queues, so they are read one
// after the other, each under its own lock: the folder queue's permits,
// entries and busy walkers together, as the walkers change them together.
// The loading is complete when the walk is and no file is queued: the
// wind-down lets the loaders end the files in hand.
bool TextGrepCore::watchQueues(bool *walkEnded, int *lookUs, ProgressThrottle *progress)
{
    sleepUs(*lookUs);
    *lookUs = qMin(1000, *lookUs * 2);
    sendPosted();
    if (progress->due())
        publishProgress();
    if (isAborted())
        return false;
    if (!*walkEnded) {
        const FolderQueue::State walk = folders.state();
        if (walk.permits != 0 || walk.queued != 0 || walk.busy != 0)
            return true;
        *lookUs = 100;
        if (followLinks())
            return true;
        endWalk();
        *walkEnded = true;
    }
    return files.size() > 0 && pool->activeThreadCount() > 1;
}

// Walker thread, after a round of the walk: reports the links the round
// met that are not followed and queues the others; true when it queued any.
bool TextGrepCore::followLinks()
{
    const LinkRule::Round round = folders.linkRule().nextRound();
    for (const QString &link : round.notFollowed)
        emit WarningMsg(QStringLiteral("Warning link to a folder already searched:") + link);
    for (const QString &link : round.follow)
        folders.queue(link, nullptr);
    return !round.follow.isEmpty();
}

// Walker thread: the walk is over. The workers waiting for a folder wake
// and load from here on; no worker takes a folder any more.
void TextGrepCore::endWalk()
{
    qCDebug(lcEngine) << "doWalkDirs walk ended"
                      << "fcnt=" << files.size() << "thcnt=" << pool->activeThreadCount();
    walkersDone.store(true, std::memory_order_release);
    folders.wake(walkerSeats);
}

// Walker thread: wakes every worker still waiting on a queue; each finds its
// queue empty or the search aborted and ends. Loaders still scanning a file
// finish it, and one waiting for room for its results gets it as the
// results posted meanwhile go out. A walker waits on one semaphore, a loader
// on the file queue. No worker starts from here on, and a round is short: a
// worker that the spreading started after a round's release waits for the
// next.
void TextGrepCore::windDown()
{
    walkersDone.store(true, std::memory_order_release);
    loadersDone.store(true, std::memory_order_release);
    for (int others = pool->activeThreadCount() - 1; others > 0; others = pool->activeThreadCount() - 1) {
        folders.wake(others);
        files.wakeWaiting();
        sendPosted();
        waitForOthers(1);
    }
}

// Worker (pool thread, one run per thread): lists folders while it holds one
// of the walker seats and the walk runs, then loads.
void TextGrepCore::doWork()
{
    FolderWalk walk(*plan, folders, files, aborted, *this);
    if (takeWalkerSeat()) {
        walkFolders(walk);
        walkersRunning.fetch_sub(1, std::memory_order_acq_rel);
    }
    loadFiles(walk);
    reportQueues();
    if (!walk.lastEntry().isEmpty())
        board.entry(walk.lastEntry());
    workerEnded();
}

// Worker: true when it is to list folders, one of walkerSeats.
bool TextGrepCore::takeWalkerSeat()
{
    if (walkersDone.load(std::memory_order_acquire))
        return false;
    if (walkersRunning.fetch_add(1, std::memory_order_acq_rel) < walkerSeats)
        return true;
    walkersRunning.fetch_sub(1, std::memory_order_acq_rel);
    return false;
}

// Worker in a walker seat: lists folders from the queue, breadth first, and
// queues their folders and selected files, until the walk is over.
void TextGrepCore::walkFolders(FolderWalk &walk)
{
    ProgressThrottle progress;
    while (!isAborted()) {
        const FolderQueue::Taken taken = folders.take(walkersDone);
        if (taken.queued == 0)
            break;
        const bool report = progress.due();
        if (report)
            board.queues(taken.queued, files.size());
        if (!walk.listTaken(taken, report, progress))
            break;
    }
    if (walk.listedCount() > 0)
        board.count(currentThreadId(), walk.listedCount());
}

// Loader, between its takes while the walk runs: lists a queued folder
// first, as its files and folders are more work for every loader. True when
// it listed one.
bool TextGrepCore::listQueuedFolder(FolderWalk &walk, ProgressThrottle &progress)
{
    if (walkersDone.load(std::memory_order_acquire))
        return false;
    FolderQueue::Taken taken;
    if (!folders.tryTake(&taken))
        return false;
    walk.listTaken(taken, progress.due(), progress);
    return true;
}

// Loader: a found file waits for room among the results held ahead of the
// reader, then goes to the outbox like every other outcome.
void TextGrepCore::post(ScanOutcome outcome)
{
    if (budget && outcome.kind == ScanOutcome::Found && outcome.file)
        budget->reserve(ResultBudget::fileCost(*outcome.file), aborted);
    outbox.post(std::move(outcome));
}

// Loader: takes files from the queue and scans or counts them, until the
// wind-down finds the queue empty or the search is aborted.
void TextGrepCore::loadFiles(FolderWalk &walk)
{
    OneFileScan scanner(
        *plan,
        [this](const QString &path, bool report) {
            scannedFiles.fetchAndAddOrdered(1);
            if (report)
                board.entry(path);
        },
        &aborted);
    int taken = 0;
    const int threadId = currentThreadId();
    ProgressThrottle progress;
    QVector<ScanOutcome> counts;
    while (!isAborted()) {
        if (listQueuedFolder(walk, progress))
            continue;
        FileQueue::Take take = files.take(maxThreads, loadersDone);
        if (take.queued == 0)
            break;
        counts.clear();
        for (int k = 0; k < take.paths.size(); ++k) {
            const QString path = take.paths.at(k);
            // Counting a file is never cut short, so every ticket taken is
            // delivered before its loader ends; a search drops the rest.
            if (!plan->linecount && k > 0 && isAborted())
                break;
            ++taken;
            const bool report = progress.due();
            if (report) {
                board.fileQueue(take.queued - k);
                board.count(threadId, taken);
            }
            if (plan->linecount) {
                counts.append(scanner.scan(path, report));
                continue;
            }
            FileOpen source;
            ScanOutcome failed;
            if (!scanner.open(path, source, &failed)) {
                post(failed);
                continue;
            }
            // A file larger than a window takes long: the files taken with
            // it go back to the front of the queue for the other loaders
            // (two large files of one folder taken together made one loader
            // scan both while the others had ended).
            if (k + 1 < take.paths.size() && source.openedSize() > scanWindow) {
                files.giveBack(take.paths.mid(k + 1));
                take.paths.erase(take.paths.begin() + k + 1, take.paths.end());
            }
            post(scanner.scanOpened(path, source, report));
        }
        if (plan->linecount)
            outbox.deliverCounts(take.ticket, counts);
    }
    if (taken > 0)
        board.count(threadId, taken);
}
