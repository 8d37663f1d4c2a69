// The spool between the engine and a front end: the engine's signals
// buffered on the spool's thread, read through locked accessors.
#include "signalspool.h"

#include <QThread>

#include "engine/resultline.h"
#include "engine/textgrepcore.h"
#include "platform/threadhandover.h"

SignalSpool::SignalSpool()
    : QObject(nullptr)
{
    qRegisterMetaType<FileMatches *>("FileMatches*");
}

// Called after the spool thread has stopped, or on the spool thread.
SignalSpool::~SignalSpool()
{
    stopEngine();
}

// The engine is taken out under engineMutex and deleted outside it: its
// destructor takes abortMutex, waits for its pool and takes endMutex, none
// of which may nest in engineMutex. engineMutex is passed once more after
// the delete, so whoever locks it next sees the engine gone.
void SignalSpool::stopEngine()
{
    QThread *thread;
    {
        std::lock_guard<std::mutex> locker(engineMutex);
        thread = engineThread;
        engineThread = nullptr;
    }
    if (thread) {
        thread->exit(0);
        thread->wait();
        delete thread;
    }
    TextGrepCore *stopped;
    {
        std::lock_guard<std::mutex> locker(engineMutex);
        stopped = engine;
        if (engine)
            filesScanned_ = engine->scannedFileCount();
        engine = nullptr;
    }
    delete stopped; // stops and waits for a search that still runs
    std::lock_guard<std::mutex> locker(engineMutex);
}

void SignalSpool::setScanSettings(const ScanSettings &settings)
{
    this->settings = settings;
}

void SignalSpool::setResultBound(qint64 bytes, bool untilTaken)
{
    budget.setLimit(bytes);
    boundUntilTaken = untilTaken;
}

// Spool thread: the buffers of the search before, emptied.
void SignalSpool::resetBuffers()
{
    {
        std::lock_guard<std::mutex> locker(engineMutex);
        filesScanned_ = 0;
    }
    {
        std::lock_guard<std::mutex> locker(fileCountMutex);
        fileQueueCount_ = 0;
    }
    {
        std::lock_guard<std::mutex> locker(dirCountMutex);
        dirQueueCount_ = 0;
    }
    {
        std::lock_guard<std::mutex> locker(resultMutex);
        hitFiles_ = 0;
        hitLines_ = 0;
        found.clear();
        foundHead = 0;
        headLinesTaken = 0;
        lines.clear();
        linesHead = 0;
        pendingLines = 0;
    }
    {
        std::lock_guard<std::mutex> locker(currentFileMutex);
        currentFile_.clear();
    }
    {
        std::lock_guard<std::mutex> locker(errorMutex);
        errors.clear();
    }
    {
        std::lock_guard<std::mutex> locker(warningMutex);
        warnings.clear();
    }
    std::lock_guard<std::mutex> locker(threadCountMutex);
    threadCounts_.clear();
}

// Spool thread: a new engine on a thread of its own, its signals queued to
// this thread.
TextGrepCore *SignalSpool::startEngine()
{
    budget.reset();
    TextGrepCore *core = new TextGrepCore(settings, &budget);
    connect(core, &TextGrepCore::lcntFinished, this, &SignalSpool::lcntFinished);
    connect(core, &TextGrepCore::ThreadCount, this, &SignalSpool::slotThreadCount);
    connect(core, &TextGrepCore::linecntAt, this, &SignalSpool::onLinecntAt);
    connect(core, &TextGrepCore::finished, this, &SignalSpool::onfinished);
    connect(core, &TextGrepCore::progressFileReport, this, &SignalSpool::progressFileReport);
    connect(core, &TextGrepCore::foundFile, this, &SignalSpool::onFoundFile);
    connect(core, &TextGrepCore::progressFileSemaphoreCount, this, &SignalSpool::onFileSemaphoreCount);
    connect(core, &TextGrepCore::progressDirSemaphoreCount, this, &SignalSpool::onDirSemaphoreCount);
    // Scanned files are counted by the engine itself (scannedFileCount):
    // a queued call per file would make every loader wait on Qt's event queue.
    connect(core, &TextGrepCore::ErrorMsg, this, &SignalSpool::onErrorMsg);
    connect(core, &TextGrepCore::WarningMsg, this, &SignalSpool::onWarningMsg);
    QThread *thread = new QThread;
    {
        std::lock_guard<std::mutex> locker(engineMutex);
        engineThread = thread;
    }
    thread->start(QThread::InheritPriority);
    core->moveToThread(thread);
    // Queued to the engine's thread; the connection checks the signature.
    connect(this, &SignalSpool::engineScanQueued, core, &TextGrepCore::scan, Qt::QueuedConnection);
    connect(this, &SignalSpool::engineAbortQueued, core, &TextGrepCore::abort, Qt::QueuedConnection);
    return core;
}

// Spool thread.
void SignalSpool::scan(QStringList pathlist, QString mask, QString keyword1, QString keyword2,
                       QString keyword3, int plusline, int flg, bool fnameflg, bool subdir, bool linecount)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // A line-count search keeps its engine to the end; a new search
    // replaces it.
    stopEngine();
    resetBuffers();
    // Taken after the buffers are reset, so whoever locks engineMutex next
    // (the destructor on the main thread) sees them reset.
    bool abortedBeforeStart;
    {
        std::lock_guard<std::mutex> locker(engineMutex);
        abortedBeforeStart = abortPending;
        if (abortedBeforeStart) {
            abortPending = false;
            scanStarted = true;
        }
    }
    // Stopped before it began (the user pressed Escape while the spool was
    // still starting): nothing to search, the end is reported at once.
    if (abortedBeforeStart) {
        if (linecount)
            emit lcntFinished(true);
        else
            emit finished(true);
        // As at the end of any search: after the end signal the spool passes
        // engineMutex, which the main thread takes before it deletes the spool.
        stopEngine();
        return;
    }
    TextGrepCore *core = startEngine();
    emit engineScanQueued(pathlist, mask, keyword1, keyword2, keyword3, plusline, flg, fnameflg, subdir,
                          linecount, QPrivateSignal());
    // The engine is published only now, so every abort it receives is queued
    // behind its scan(); one asked for while it was being set up is passed on.
    std::lock_guard<std::mutex> locker(engineMutex);
    engine = core;
    if (!scanStarted && abortPending)
        abortEngine();
    abortPending = false;
    scanStarted = true;
}

// Under engineMutex, engine set.
void SignalSpool::abortEngine()
{
    engine->abort();
    // The engine's scan() clears an abort that arrives before it runs; this
    // queued one reaches the engine after it, on its own thread.
    emit engineAbortQueued(QPrivateSignal());
}

void SignalSpool::slotThreadCount(int threadid, int cnt)
{
    std::lock_guard<std::mutex> locker(threadCountMutex);
    threadCounts_[threadid] = cnt;
}

void SignalSpool::onfinished(bool sw)
{
    Q_ASSERT(QThread::currentThread() == thread());
    emit finished(sw);
    stopEngine();
}

void SignalSpool::progressFileReport(QString filename)
{
    std::lock_guard<std::mutex> locker(currentFileMutex);
    currentFile_ = filename;
}

// Spool thread: a file's matches, handed over by the engine once; kept as
// the value until it is taken as text or as values.
void SignalSpool::onFoundFile(FileMatches *file)
{
    Q_ASSERT(QThread::currentThread() == thread());
    Q_ASSERT(file);
    handOverAcquire(file);
    // Counted before the lines move, from the same lines the loader counted.
    if (!boundUntilTaken)
        budget.release(ResultBudget::fileCost(*file));
    {
        std::lock_guard<std::mutex> locker(resultMutex);
        ++hitFiles_;
        hitLines_ += file->matches.size();
        pendingLines += file->matches.size() + 1;
        if (keepMatches) {
            found.append(std::move(*file));
        } else {
            // Moved into one flat buffer here, on this mostly idle thread,
            // so the front end's takes only move lines.
            lines.append(ResultLine::fileLine(file->fileLine));
            for (LineMatch &match : file->matches)
                lines.append(match.takeResultLine());
        }
    }
    delete file;
}

void SignalSpool::onFileSemaphoreCount(int cnt)
{
    std::lock_guard<std::mutex> locker(fileCountMutex);
    fileQueueCount_ = cnt;
}

void SignalSpool::onDirSemaphoreCount(int cnt)
{
    std::lock_guard<std::mutex> locker(dirCountMutex);
    dirQueueCount_ = cnt;
}

void SignalSpool::onErrorMsg(QString errmsg)
{
    std::lock_guard<std::mutex> locker(errorMutex);
    errors.append(errmsg);
}

void SignalSpool::onWarningMsg(QString errmsg)
{
    std::lock_guard<std::mutex> locker(warningMutex);
    warnings.append(errmsg);
}

// Main thread.
void SignalSpool::abortSearch()
{
    std::lock_guard<std::mutex> locker(engineMutex);
    if (engine) {
        abortEngine();
    } else if (!scanStarted) {
        abortPending = true;
    }
}

int SignalSpool::dirQueueCount()
{
    std::lock_guard<std::mutex> locker(dirCountMutex);
    return dirQueueCount_;
}

int SignalSpool::fileQueueCount()
{
    std::lock_guard<std::mutex> locker(fileCountMutex);
    return fileQueueCount_;
}

int SignalSpool::resultCount()
{
    std::lock_guard<std::mutex> locker(resultMutex);
    return pendingLines;
}

int SignalSpool::takeResults(QVector<QString> *out, int max)
{
    std::lock_guard<std::mutex> locker(resultMutex);
    int n = pendingLines;
    if (max >= 1)
        n = qMin(n, max);
    const int first = out->size();
    if (keepMatches) {
        takeFoundLines(out, n);
    } else {
        for (int i = 0; i < n; ++i)
            out->append(std::move(lines[linesHead + i]));
        linesHead += n;
    }
    pendingLines -= n;
    dropTaken();
    if (boundUntilTaken) {
        qint64 cost = 0;
        for (int i = first; i < out->size(); ++i)
            cost += ResultBudget::lineCost(out->at(i).size());
        budget.release(cost);
    }
    return n;
}

// Under resultMutex: the next n lines of the files kept as values.
void SignalSpool::takeFoundLines(QVector<QString> *out, int n)
{
    for (int left = n; left > 0;) {
        FileMatches &file = found[foundHead];
        const int fileLines = file.matches.size() + 1;
        for (; headLinesTaken < fileLines && left > 0; ++headLinesTaken, --left)
            out->append(headLinesTaken == 0 ? ResultLine::fileLine(file.fileLine)
                                            : file.matches[headLinesTaken - 1].takeResultLine());
        if (headLinesTaken == fileLines) {
            file = FileMatches();
            ++foundHead;
            headLinesTaken = 0;
        }
    }
}

int SignalSpool::takeMatches(QVector<FileMatches> *out)
{
    std::lock_guard<std::mutex> locker(resultMutex);
    const int first = foundHead + (headLinesTaken > 0 ? 1 : 0);
    qint64 cost = 0;
    for (int k = first; k < found.size(); ++k) {
        pendingLines -= found.at(k).matches.size() + 1;
        if (boundUntilTaken)
            cost += ResultBudget::fileCost(found.at(k));
        out->append(std::move(found[k]));
    }
    if (cost > 0)
        budget.release(cost);
    const int n = found.size() - first;
    found.resize(first);
    dropTaken();
    return n;
}

// Under resultMutex. Taken entries leave empty slots at the front; they
// are dropped once they are the larger part, so a long search does not
// shift the buffer per take.
template <class Buffer>
static void dropFront(Buffer &buffer, int &head)
{
    if (head == buffer.size()) {
        buffer.clear();
        head = 0;
    } else if (head > 1024 && head * 2 > buffer.size()) {
        buffer.remove(0, head);
        head = 0;
    }
}

void SignalSpool::dropTaken()
{
    dropFront(found, foundHead);
    dropFront(lines, linesHead);
}

// Spool thread.
void SignalSpool::onLinecntAt(QString filename, int linecnt)
{
    bool first;
    {
        std::lock_guard<std::mutex> locker(lineCountMutex);
        first = lineCounts.isEmpty();
        lineCounts.append(qMakePair(filename, linecnt));
    }
    if (first)
        emit lineCountsWaiting();
}

int SignalSpool::takeLineCounts(QVector<QPair<QString, int>> *out)
{
    std::lock_guard<std::mutex> locker(lineCountMutex);
    const int n = lineCounts.size();
    *out += lineCounts;
    lineCounts.clear();
    return n;
}

int SignalSpool::copyErrors(QVector<QString> *out)
{
    std::lock_guard<std::mutex> locker(errorMutex);
    *out += errors;
    return errors.size();
}

int SignalSpool::copyWarnings(QVector<QString> *out)
{
    std::lock_guard<std::mutex> locker(warningMutex);
    *out += warnings;
    return warnings.size();
}

QString SignalSpool::currentFile()
{
    std::lock_guard<std::mutex> locker(currentFileMutex);
    return currentFile_;
}

int SignalSpool::filesScanned()
{
    std::lock_guard<std::mutex> locker(engineMutex);
    return engine ? engine->scannedFileCount() : filesScanned_;
}

int SignalSpool::hitFiles()
{
    std::lock_guard<std::mutex> locker(resultMutex);
    return hitFiles_;
}

int SignalSpool::hitLines()
{
    std::lock_guard<std::mutex> locker(resultMutex);
    return hitLines_;
}

QHash<int, int> SignalSpool::threadCounts()
{
    std::lock_guard<std::mutex> locker(threadCountMutex);
    return threadCounts_;
}
