/*
 * Runs one search to its exit status while the main thread stays in its event loop. The spool
 * scans on a worker thread; a short timer fetches its hit lines, while line counts and the end of
 * the search arrive as signals. SIGINT and SIGTERM reach the same loop through a pipe and ask the
 * spool to stop. Either ending prints the closing texts, then stops the thread and sets the
 * status. The pipe belongs to the whole process, so it serves one runner at a time.
 */
#include "greprunner.h"

#include "engine/searchreport.h"
#include "engine/signalspool.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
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
    // After finish() both pointers are null and nothing is left to do. Otherwise the scan is asked
    // to stop first, because wait() returns only when the running slot has ended.
    if (m_spoolThread) {
        if (m_spool)
            m_spool->abortSearch();
        m_spoolThread->exit(0);
        m_spoolThread->wait();
    }
    delete m_spool;
    delete m_spoolThread;
}

void GrepRunner::start()
{
    m_clock.start();

    // The handlers go in last, once the pipe they write to exists. If pipe() fails, the signals
    // keep their previous action and the search still runs.
    if (::pipe(interruptPipe) == 0) {
        ::fcntl(interruptPipe[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(interruptPipe[1], F_SETFD, FD_CLOEXEC);
        m_interruptNotifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
        connect(m_interruptNotifier, &QSocketNotifier::activated, this, &GrepRunner::interrupted);
        std::signal(SIGINT, onInterruptSignal);
        std::signal(SIGTERM, onInterruptSignal);
    }

    m_spool = new SignalSpool(this);
    m_spool->setScanSettings(m_options.settings);
    connect(m_spool, &SignalSpool::finished, this, &GrepRunner::searchFinished);
    connect(m_spool, &SignalSpool::lcntFinished, this, &GrepRunner::linecntFinished);
    connect(m_spool, &SignalSpool::linecntAt, this, &GrepRunner::showLinecntResult);

    m_spoolThread = new QThread;
    m_spoolThread->start(QThread::InheritPriority);
    m_spool->moveToThread(m_spoolThread);

    m_drainTimer = new QTimer(this);
    connect(m_drainTimer, &QTimer::timeout, this, &GrepRunner::drain);
    m_drainTimer->start(kDrainIntervalMs);

    if (m_err.isTerminal()) {
        m_progressTimer = new QTimer(this);
        connect(m_progressTimer, &QTimer::timeout, this, &GrepRunner::showProgress);
        m_progressTimer->start(kProgressIntervalMs);
    }

    const CliOptions &o = m_options;
    // The slot is looked up by name at run time, so the name and argument types must match its
    // declaration; the compiler does not check them.
    QMetaObject::invokeMethod(m_spool, "scan", Qt::QueuedConnection,
                              Q_ARG(QStringList, o.pathlist), Q_ARG(QString, o.mask),
                              Q_ARG(QString, o.keyword1), Q_ARG(QString, o.keyword2),
                              Q_ARG(QString, o.keyword3), Q_ARG(int, o.plusline),
                              Q_ARG(int, o.flg), Q_ARG(bool, o.fnameflg),
                              Q_ARG(bool, o.subdir), Q_ARG(bool, o.linecount));
}

void GrepRunner::drain()
{
    if (!m_spool || m_spool->takeResults(&m_drained, 0) == 0)
        return;
    // Progress stands on stderr. It is wiped only if stdout is a terminal too, where hit lines
    // would otherwise run into it; the next progress tick draws it again.
    if (m_progressShown && m_out.isTerminal())
        clearProgress();
    for (const QString &line : qAsConst(m_drained))
        m_out.line(line);
    m_drained.clear();
    m_out.flush();
}

void GrepRunner::showProgress()
{
    if (!m_spool)
        return;
    const QByteArray text = QStringLiteral("\r\x1b[Kdir %L1  file %L2  scanned %L3")
                                .arg(m_spool->dirQueueCount())
                                .arg(m_spool->fileQueueCount())
                                .arg(m_spool->filesScanned())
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
    // The last fetch, for lines the timer had not yet taken; it precedes the summary so that the
    // hits stay above it.
    drain();

    if (m_options.summary) {
        SearchSummary s;
        s.aborted = aborted;
        s.showKeyword2 = m_options.hasKeyword2;
        s.keyword2 = m_options.keyword2;
        s.plusline = m_options.plusline;
        s.showKeyword3 = m_options.hasKeyword3;
        s.keyword3 = m_options.keyword3;
        s.hitFiles = m_spool->hitFiles();
        s.filesScanned = m_spool->filesScanned();
        s.hitLines = m_spool->hitLines();
        s.elapsedMs = elapsed;
        for (const QString &line : SearchReport::summaryLines(s))
            m_out.line(line);
    }
    writeBlocks();

    int status = m_spool->hitLines() > 0 ? 0 : 1;
    // 130 is 128 plus the number of SIGINT; SIGTERM yields it here as well. A signal that comes
    // too late to abort the search leaves 0 or 1.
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

void GrepRunner::writeBlocks()
{
    if (m_options.warnings) {
        QVector<QString> warnings;
        m_spool->copyWarnings(&warnings);
        for (const QString &line : SearchReport::skippedBlock(warnings))
            m_out.line(line);
    }
    // Flushed before the errors are written, so that on a shared terminal they follow the results.
    m_out.flush();

    QVector<QString> errors;
    m_spool->copyErrors(&errors);
    for (const QString &line : SearchReport::readErrorBlock(errors))
        m_err.line(line);
    m_err.flush();
}

void GrepRunner::interrupted()
{
    char c;
    // The byte must be taken out, or the notifier would fire again at once. The closing work is
    // not done here but waits for the spool's end signal.
    const ssize_t n = ::read(interruptPipe[0], &c, 1);
    (void)n;
    m_interrupted = true;
    if (m_spool)
        m_spool->abortSearch();
}

void GrepRunner::finish(int status)
{
    // The spool is deleted only after its thread has stopped, and the null pointers keep drain(),
    // showProgress() and the destructor from touching it again. Callers must read their figures
    // from the spool before this.
    m_spoolThread->exit(0);
    m_spoolThread->wait();
    delete m_spool;
    m_spool = nullptr;
    delete m_spoolThread;
    m_spoolThread = nullptr;
    QCoreApplication::exit(status);
}
