#include "quitsignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The write end is read by the handler, which may run on any thread.
volatile std::sig_atomic_t writeEnd = -1;
int readEnd = -1;
const int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onQuitSignal(int)
{
    const char byte = 1;
    // Nothing can be done in a handler about a full pipe: one byte waiting is enough.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
}
} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::onSignal);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : quitSignals)
        sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!notifier)
        return;
    for (int signal : quitSignals)
        std::signal(signal, SIG_DFL);
    delete notifier;
    ::close(readEnd);
    ::close(writeEnd);
    readEnd = -1;
    writeEnd = -1;
}

void QuitSignals::onSignal()
{
    char bytes[16];
    while (::read(readEnd, bytes, sizeof bytes) > 0) {
    }
    // A window that refuses (an unsaved preview's question answered with
    // Cancel) stays open.
    QApplication::closeAllWindows();
}
