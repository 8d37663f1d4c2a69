#include "broadcastlink.h"

#include <QFileInfo>

#include "platform/ownfileread.h"
#include "settings/configstore.h"
#include "settings/keywordhistory.h"

namespace {
// A writer's burst (truncate, write, close, or write and rename) is over
// when the file has been quiet this long.
const int quietMs = 150;
// A file that keeps changing is still read this soon after its first change.
const int longestDelayMs = 600;

QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    OwnFileRead::readAll(path, &bytes);
    return bytes;
}

bool sameEntry(const KeywordHistory::Entry &a, const KeywordHistory::Entry &b)
{
    return a.text == b.text && a.ignoreCase == b.ignoreCase && a.wholeWord == b.wholeWord
           && a.regexp == b.regexp;
}
} // namespace

BroadcastLink::BroadcastLink(const QString &folder, QObject *parent)
    : QObject(parent)
    , folder(folder)
    , path(KeywordHistory(0, folder).filePath())
{
    quiet.setSingleShot(true);
    connect(&quiet, &QTimer::timeout, this, &BroadcastLink::settle);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &BroadcastLink::noteChange);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &BroadcastLink::noteChange);
    watcher.addPath(QFileInfo(path).absolutePath());
    arm();
    lastSeen = fileBytes(path);
}

void BroadcastLink::noteChange()
{
    if (!quiet.isActive())
        burst.start();
    const int left = longestDelayMs - int(burst.elapsed());
    quiet.start(qBound(0, left, quietMs));
}

void BroadcastLink::arm()
{
    watcher.removePath(path);
    if (QFileInfo::exists(path))
        watcher.addPath(path);
}

void BroadcastLink::settle()
{
    arm();
    // The folder also changes with the program's other files; those leave
    // the history's bytes as they were.
    const QByteArray bytes = fileBytes(path);
    if (bytes == lastSeen)
        return;
    lastSeen = bytes;
    if (fileHoldsHeldHistory())
        return;
    emit BoradCastMessage(0, 0);
}

// Reads the file as a reload would and compares it with the history the
// window holds, of which a reload reads no more than its capacity.
bool BroadcastLink::fileHoldsHeldHistory() const
{
    const KeywordHistory *held = ConfigStore::instance().keywordHistory;
    if (!held)
        return false;
    KeywordHistory onDisk(held->capacity, folder);
    onDisk.load();
    const QList<KeywordHistory::Entry> expected = held->entries.mid(0, held->capacity);
    if (onDisk.entries.size() != expected.size())
        return false;
    for (int i = 0; i < expected.size(); ++i) {
        if (!sameEntry(onDisk.entries.at(i), expected.at(i)))
            return false;
    }
    return true;
}
