#include "textgrepcore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QVector>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/bytefinder.h"
#include "engine/encodingdetection.h"
#include "engine/encodingfacts.h"
#include "engine/fileprobe.h"
#include "engine/keywordprefilter.h"
#include "engine/lineblockreader.h"
#include "engine/linematcher.h"
#include "engine/progressthrottle.h"
#include "engine/searchreport.h"
#include "engine/searchtypes.h"
#include "engine/textdecoder.h"
#include "engine/threadpooltask.h"
#include "platform/dirlister.h"
#include "platform/fileopen.h"
#include "platform/nativepath.h"
#include "platform/threadcalls.h"
#include "platform/threadhandover.h"

Q_LOGGING_CATEGORY(lcEngine, "morfind.engine")

namespace {

// Takes every available permit, also while other threads acquire.
void drain(QSemaphore &sem)
{
    for (int n = sem.available(); n > 0; n = sem.available())
        if (sem.tryAcquire(n))
            return;
}

// The absolute form of a directory text with a trailing "/", as
// QFileInfo(dir + name).absoluteFilePath() gives it for every plain name.
QString absolutePrefix(const QString &dir)
{
    QString path = QFileInfo(dir + QLatin1Char('x')).absoluteFilePath();
    path.chop(1);
    return path;
}

// A copy of list whose node array Qt Core itself writes. The lists reach the
// workers from other threads through Qt's event queue, whose locking
// ThreadSanitizer cannot see; a copy made inside the uninstrumented library
// leaves no write by those threads for the workers' reads to race with.
QStringList copiedInQt(const QStringList &list)
{
    return list.filter(QString());
}

// Loader thread. Whether decoding a whole block of lines costs less than
// decoding its candidate lines one by one. The Shift-JIS and EUC-JP codecs
// open a converter for every decoding call under one lock of the whole
// process; with every loader decoding, such a call costs about as much as
// decoding 8 KiB, so a small block with several candidate lines is decoded in
// one go. Both ways give the same lines.
bool decodeWholeBlock(TextDecoder::Form form, const char *data, qsizetype size, const ByteFinder &finder)
{
    if (form != TextDecoder::ShiftJis && form != TextDecoder::EucJp)
        return false;
    const qsizetype worthWhole = size / 8192 + 2;
    qsizetype candidates = 0;
    for (qsizetype at = finder.find(data, size, 0); at >= 0;) {
        if (++candidates >= worthWhole)
            return true;
        const void *nl = memchr(data + at, '\n', size_t(size - at));
        if (!nl)
            break;
        at = finder.find(data, size, static_cast<const char *>(nl) - data + 1);
    }
    return false;
}

// Loader thread: reads on into head, from the bytes it holds, until it
// holds upTo bytes or the file ends, whatever size the file reports (files
// under /proc report 0). *atEnd: the whole file was read.
void readOn(QIODevice &file, qint64 reportedSize, int upTo, QByteArray &head, bool *atEnd)
{
    qint64 got = head.size();
    // Room for one byte more than reported: a file of its reported size
    // leaves the buffer short, and only a larger one makes it grow.
    head.resize(int(qBound<qint64>(got + 1, reportedSize + 1, upTo)));
    *atEnd = false;
    for (;;) {
        if (got == head.size()) {
            if (head.size() >= upTo)
                break;
            head.resize(int(qMin<qint64>(upTo, qint64(head.size()) * 2 + 4096)));
        }
        const qint64 n = file.read(head.data() + got, head.size() - got);
        if (n <= 0) {
            *atEnd = true;
            break;
        }
        got += n;
    }
    head.resize(int(got));
}

struct ListedEntry
{
    QString name; // shown form
    DirLister::Kind kind;
    bool isLink;
    quint64 device, inode; // what a link reaches
    int error;             // why a broken entry could not be examined
};

// The read-error text for a listed entry that is not searched although its
// name was selected.
QString unsearchedEntryMessage(const ListedEntry &entry, const QString &path)
{
    if (entry.kind == DirLister::Other)
        return QStringLiteral("Error Not a regular file:") + path;
    if (entry.isLink && entry.error == ENOENT)
        return QStringLiteral("Error Dangling link:") + path;
    return QStringLiteral("Error Open:") + path;
}

} // namespace

TextGrepCore::TextGrepCore(QObject *owner, const ScanSettings &settings)
    : QObject(nullptr)
    , owner(owner)
    , settings(settings)
    , pool(new QThreadPool(this))
{
    this->settings.excusiondir = copiedInQt(settings.excusiondir);
    this->settings.excusionfile = copiedInQt(settings.excusionfile);
    qRegisterMetaType<QStringList *>("QStringList*");
    const int ideal = QThread::idealThreadCount();
    maxThreads = ideal <= 1 ? 4 : ideal + 1;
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
    drain(dirSem);
    drain(fileSem);
}

bool TextGrepCore::isAborted()
{
    return aborted.load(std::memory_order_acquire);
}

// Engine thread.
void TextGrepCore::scan(QStringList pathlist, QString mask, QString keyword1, QString keyword2,
                        QString keyword3, int plusline, int flg, bool fnameflg, bool subdir, bool linecount)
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
    {
        std::lock_guard<std::mutex> locker(dirMutex);
        dirQueue.clear();
        dirAncestors.clear();
        busyWalkers = 0;
        drain(dirSem);
    }
    {
        std::lock_guard<std::mutex> locker(listedMutex);
        listedFolders.clear();
    }
    {
        std::lock_guard<std::mutex> locker(fileMutex);
        fileQueue.clear();
        nextTicket = 0;
        drain(fileSem);
    }
    {
        std::lock_guard<std::mutex> locker(countMutex);
        pendingCounts.clear();
        nextReported = 0;
    }
    scannedFiles.storeRelease(0);

    this->pathlist = copiedInQt(pathlist);
    this->mask = mask;
    QString text = mask;
    maskNegated = text.contains(QLatin1Char('^'));
    if (maskNegated)
        text.remove(QLatin1Char('^'));
    masks = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (text.contains(QLatin1String("*.*"))) {
        QString widened = text;
        widened.replace(QLatin1String("*.*"), QLatin1String("*"));
        masks += widened.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    }
    maskTakesAll = !maskNegated && masks.contains(QStringLiteral("*"));

    ignoreCase = flg & SearchFlag::IgnoreCase;
    wholeWord = flg & SearchFlag::WholeWord;
    useRegexp = flg & SearchFlag::Regexp;
    cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    this->keyword1
        = (wholeWord && useRegexp) ? QStringLiteral("\\b") + keyword1 + QStringLiteral("\\b") : keyword1;
    this->keyword2 = keyword2;
    this->keyword3 = keyword3;
    hasKeyword2 = !keyword2.isEmpty();
    hasKeyword3 = !keyword3.isEmpty();
    this->plusline = plusline;
    this->fnameflg = fnameflg;
    this->subdir = subdir;
    this->linecount = linecount;
    if (linecount) {
        prefilter.reset();
    } else {
        // Lines are matched one by one, so a line without the text that
        // every match contains cannot hold one.
        QString literal = KeywordPrefilter::requiredLiteral(this->keyword1, useRegexp);
        if (literal.isEmpty() && useRegexp)
            literal = KeywordPrefilter::regexpLiteral(this->keyword1);
        prefilter.reset(new KeywordPrefilter(literal, cs));
    }

    // A keyword outside ASCII points to Japanese text: the byte forms of
    // every encoding are learnt below, on this otherwise idle thread while
    // the walk runs, rather than in the first loader that meets each one.
    // Taken before any task starts: after that this thread reads the field
    // no more.
    const KeywordPrefilter *prepared = prefilter
                                               && std::any_of(this->keyword1.cbegin(), this->keyword1.cend(),
                                                              [](QChar c) { return c.unicode() >= 0x80; })
                                           ? prefilter.get()
                                           : nullptr;

    walkTask = new ThreadPoolTask(pool, false);
    subdirTask = new ThreadPoolTask(pool, true, &walkersDone);
    loadTask = new ThreadPoolTask(pool, true, &loadersDone);
    countTask = linecount ? new ThreadPoolTask(pool, false) : nullptr;
    connect(walkTask, &ThreadPoolTask::start, this, &TextGrepCore::doWalkDirs, Qt::DirectConnection);
    connect(subdirTask, &ThreadPoolTask::start, this, &TextGrepCore::doWalkSubDirs, Qt::DirectConnection);
    connect(loadTask, &ThreadPoolTask::start, this, &TextGrepCore::doLoadFile, Qt::DirectConnection);
    if (countTask)
        connect(countTask, &ThreadPoolTask::start, this, &TextGrepCore::doLoadFile, Qt::DirectConnection);
    pool->start(walkTask);
    // The line-count loader that runs alongside the walk needs a thread of
    // its own before the sub-directory walkers spread over the pool.
    if (countTask)
        pool->start(countTask);
    pool->start(subdirTask);
    if (prepared) {
        prepared->prepareAll();
        // The hand-over to whoever deletes the finders (the destructor or
        // the next scan, both after waitForDone).
        workerEnded();
    }
}

bool TextGrepCore::folderExcluded(const QString &name) const
{
    return settings.excusiondir.contains(name, Qt::CaseSensitive);
}

bool TextGrepCore::fileExcluded(const QString &name) const
{
    for (const QString &entry : settings.excusionfile)
        if (!entry.isEmpty() && name.contains(entry, Qt::CaseSensitive))
            return true;
    return false;
}

bool TextGrepCore::maskPasses(const QString &name, const QList<QRegExp> &rx) const
{
    if (rx.isEmpty())
        return false;
    if (maskTakesAll)
        return true;
    bool any = false;
    for (const QRegExp &pattern : rx) {
        if (pattern.exactMatch(name)) {
            any = true;
            break;
        }
    }
    return maskNegated ? !any : any;
}

// Pool threads; the append and its permit go together under dirMutex.
void TextGrepCore::queueDir(const QString &dir, const DirAncestor::Ptr &ancestors)
{
    std::lock_guard<std::mutex> locker(dirMutex);
    dirQueue.append(dir);
    dirAncestors.append(ancestors);
    dirSem.release();
}

// Pool threads: remembers a folder as listed; false when this search had
// already listed it (or queued it through a link).
bool TextGrepCore::markListed(quint64 device, quint64 inode)
{
    std::lock_guard<std::mutex> locker(listedMutex);
    const QPair<quint64, quint64> id(device, inode);
    if (listedFolders.contains(id))
        return false;
    listedFolders.insert(id);
    return true;
}

// Walker thread: one search path. A folder is walked; a file named as a
// search path is searched as the user named it, mask or not; anything else
// is reported.
void TextGrepCore::queueSearchPath(const QString &path)
{
    // A typed path may hold control characters; results show them escaped.
    const QString shown = NativePath::normalized(path);
    int error = 0;
    switch (DirLister::kindOf(shown, &error)) {
    case DirLister::Folder:
        queueDir(shown, nullptr);
        return;
    case DirLister::File: {
        QString file = shown;
        while (file.size() > 1 && file.endsWith(QLatin1Char('/')))
            file.chop(1);
        file = QFileInfo(file).absoluteFilePath();
        emit progressFileReport(file);
        queueFile(file);
        return;
    }
    case DirLister::Other:
        emit ErrorMsg(QStringLiteral("Error Not a regular file:") + shown);
        return;
    case DirLister::Broken:
        emit ErrorMsg((error == ENOENT || error == ENOTDIR ? QStringLiteral("Error Path not found:")
                                                           : QStringLiteral("Error Open:"))
                      + shown);
        return;
    }
}

// Loader thread: a file that is not searched or counted is reported, never
// skipped in silence. In the line-count mode the message waits in the file's
// outcome for its turn (deliverCounts).
void TextGrepCore::fileError(const QString &message, CountOutcome *counted)
{
    if (counted)
        counted->error = message;
    else
        post(Outgoing::Error, message);
}

// Loader thread: a file passed over on purpose (a binary file) is reported
// with the skipped entries, not with the files that could not be read.
void TextGrepCore::fileSkipped(const QString &message, CountOutcome *counted)
{
    if (counted) {
        counted->error = message;
        counted->skipped = true;
    } else {
        post(Outgoing::Warning, message);
    }
}

// Loader thread: queues a result for the walker to signal.
void TextGrepCore::post(Outgoing::Kind kind, const QString &text, QStringList *list, int lines)
{
    std::lock_guard<std::mutex> locker(outboxMutex);
    outbox.append({kind, text, list, lines});
}

// Walker thread: signals the results the loaders posted, in their order.
void TextGrepCore::sendPosted()
{
    QVector<Outgoing> taken;
    {
        std::lock_guard<std::mutex> locker(outboxMutex);
        taken.swap(outbox);
    }
    for (Outgoing &out : taken) {
        switch (out.kind) {
        case Outgoing::Hits:
            // The list changes owner with the queued call.
            handOverRelease(out.list);
            emit foundAtList(out.text, out.list);
            break;
        case Outgoing::NameOnly:
            emit foundAtFile(out.text);
            break;
        case Outgoing::Error:
            emit ErrorMsg(out.text);
            break;
        case Outgoing::Warning:
            emit WarningMsg(out.text);
            break;
        case Outgoing::LineCount:
            emit linecntAt(out.text, out.lines);
            break;
        }
    }
}

// Loader thread: the outcomes of the files with the tickets from first on,
// one each; posts every outcome whose turn has come, in ticket order. Under
// countMutex, so the outcomes of two loaders are posted in that order too.
void TextGrepCore::deliverCounts(quint64 first, const QVector<CountOutcome> &outcomes)
{
    std::lock_guard<std::mutex> locker(countMutex);
    if (first != nextReported) {
        for (int k = 0; k < outcomes.size(); ++k)
            pendingCounts.insert(first + quint64(k), outcomes.at(k));
        return;
    }
    const auto postOne = [this](const CountOutcome &outcome) {
        if (outcome.error.isEmpty())
            post(Outgoing::LineCount, outcome.path, nullptr, outcome.lines);
        else
            post(outcome.skipped ? Outgoing::Warning : Outgoing::Error, outcome.error);
        ++nextReported;
    };
    for (const CountOutcome &outcome : qAsConst(outcomes))
        postOne(outcome);
    for (auto next = pendingCounts.find(nextReported); next != pendingCounts.end();
         next = pendingCounts.find(nextReported)) {
        const CountOutcome outcome = std::move(next.value());
        pendingCounts.erase(next);
        postOne(outcome);
    }
}

// Loader thread: opens a queued file.
bool TextGrepCore::openToRead(const QString &path, FileOpen &source, CountOutcome *counted)
{
    // Read through the bare stream: the reads go straight into the file's
    // array, without a copy through a device's buffer or its extra calls.
    switch (source.open(path)) {
    case FileOpen::Opened:
        return true;
    case FileOpen::NotRegular:
        fileError(QStringLiteral("Error Not a regular file:") + path, counted);
        return false;
    case FileOpen::Failed:
        break;
    }
    fileError(QStringLiteral("Error Open:") + path, counted);
    return false;
}

// Pool threads; the append and its permit go together under fileMutex.
void TextGrepCore::queueFile(const QString &path)
{
    std::lock_guard<std::mutex> locker(fileMutex);
    fileQueue.append(path);
    fileSem.release();
}

// Sub-directory walker: the folders and files of one listed directory, each
// kind in one step under its mutex with one release for all its permits. In
// Qt 5.15 every release while permits are left costs a system call, and one
// per file made the walkers queue up on fileMutex.
void TextGrepCore::queueListed(QStringList &dirs, const DirAncestor::Ptr &ancestors, QStringList &files)
{
    if (!files.isEmpty()) {
        std::lock_guard<std::mutex> locker(fileMutex);
        fileQueue.append(files);
        fileSem.release(files.size());
    }
    std::lock_guard<std::mutex> locker(dirMutex);
    if (!dirs.isEmpty()) {
        dirQueue.append(dirs);
        for (int i = 0; i < dirs.size(); ++i)
            dirAncestors.append(ancestors);
        dirSem.release(dirs.size());
    }
    // Still under dirMutex: the walker sees the folders queued and this
    // walker idle in one step.
    --busyWalkers;
    dirs.clear();
    files.clear();
}

// Walker thread: the entries of a file list ("@" + ini file, key "files").
void TextGrepCore::walkFileList(const QList<QRegExp> &maskRx)
{
    QSettings ini(pathlist.constFirst().mid(1), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const QStringList files = ini.value(QStringLiteral("files")).toStringList();
    ProgressThrottle progress;
    QString lastQueued;
    for (int i = 0; i < files.size(); ++i) {
        yieldThread();
        if (i % 100 == 0 && isAborted())
            break;
        // The entry as written decides the exclusions; results show it
        // with control characters escaped.
        const QString &written = files.at(i);
        const QString entry = NativePath::normalized(written);
        if (written.endsWith(QLatin1Char('/'))) {
            if (!subdir)
                continue;
            if (folderExcluded(written))
                emit WarningMsg(QStringLiteral("Warning exclution folder:") + entry);
            else
                queueDir(entry, nullptr);
            continue;
        }
        const QString name = QFileInfo(entry).fileName();
        if (fileExcluded(name)) {
            emit WarningMsg(QStringLiteral("Warning exclution file:") + name);
        } else if (maskPasses(name, maskRx)) {
            if (progress.due())
                emit progressFileReport(entry);
            lastQueued = entry;
            queueFile(entry);
        }
    }
    if (!lastQueued.isEmpty())
        emit progressFileReport(lastQueued);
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

// Walker (pool thread): queues the start entries, then watches the queues
// until the search is complete, hands the pool over to the loaders after the
// walk, winds the pool down and reports the end.
void TextGrepCore::doWalkDirs()
{
    QList<QRegExp> maskRx;
    for (const QString &pattern : masks)
        maskRx.append(QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard));

    if (!pathlist.isEmpty() && pathlist.constFirst().startsWith(QLatin1Char('@'))) {
        walkFileList(maskRx);
    } else {
        for (const QString &path : qAsConst(pathlist)) {
            if (path.isEmpty())
                continue;
            yieldThread();
            if (isAborted())
                break;
            if (folderExcluded(path))
                emit WarningMsg(QStringLiteral("Warning exclution folder:") + NativePath::normalized(path));
            else
                queueSearchPath(path);
        }
    }

    bool loadersStarted = false;
    // The end of the walk and of the loading is seen at the next look: the
    // looks come every 0.1 ms at first and every 1 ms from 1.5 ms on, so a
    // small search is not kept waiting, and a long one costs a few hundred
    // cheap wake-ups per second.
    int lookUs = 100;
    for (;;) {
        sleepUs(lookUs);
        lookUs = qMin(1000, lookUs * 2);
        sendPosted();
        if (isAborted())
            break;
        int permits, dirs, busy, files, active;
        {
            std::lock_guard<std::mutex> status(statusMutex);
            {
                std::lock_guard<std::mutex> locker(dirMutex);
                permits = dirSem.available();
                dirs = dirQueue.size();
                busy = busyWalkers;
            }
            {
                std::lock_guard<std::mutex> locker(fileMutex);
                files = fileQueue.size();
            }
            active = pool->activeThreadCount();
        }
        const bool walked = dirs == 0 && busy == 0;
        if (!loadersStarted && permits == 0 && walked && files >= 1) {
            qCDebug(lcEngine) << "doWalkDirs"
                              << "dsemcnt=" << 0 << "fcnt=" << files << "thcnt=" << active;
            // The idle sub-directory walkers end, then loaders fill the pool.
            // Short rounds: a walker that the spreading task starts after a
            // round's release waits for the permit of the next round. The
            // line-count loader that ran alongside the walk stays; it waits
            // on the file queue, never on the folder queue.
            const int staying = linecount ? 2 : 1;
            // No walker starts from here on: the spreading would go on
            // starting walkers only for them to end.
            walkersDone.store(true, std::memory_order_release);
            for (int others = pool->activeThreadCount() - staying; others > 0;
                 others = pool->activeThreadCount() - staying) {
                dirSem.release(others);
                waitForOthers(1);
            }
            loadersStarted = true;
            pool->start(loadTask);
            lookUs = 100;
        }
        if ((walked && files == 0) || active == 1)
            break;
    }

    // Wake every worker still waiting on a queue; each finds its queue empty
    // or the search aborted and ends. Loaders still scanning a file finish it.
    // Both semaphores get a permit per thread in each round: a walker waits
    // on one, a loader on the other, and a round never waits out its time
    // for a semaphore nobody waits on.
    // No worker starts from here on, and a round is short: a loader that
    // the spreading started after a round's release waits for the next.
    walkersDone.store(true, std::memory_order_release);
    loadersDone.store(true, std::memory_order_release);
    for (int others = pool->activeThreadCount() - 1; others > 0; others = pool->activeThreadCount() - 1) {
        dirSem.release(others);
        fileSem.release(others);
        waitForOthers(1);
    }

    // Every loader has ended: what they found last goes out before the end.
    sendPosted();

    if (!loadersStarted) {
        // Never handed to the pool, so the pool will not delete it.
        delete loadTask;
        loadTask = nullptr;
    }
    const bool wasAborted = isAborted();
    if (linecount)
        emit lcntFinished(wasAborted);
    else
        emit finished(wasAborted);
    workerEnded();
}

// Sub-directory walker (pool thread, one run per thread): lists directories
// from the queue, breadth first, and queues their folders and selected files.
void TextGrepCore::doWalkSubDirs()
{
    QList<QRegExp> maskRx;
    for (const QString &pattern : masks)
        maskRx.append(QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard));
    int listed = 0;
    QVector<ListedEntry> entries;
    const int threadId = currentThreadId();
    ProgressThrottle progress;
    QString lastPath;

    for (;;) {
        if (isAborted())
            break;
        dirSem.acquire();
        QString dir;
        DirAncestor::Ptr above;
        int dirs;
        {
            // Taking the entry and becoming busy are one step, so the walker
            // never sees an empty queue while this directory is pending.
            std::lock_guard<std::mutex> locker(dirMutex);
            dirs = dirQueue.size();
            if (dirs > 0) {
                dir = dirQueue.takeFirst();
                above = dirAncestors.takeFirst();
                ++busyWalkers;
            }
        }
        if (dirs == 0)
            break;
        const bool report = progress.due();
        if (report) {
            emit progressDirSemaphoreCount(dirs);
            int files;
            {
                std::lock_guard<std::mutex> locker(fileMutex);
                files = fileQueue.size();
            }
            emit progressFileSemaphoreCount(files);
        }

        bool stop = false;
        QStringList newDirs, newFiles;
        DirAncestor::Ptr self;
        if (!dir.isEmpty()) {
            yieldThread();
            stop = isAborted();
        }
        if (!dir.isEmpty() && !stop) {
            entries.clear();
            DirLister lister(dir);
            if (!lister.isOpen()) {
                emit ErrorMsg(QStringLiteral("Error Open folder:") + dir);
            } else if (DirAncestor::contains(above, lister.device(), lister.inode())) {
                // A folder that is one of its own ancestors without a link
                // on the way (a bind mount): listing it again would never end.
                emit WarningMsg(QStringLiteral("Warning folder loop:") + dir);
            } else {
                markListed(lister.device(), lister.inode());
                bool cut = false;
                while (lister.next()) {
                    entries.append({lister.name(), lister.kind(), lister.isLink(), lister.targetDevice(),
                                    lister.targetInode(), lister.entryError()});
                    yieldThread();
                    if (entries.size() % 100 == 0 && isAborted()) {
                        cut = true;
                        break;
                    }
                }
                if (!cut && lister.listError() != 0)
                    emit ErrorMsg(QStringLiteral("Error List folder:") + dir);
            }
            listed += entries.size();
            if (report)
                emit ThreadCount(threadId, listed);

            const QString prefix = absolutePrefix(dir);
            for (int k = 0; k < entries.size(); ++k) {
                const ListedEntry &entry = entries.at(k);
                const bool isFile = entry.kind == DirLister::File;
                const bool unsearchable = entry.kind == DirLister::Other || entry.kind == DirLister::Broken;
                const bool due = progress.due();
                const QString path = isFile || unsearchable || due ? prefix + entry.name : QString();
                if (due) {
                    emit progressFileReport(path);
                    lastPath = path;
                }
                yieldThread();
                if (k % 100 == 0 && isAborted())
                    break;
                if (entry.kind == DirLister::Folder) {
                    if (entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))
                        continue;
                    const QString sub = dir + entry.name + QLatin1Char('/');
                    if (folderExcluded(entry.name))
                        emit WarningMsg(QStringLiteral("Warning exclution folder:") + sub);
                    else if (!subdir)
                        continue;
                    else if (entry.isLink && !markListed(entry.device, entry.inode))
                        emit WarningMsg(QStringLiteral("Warning link to a folder already searched:") + sub);
                    else
                        newDirs.append(sub);
                } else if (isFile || unsearchable) {
                    if (fileExcluded(entry.name)) {
                        emit WarningMsg(QStringLiteral("Warning exclution file:") + entry.name);
                    } else if (maskPasses(entry.name, maskRx)) {
                        lastPath = path;
                        if (isFile)
                            newFiles.append(path);
                        else
                            emit ErrorMsg(unsearchedEntryMessage(entry, path));
                    }
                }
            }
            self = std::make_shared<DirAncestor>(lister.device(), lister.inode(), above);
        }
        queueListed(newDirs, self, newFiles);
        if (stop)
            break;
    }
    // The final values, which the throttle may have held back.
    int dirs, files;
    {
        std::lock_guard<std::mutex> locker(dirMutex);
        dirs = dirQueue.size();
    }
    {
        std::lock_guard<std::mutex> locker(fileMutex);
        files = fileQueue.size();
    }
    emit progressDirSemaphoreCount(dirs);
    emit progressFileSemaphoreCount(files);
    if (listed > 0)
        emit ThreadCount(threadId, listed);
    if (!lastPath.isEmpty())
        emit progressFileReport(lastPath);
    workerEnded();
}

// Loader (pool thread, one run per thread): takes files from the queue and
// scans or counts them.
void TextGrepCore::doLoadFile()
{
    LineMatcher::Config config;
    config.keyword1 = keyword1;
    config.keyword2 = keyword2;
    config.keyword3 = keyword3;
    config.hasKeyword2 = hasKeyword2;
    config.hasKeyword3 = hasKeyword3;
    config.useRegexp = useRegexp;
    config.wholeWord = wholeWord;
    config.cs = cs;
    config.plusline = plusline;
    config.tabcolm = settings.tabcolm;
    LineMatcher matcher(config);
    int taken = 0;
    const int threadId = currentThreadId();
    ProgressThrottle progress;

    // While the queue is long a loader takes a few files at a time, so that
    // the loaders do not meet at the queue's lock and semaphore (and the
    // count table) for every file; near its end each takes one.
    constexpr int mostPerTake = 8;
    QStringList taking;
    QVector<CountOutcome> outcomes;
    for (;;) {
        if (isAborted())
            break;
        fileSem.acquire();
        int more = qMin(mostPerTake - 1, fileSem.available() / maxThreads);
        if (more > 0 && !fileSem.tryAcquire(more))
            more = 0;
        int files;
        quint64 ticket = 0;
        taking.clear();
        {
            std::lock_guard<std::mutex> locker(fileMutex);
            files = fileQueue.size();
            // A permit without a file is a wake-up of the wind-down, which
            // releases them again in each of its rounds.
            const int n = qMin(files, 1 + more);
            for (int k = 0; k < n; ++k)
                taking.append(fileQueue.takeFirst());
            ticket = nextTicket;
            nextTicket += quint64(n);
        }
        if (files == 0)
            break;
        outcomes.clear();
        for (int k = 0; k < taking.size(); ++k) {
            const QString &path = taking.at(k);
            // Counting a file is never cut short, so every ticket taken is
            // delivered before its loader ends; a search drops the rest.
            if (!linecount && k > 0 && isAborted())
                break;
            ++taken;
            const bool report = progress.due();
            if (report) {
                emit progressFileSemaphoreCount(files - k);
                emit ThreadCount(threadId, taken);
            }
            if (linecount) {
                CountOutcome counted;
                counted.path = path;
                scanFile(path, matcher, report, &counted);
                outcomes.append(std::move(counted));
                continue;
            }
            FileOpen source;
            if (!openToRead(path, source, nullptr))
                continue;
            // A file larger than a window takes long: the files taken with
            // it go back to the front of the queue for the other loaders
            // (two large files of one folder taken together made one loader
            // scan both while the others had ended).
            if (k + 1 < taking.size() && source.openedSize() > scanWindow) {
                giveBack(taking.mid(k + 1));
                taking.erase(taking.begin() + k + 1, taking.end());
            }
            scanOpened(path, source, matcher, report, nullptr);
        }
        if (linecount)
            deliverCounts(ticket, outcomes);
    }
    // The final values, which the throttle may have held back.
    int files;
    {
        std::lock_guard<std::mutex> locker(fileMutex);
        files = fileQueue.size();
    }
    emit progressFileSemaphoreCount(files);
    if (taken > 0)
        emit ThreadCount(threadId, taken);
    workerEnded();
}

// Loader thread: one block of whole lines into the matcher.
void TextGrepCore::matchBlock(LineMatcher &matcher, QTextCodec *codec, const ByteFinder *finder,
                              const char *data, qsizetype size, bool atStart, bool last)
{
    const TextDecoder::Form form = TextDecoder::formOf(codec);
    if (finder && TextDecoder::linesCutInBytes(form) && !decodeWholeBlock(form, data, size, *finder))
        matcher.feedBytes(data, size, codec, *finder, atStart, last);
    else
        matcher.feedText(TextDecoder::decode(codec, data, size, atStart), last);
}

// Loader thread: the probe looks at the start of the file; a file larger
// than a window is read and matched a window at a time. In the line-count
// mode (counted set) the count or the reason for none goes into counted.
void TextGrepCore::scanFile(const QString &path, LineMatcher &matcher, bool report, CountOutcome *counted)
{
    FileOpen source;
    if (openToRead(path, source, counted))
        scanOpened(path, source, matcher, report, counted);
}

// Loader thread: puts files taken but not scanned back at the front of the
// queue, in their order, with their permits.
void TextGrepCore::giveBack(const QStringList &paths)
{
    std::lock_guard<std::mutex> locker(fileMutex);
    for (int k = paths.size() - 1; k >= 0; --k)
        fileQueue.prepend(paths.at(k));
    fileSem.release(paths.size());
}

// Loader thread: scanFile on a file already open.
void TextGrepCore::scanOpened(const QString &path, FileOpen &source, LineMatcher &matcher, bool report,
                              CountOutcome *counted)
{
    QIODevice &file = source.stream();
    const qint64 limit = qint64(settings.bigsize) * 1048576;
    const QString overSize = QStringLiteral("Error File size over %1 MByte:").arg(settings.bigsize) + path;
    if (source.openedSize() > limit) {
        fileError(overSize, counted);
        return;
    }
    // The sample first: a binary file costs the read of its sample only.
    const int sampleRead = qMin(scanWindow, qMax(settings.codechksize, 65536));
    QByteArray head;
    bool atEnd = false;
    readOn(file, source.openedSize(), sampleRead, head, &atEnd);
    if (head.size() > limit) {
        fileError(overSize, counted);
        return;
    }
    const uint headLength = probeLength(head.size(), settings);
    if (memchr(head.constData(), 0, headLength)
        && isBinarySample(reinterpret_cast<const uchar *>(head.constData()), headLength,
                          settings.newfile_detectsize)) {
        fileSkipped(SearchReport::binaryFileEntry(path), counted);
        return;
    }
    if (!atEnd && head.size() < scanWindow)
        readOn(file, source.openedSize(), scanWindow, head, &atEnd);
    if (head.size() > limit) {
        fileError(overSize, counted);
        return;
    }
    const uchar *bytes = reinterpret_cast<const uchar *>(head.constData());
    int lineBreak = LineBreak::CrLf;
    bool bom = false;
    const int r = autoDetectCodePastAscii(bytes, head.size(), headLength, &lineBreak, &bom,
                                          settings.newfile_detectsize);
    if (r < 0) {
        fileError(QStringLiteral("Error GetFileCode:") + path, counted);
        qCDebug(lcEngine) << "doLoadFile" << r << "getFileCodeSet() error" << path;
        return;
    }
    QTextCodec *codec = TextDecoder::codecFor(r, head.constData(), head.size());
    LineBlockReader reader(file, head, codec, limit, scanWindow, linecount, headLength,
                           settings.newfile_detectsize);
    LineBlockReader::Block block;
    // What the file line holds: the path, and when asked for the encoding
    // the file was read in, which a plain ASCII head leaves to the reader.
    const auto fileLine = [&]() -> QString {
        if (!settings.reportEncoding)
            return path;
        EncodingFacts facts;
        facts.codeSet = r;
        facts.bom = bom;
        facts.lineBreak = lineBreak;
        if (reader.decidedCodeSet() >= 0) {
            facts.codeSet = reader.decidedCodeSet();
            facts.lineBreak = reader.decidedLineBreak();
        }
        return path + QLatin1Char('\t') + facts.text();
    };

    if (counted) {
        qint64 breaks = 0;
        if (atEnd) {
            breaks = TextDecoder::countBreaks(codec, head.constData(), head.size());
        } else {
            while (reader.next(block))
                breaks += block.breaks;
            if (reader.overLimit()) {
                fileError(overSize, counted);
                return;
            }
        }
        counted->lines = int(qMin<qint64>(breaks + 1, INT_MAX));
        return;
    }

    scannedFiles.fetchAndAddOrdered(1);
    emit progressSrchCount();
    if (report)
        emit progressFileReport(path);
    if (prefilter->never()) {
        if (fnameflg)
            post(Outgoing::NameOnly, fileLine());
        return;
    }
    matcher.beginFile();
    if (atEnd) {
        // The whole file in hand: a form that cannot be cut in the bytes is
        // decoded only when its bytes hold the literal.
        const TextDecoder::Form form = TextDecoder::formOf(codec);
        const ByteFinder *finder = prefilter->finder(form);
        if (!finder || TextDecoder::linesCutInBytes(form)
            || finder->find(head.constData(), head.size(), 0) >= 0)
            matchBlock(matcher, codec, finder, head.constData(), head.size(), true, true);
    } else {
        while (reader.next(block)) {
            switch (block.kind) {
            case LineBlockReader::Bytes:
                matchBlock(matcher, block.codec, prefilter->finder(TextDecoder::formOf(block.codec)),
                           block.bytes.constData(), block.bytes.size(), block.atStart, block.last);
                break;
            case LineBlockReader::Text:
                matcher.feedText(block.text, block.last);
                break;
            case LineBlockReader::LongPart:
                matcher.feedLongPart(block.text, block.lineEnds);
                break;
            }
            if (isAborted())
                break;
        }
    }
    QStringList *list = matcher.endFile();
    if (reader.overLimit()) {
        delete list;
        post(Outgoing::Error, overSize);
        return;
    }
    if (list)
        post(Outgoing::Hits, fileLine(), list);
    else if (fnameflg)
        post(Outgoing::NameOnly, fileLine());
}
