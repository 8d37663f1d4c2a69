// One search of morfind-grep: result portions written as they come, the
// progress line on a terminal, and the closing texts and exit status.
#include "greprunner.h"

#include "replacecommand.h"

#include "engine/searchreport.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read by the notifier on the main thread.
int interruptPipe[2] = {-1, -1};

// Runs in signal context, where few calls are permitted; write() and signal() are among them. The
// byte wakes the notifier, and the real work happens in interrupted().
void onInterruptSignal(int)
{
    const char c = 1;
    const ssize_t n = ::write(interruptPipe[1], &c, 1);
    (void)n;
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

constexpr int kDrainIntervalMs = 5;
// The result text held between the loaders and the writer: enough for the
// writer never to run dry between two drains, far below what a search of
// millions of hit lines would hold otherwise.
constexpr qint64 kHeldResultBytes = qint64(8) << 20;
constexpr int kProgressIntervalMs = 150;

} // namespace

GrepRunner::GrepRunner(const CliOptions &options, QObject *parent)
    : QObject(parent)
    , options(options)
    , out(STDOUT_FILENO)
    , err(STDERR_FILENO)
{
}

GrepRunner::~GrepRunner()
{
    session.shutdown();
}

void GrepRunner::start()
{
    clock.start();

    if (::pipe(interruptPipe) == 0) {
        ::fcntl(interruptPipe[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(interruptPipe[1], F_SETFD, FD_CLOEXEC);
        interruptNotifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
        connect(interruptNotifier, &QSocketNotifier::activated, this, &GrepRunner::interrupted);
        std::signal(SIGINT, onInterruptSignal);
        std::signal(SIGTERM, onInterruptSignal);
    }

    connect(&session, &SearchSession::finished, this, &GrepRunner::searchFinished);
    connect(&session, &SearchSession::lineCountFinished, this, &GrepRunner::linecntFinished);
    connect(&session, &SearchSession::lineCountAt, this, &GrepRunner::showLinecntResult);
    // The loaders are close to the bound: the writer takes their lines now
    // instead of at the next tick, so they do not stand waiting for it.
    connect(&session, &SearchSession::resultsWaiting, this, &GrepRunner::drain);

    drainTimer = new QTimer(this);
    connect(drainTimer, &QTimer::timeout, this, &GrepRunner::drain);
    drainTimer->start(kDrainIntervalMs);

    if (err.isTerminal()) {
        progressTimer = new QTimer(this);
        connect(progressTimer, &QTimer::timeout, this, &GrepRunner::showProgress);
        progressTimer->start(kProgressIntervalMs);
    }

    SearchRequest request = options.request;
    // The replace and the records read the found files as values.
    request.keepMatches = options.replace || options.records;
    if (options.records) {
        for (const QString &line : MatchExport::head(options.recordFormat))
            out.line(line);
    }
    // Every mode takes what it finds as the search runs (drain).
    session.setResultBound(kHeldResultBytes, true);
    session.start(request);
}

void GrepRunner::drain()
{
    if (options.replace) {
        session.takeMatches(&found);
        return;
    }
    if (options.records) {
        writeRecords();
        return;
    }
    if (session.takeResults(&drained) == 0)
        return;
    if (progressShown && out.isTerminal())
        clearProgress();
    for (const QString &line : qAsConst(drained))
        out.line(line);
    drained.clear();
    out.flush();
}

// The files found since the last drain, as records.
void GrepRunner::writeRecords()
{
    if (session.takeMatches(&found) == 0)
        return;
    if (progressShown && out.isTerminal())
        clearProgress();
    for (const FileMatches &file : qAsConst(found)) {
        for (const QString &line : MatchExport::fileRecords(options.recordFormat, file))
            out.line(line);
    }
    found.clear();
    out.flush();
}

void GrepRunner::showProgress()
{
    const SearchProgress p = session.progress();
    const QByteArray text = QStringLiteral("\r\x1b[Kdir %L1  file %L2  scanned %L3")
                                .arg(p.dirQueue)
                                .arg(p.fileQueue)
                                .arg(p.filesScanned)
                                .toUtf8();
    const ssize_t n = ::write(STDERR_FILENO, text.constData(), static_cast<size_t>(text.size()));
    (void)n;
    progressShown = true;
}

void GrepRunner::clearProgress()
{
    if (!progressShown)
        return;
    const char clear[] = "\r\x1b[K";
    const ssize_t n = ::write(STDERR_FILENO, clear, sizeof clear - 1);
    (void)n;
    progressShown = false;
}

void GrepRunner::searchFinished(bool aborted)
{
    const qint64 elapsed = clock.elapsed();
    if (progressTimer)
        progressTimer->stop();
    drainTimer->stop();
    clearProgress();
    drain();

    const SearchProgress p = session.progress();
    if (options.summary) {
        SearchSummary s;
        s.aborted = aborted;
        s.showKeyword2 = options.hasKeyword2;
        s.keyword2 = options.request.keyword2;
        s.plusline = options.request.window;
        s.showKeyword3 = options.hasKeyword3;
        s.keyword3 = options.request.keyword3;
        s.hitFiles = p.hitFiles;
        s.filesScanned = p.filesScanned;
        s.hitLines = p.hitLines;
        s.elapsedMs = elapsed;
        s.binaryFiles = SearchReport::binaryFileCount(session.warnings());
        for (const QString &line : SearchReport::summaryLines(s))
            out.line(line);
    }
    if (options.records) {
        MatchExport::Totals totals;
        totals.hitFiles = p.hitFiles;
        totals.filesScanned = p.filesScanned;
        totals.hitLines = p.hitLines;
        totals.binaryFiles = SearchReport::binaryFileCount(session.warnings());
        totals.readErrors = session.errors().size();
        totals.aborted = aborted;
        for (const QString &line : MatchExport::tail(options.recordFormat, totals))
            out.line(line);
    }
    writeBlocks();

    int status = p.hitLines > 0 ? 0 : 1;
    if (options.replace && !aborted)
        status = ReplaceCommand::replace(found, options, out, err);
    if (aborted && wasInterrupted)
        status = 130;
    finish(status);
}

void GrepRunner::showLinecntResult(const QString &filename, int cnt)
{
    if (progressShown && out.isTerminal())
        clearProgress();
    for (const QString &line : groups.add(filename, cnt))
        out.line(line);
}

void GrepRunner::linecntFinished(bool aborted)
{
    if (progressTimer)
        progressTimer->stop();
    drainTimer->stop();
    clearProgress();
    for (const QString &line : groups.finish(aborted))
        out.line(line);
    writeBlocks();

    int status = groups.fileCount() > 0 ? 0 : 1;
    if (aborted && wasInterrupted)
        status = 130;
    finish(status);
}

// Binary files are listed with the skipped entries (--warnings); standard
// error carries what the user must know: the files that could not be read
// and how many binary files were passed over.
void GrepRunner::writeBlocks()
{
    const QVector<QString> skipped = session.warnings();
    if (options.warnings) {
        for (const QString &line : SearchReport::skippedBlock(skipped))
            out.line(line);
    }
    out.flush();

    for (const QString &line : SearchReport::readErrorBlock(session.errors()))
        err.line(line);
    const int binaryFiles = SearchReport::binaryFileCount(skipped);
    if (binaryFiles > 0)
        err.line(QStringLiteral("Skipped %1 binary files").arg(binaryFiles));
    const int selected
        = options.request.lineCount ? groups.fileCount() : session.progress().filesScanned + binaryFiles;
    const QString hint = SearchReport::maskHint(options.request.mask, selected);
    if (!hint.isEmpty())
        err.line(QStringLiteral("morfind-grep: --mask %1: %2").arg(options.request.mask, hint));
    err.flush();
}

// Ctrl+C or SIGTERM: the search is aborted and ends as usual, with the
// abort banner. Should its end not come within the bound the window also
// gives a search at its close, the program ends without it.
void GrepRunner::interrupted()
{
    char c;
    const ssize_t n = ::read(interruptPipe[0], &c, 1);
    (void)n;
    if (wasInterrupted)
        return;
    wasInterrupted = true;
    session.abort();
    QTimer::singleShot(SearchSession::defaultShutdownMs, this, &GrepRunner::interruptTimedOut);
}

void GrepRunner::interruptTimedOut()
{
    if (!session.isRunning())
        return;
    if (options.request.lineCount)
        linecntFinished(true);
    else
        searchFinished(true);
}

// The search has ended, or was given up after its abort (then the session
// is still running and is shut down without a further wait).
void GrepRunner::finish(int status)
{
    out.flush();
    if (!out.ok()) {
        err.line(QStringLiteral("morfind-grep: cannot write the results: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(out.error()))));
        err.flush();
        status = 2;
    }
    if (!session.shutdown(session.isRunning() ? 0 : SearchSession::defaultShutdownMs)) {
        // Threads of the search are still running: the program must not run
        // its exit handlers under them. Everything written is flushed.
        err.line(QStringLiteral("morfind-grep: the search did not stop within %1 s of the "
                                "interrupt; ending without it")
                     .arg(SearchSession::defaultShutdownMs / 1000));
        err.flush();
        std::_Exit(status);
    }
    QCoreApplication::exit(status);
}
