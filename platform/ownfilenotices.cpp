#include "ownfilenotices.h"

#include <QMetaMethod>

namespace {

// Reports kept for a window that has not taken them yet: the newest ones.
const int waitingLimit = 20;

} // namespace

OwnFileNotices &OwnFileNotices::instance()
{
    static OwnFileNotices notices;
    return notices;
}

void OwnFileNotices::report(const QString &message)
{
    // A listener shows the report; without one it waits for the window.
    if (isSignalConnected(QMetaMethod::fromSignal(&OwnFileNotices::reported))) {
        emit reported(message);
        return;
    }
    waiting.append(message);
    while (waiting.size() > waitingLimit)
        waiting.removeFirst();
}

QStringList OwnFileNotices::takeWaiting()
{
    QStringList taken;
    taken.swap(waiting);
    return taken;
}
