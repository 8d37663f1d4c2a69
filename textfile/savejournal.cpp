#include "savejournal.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

#include "platform/fileopen.h"
#include "platform/nativefile.h"
#include "platform/nativepath.h"

namespace {

// A marker: "morfind-save 1", then "<key> <value>" lines; the paths in hex,
// so that any name of the system's bytes survives.
const QByteArray kHeader = "morfind-save 1\n";

QByteArray line(const char *key, const QByteArray &value)
{
    return QByteArray(key) + ' ' + value + '\n';
}

QByteArray valueOf(const QList<QByteArray> &lines, const QByteArray &key)
{
    for (const QByteArray &entry : lines) {
        if (entry.startsWith(key + ' '))
            return entry.mid(key.size() + 1);
    }
    return QByteArray();
}

// True while the process that wrote a marker still runs (another window's
// save under way); a marker of this very process is from an earlier one
// that had the same number, since this one's saves all end in end().
bool runsElsewhere(qint64 pid)
{
    return pid > 0 && pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

SaveJournal::SaveJournal(const QString &folder)
    : folder(QDir(folder).filePath(QStringLiteral("saves")))
{
}

QString SaveJournal::begin(const QString &path, const FileReplace::Plan &plan)
{
    if (!QDir().mkpath(folder))
        return QString();
    const QString marker
        = QDir(folder).filePath(QStringLiteral("save-%1-%2.marker").arg(qint64(::getpid())).arg(++saves));
    pending = line("pid", QByteArray::number(qint64(::getpid())))
              + line("path", NativePath::toNative(path).toHex()) + line("backup", plan.backup.toHex())
              + line("temporary", plan.temporary.toHex())
              + line("backupTemporary", plan.backupTemporary.toHex());
    return writeMarker(marker, "begin") ? marker : QString();
}

void SaveJournal::touching(const QString &marker)
{
    if (!marker.isEmpty())
        writeMarker(marker, "touching");
}

void SaveJournal::end(const QString &marker)
{
    if (!marker.isEmpty())
        QFile::remove(marker);
    pending.clear();
}

// QSaveFile syncs the marker before it renames it into place; the folder's
// sync makes the name itself last.
bool SaveJournal::writeMarker(const QString &marker, const QByteArray &phase) const
{
    QSaveFile out(marker);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(kHeader + line("phase", phase) + pending);
    if (!out.commit())
        return false;
    NativeFile::syncFolderOf(NativePath::toNative(marker));
    return true;
}

QVector<SaveJournal::Interrupted> SaveJournal::interrupted() const
{
    QVector<Interrupted> found;
    const QStringList names
        = QDir(folder).entryList({QStringLiteral("save-*.marker")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString marker = QDir(folder).filePath(name);
        FileOpen opened;
        if (opened.open(marker) != FileOpen::Opened)
            continue;
        const QByteArray text = opened.file().read(64 * 1024);
        if (!text.startsWith(kHeader))
            continue;
        const QList<QByteArray> lines = text.split('\n');
        if (runsElsewhere(valueOf(lines, "pid").toLongLong()))
            continue;
        const QByteArray path = QByteArray::fromHex(valueOf(lines, "path"));
        const QByteArray backup = QByteArray::fromHex(valueOf(lines, "backup"));
        for (const char *key : {"temporary", "backupTemporary"}) {
            const QByteArray temporary = QByteArray::fromHex(valueOf(lines, key));
            if (!temporary.isEmpty())
                NativeFile::remove(temporary);
        }
        if (path.isEmpty())
            continue;
        found.append({NativePath::toDisplay(path), NativePath::toDisplay(backup),
                      valueOf(lines, "phase") == "touching", marker});
    }
    return found;
}

void SaveJournal::forget(const Interrupted &save) const
{
    QFile::remove(save.marker);
}
