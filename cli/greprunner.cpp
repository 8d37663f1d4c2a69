#include "greprunner.h"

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
constexpr int kProgressIntervalMs = 150;

} // namespace

GrepRunner::GrepRunner(const CliOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_out(STDOUT_FILENO)
    , m_err(STDERR_FILENO)
{
}

GrepRunner::~GrepRunner()
{
    m_session.shutdown();
}

void GrepRunner::start()
{
    m_clock.start();

    if (::pipe(interruptPipe) == 0) {
        ::fcntl(interruptPipe[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(interruptPipe[1], F_SETFD, FD_CLOEXEC);
        m_interruptNotifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
        connect(m_interruptNotifier, &QSocketNotifier::activated, this, &GrepRunner::interrupted);
        std::signal(SIGINT, onInterruptSignal);
        std::signal(SIGTERM, onInterruptSignal);
    }

    connect(&m_session, &SearchSession::finished, this, &GrepRunner::searchFinished);
    connect(&m_session, &SearchSession::lineCountFinished, this, &GrepRunner::linecntFinished);
    connect(&m_session, &SearchSession::lineCountAt, this, &GrepRunner::showLinecntResult);

    m_drainTimer = new QTimer(this);
    connect(m_drainTimer, &QTimer::timeout, this, &GrepRunner::drain);
    m_drainTimer->start(kDrainIntervalMs);

    if (m_err.isTerminal()) {
        m_progressTimer = new QTimer(this);
        connect(m_progressTimer, &QTimer::timeout, this, &GrepRunner::showProgress);
        m_progressTimer->start(kProgressIntervalMs);
    }

    m_session.start(m_options.request);
}

void GrepRunner::drain()
{
    if (m_session.takeResults(&m_drained) == 0)
        return;
    if (m_progressShown && m_out.isTerminal())
        clearProgress();
    for (const QString &line : qAsConst(m_drained))
        m_out.line(line);
    m_drained.clear();
    m_out.flush();
}

void GrepRunner::showProgress()
{
    const SearchProgress p = m_session.progress();
    const QByteArray text = QStringLiteral("\r\x1b[Kdir %L1  file %L2  scanned %L3")
                                .arg(p.dirQueue)
                                .arg(p.fileQueue)
                                .arg(p.filesScanned)
                                .toUtf8();
    const ssize_t n = ::write(STDERR_FILENO, text.constData(), static_cast<size_t>(text.size()));
    (void)n;
    m_progressShown = true;
}

void GrepRunner::clearProgress()
{
    if (!m_progressShown)
        return;
    const char clear[] = "\r\x1b[K";
    const ssize_t n = ::write(STDERR_FILENO, clear, sizeof clear - 1);
    (void)n;
    m_progressShown = false;
}

void GrepRunner::searchFinished(bool aborted)
{
    const qint64 elapsed = m_clock.elapsed();
    if (m_progressTimer)
        m_progressTimer->stop();
    m_drainTimer->stop();
    clearProgress();
    drain();

    const SearchProgress p = m_session.progress();
    if (m_options.summary) {
        SearchSummary s;
        s.aborted = aborted;
        s.showKeyword2 = m_options.hasKeyword2;
        s.keyword2 = m_options.request.keyword2;
        s.plusline = m_options.request.window;
        s.showKeyword3 = m_options.hasKeyword3;
        s.keyword3 = m_options.request.keyword3;
        s.hitFiles = p.hitFiles;
        s.filesScanned = p.filesScanned;
        s.hitLines = p.hitLines;
        s.elapsedMs = elapsed;
        s.binaryFiles = SearchReport::binaryFileCount(m_session.warnings());
        for (const QString &line : SearchReport::summaryLines(s))
            m_out.line(line);
    }
    writeBlocks();

    int status = p.hitLines > 0 ? 0 : 1;
    if (aborted && m_interrupted)
        status = 130;
    finish(status);
}

void GrepRunner::showLinecntResult(const QString &filename, int cnt)
{
    if (m_progressShown && m_out.isTerminal())
        clearProgress();
    for (const QString &line : m_groups.add(filename, cnt))
        m_out.line(line);
}

void GrepRunner::linecntFinished(bool aborted)
{
    if (m_progressTimer)
        m_progressTimer->stop();
    m_drainTimer->stop();
    clearProgress();
    for (const QString &line : m_groups.finish(aborted))
        m_out.line(line);
    writeBlocks();

    int status = m_groups.fileCount() > 0 ? 0 : 1;
    if (aborted && m_interrupted)
        status = 130;
    finish(status);
}

// Binary files are listed with the skipped entries (--warnings); standard
// error carries what the user must know: the files that could not be read
// and how many binary files were passed over.
void GrepRunner::writeBlocks()
{
    const QVector<QString> skipped = m_session.warnings();
    if (m_options.warnings) {
        for (const QString &line : SearchReport::skippedBlock(skipped))
            m_out.line(line);
    }
    m_out.flush();

    for (const QString &line : SearchReport::readErrorBlock(m_session.errors()))
        m_err.line(line);
    const int binaryFiles = SearchReport::binaryFileCount(skipped);
    if (binaryFiles > 0)
        m_err.line(QStringLiteral("Skipped %1 binary files").arg(binaryFiles));
    const int selected = m_options.request.lineCount ? m_groups.fileCount()
                                                     : m_session.progress().filesScanned + binaryFiles;
    const QString hint = SearchReport::maskHint(m_options.request.mask, selected);
    if (!hint.isEmpty())
        m_err.line(QStringLiteral("morfind-grep: --mask %1: %2").arg(m_options.request.mask, hint));
    m_err.flush();
}

// Ctrl+C or SIGTERM: the search is aborted and ends as usual, with the
// abort banner. Should its end not come within the bound the window also
// gives a search at its close, the program ends without it.
void GrepRunner::interrupted()
{
    char c;
    const ssize_t n = ::read(interruptPipe[0], &c, 1);
    (void)n;
    if (m_interrupted)
        return;
    m_interrupted = true;
    m_session.abort();
    QTimer::singleShot(SearchSession::defaultShutdownMs, this, &GrepRunner::interruptTimedOut);
}

void GrepRunner::interruptTimedOut()
{
    if (!m_session.isRunning())
        return;
    if (m_options.request.lineCount)
        linecntFinished(true);
    else
        searchFinished(true);
}

// The search has ended, or was given up after its abort (then the session
// is still running and is shut down without a further wait).
void GrepRunner::finish(int status)
{
    m_out.flush();
    if (!m_out.ok()) {
        m_err.line(QStringLiteral("morfind-grep: cannot write the results: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(m_out.error()))));
        m_err.flush();
        status = 2;
    }
    if (!m_session.shutdown(m_session.isRunning() ? 0 : SearchSession::defaultShutdownMs)) {
        // Threads of the search are still running: the program must not run
        // its exit handlers under them. Everything written is flushed.
        m_err.line(QStringLiteral("morfind-grep: the search did not stop within %1 s of the "
                                  "interrupt; ending without it")
                       .arg(SearchSession::defaultShutdownMs / 1000));
        m_err.flush();
        std::_Exit(status);
    }
    QCoreApplication::exit(status);
}
