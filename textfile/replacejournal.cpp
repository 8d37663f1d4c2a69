// Journals of replaces in files: written as a replace goes, read by undo and
// at start-up.
#include "replacejournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

#include "platform/fileattributes.h"
#include "platform/filereplace.h"
#include "platform/nativefile.h"
#include "platform/nativepath.h"

namespace {

ReplaceJournal::StepHook betweenFilesHook = nullptr;

const QByteArray kMagic("morfind replace journal 1\n");

QString journalFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("replaces"));
}

// Only files of this form are journals; anything else in the folder is
// never read or removed.
bool isJournalName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^replace-\\d{8}-\\d{6}-\\d{3}-\\d+\\.journal$"));
    return form.match(name).hasMatch();
}

bool runsElsewhere(qint64 pid)
{
    return pid > 0 && pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The next "word value\n" line of the journal; false at its end or at a
// line cut off by a crash.
bool nextLine(QFile &file, QByteArray *word, QByteArray *value)
{
    QByteArray line = file.readLine();
    if (!line.endsWith('\n'))
        return false;
    line.chop(1);
    const int space = line.indexOf(' ');
    *word = space < 0 ? line : line.left(space);
    *value = space < 0 ? QByteArray() : line.mid(space + 1);
    return true;
}

// A file entry after its line "file PATHHEX DIGESTHEX SIZE": its old bytes
// are read, or skipped without withBytes. False for an entry cut off by a
// crash: its file was not touched yet.
bool readEntry(QFile &file, const QByteArray &value, bool withBytes, ReplaceJournal::Entry *entry)
{
    const QList<QByteArray> fields = value.split(' ');
    bool ok = false;
    const qint64 size = fields.value(2).toLongLong(&ok);
    if (fields.size() != 3 || !ok || size < 0 || file.pos() + size + 1 > file.size())
        return false;
    entry->path = NativePath::toDisplay(QByteArray::fromHex(fields.at(0)));
    entry->newDigest = QByteArray::fromHex(fields.at(1));
    entry->oldSize = size;
    entry->oldAt = file.pos();
    if (withBytes) {
        entry->oldBytes = file.read(size);
        if (entry->oldBytes.size() != size)
            return false;
    } else if (!file.seek(file.pos() + size)) {
        return false;
    }
    char end = 0;
    return file.getChar(&end) && end == '\n';
}

void appendMark(const QString &journal, const QByteArray &mark)
{
    QFile file(journal);
    if (file.open(QIODevice::Append)) {
        file.write(mark);
        file.flush();
        ::fsync(file.handle());
    }
}

} // namespace

ReplaceJournal::ReplaceJournal(const QString &folder)
    : folder(journalFolder(folder))
{
}

ReplaceJournal::~ReplaceJournal() = default;

QStringList ReplaceJournal::journals(const QString &folder)
{
    QStringList names;
    const QDir dir(journalFolder(folder));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::Reversed)) {
        if (isJournalName(name))
            names.append(dir.filePath(name));
    }
    return names;
}

bool ReplaceJournal::begin(int keep)
{
    if (!QDir().mkpath(folder))
        return false;
    const QStringList old = journals(QFileInfo(folder).path());
    for (int i = qMax(0, keep - 1); i < old.size(); ++i)
        QFile::remove(old.at(i));
    const QDateTime now = QDateTime::currentDateTime();
    QString name;
    for (int n = 0; name.isEmpty() || QFile::exists(name); ++n) {
        name = QDir(folder).filePath(QStringLiteral("replace-%1-%2.journal")
                                         .arg(now.addMSecs(n).toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                                         .arg(qint64(::getpid())));
    }
    file.setFileName(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // It holds the user's text: for the user's eyes only.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const bool written = append(kMagic + "time " + now.toString(Qt::ISODateWithMs).toLatin1() + "\npid "
                                + QByteArray::number(qint64(::getpid())) + '\n');
    NativeFile::syncFolderOf(NativePath::toNative(name));
    return written;
}

bool ReplaceJournal::append(const QByteArray &bytes, bool synced)
{
    return file.write(bytes) == bytes.size() && (!synced || sync());
}

bool ReplaceJournal::sync()
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool ReplaceJournal::add(const Entry &entry)
{
    return append("file " + NativePath::toNative(entry.path).toHex() + ' ' + entry.newDigest.toHex() + ' '
                      + QByteArray::number(entry.oldBytes.size()) + '\n' + entry.oldBytes + '\n',
                  false);
}

void ReplaceJournal::finish()
{
    append("end\n");
    file.close();
}

bool ReplaceJournal::read(const QString &journal, Contents *out, bool withBytes)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly) || file.read(kMagic.size()) != kMagic)
        return false;
    *out = Contents();
    QByteArray word, value;
    while (nextLine(file, &word, &value)) {
        if (word == "time") {
            out->time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
        } else if (word == "pid") {
            out->pid = value.toLongLong();
        } else if (word == "end") {
            out->finished = true;
        } else if (word == "settled") {
            out->settled = true;
        } else if (word == "file") {
            Entry entry;
            if (!readEntry(file, value, withBytes, &entry))
                break;
            out->files.append(entry);
        }
    }
    return true;
}

ReplaceJournal::Undo ReplaceJournal::undo(const QString &journal)
{
    Undo undo;
    Contents contents;
    QFile journalFile(journal);
    if (!read(journal, &contents, false) || !journalFile.open(QIODevice::ReadOnly))
        return undo;
    QHash<QByteArray, QByteArray> folders; // a file in each folder renamed into, synced once after all
    for (const Entry &entry : qAsConst(contents.files)) {
        // One file's old bytes in memory at a time.
        QByteArray old;
        if (!journalFile.seek(entry.oldAt)
            || (old = journalFile.read(entry.oldSize)).size() != entry.oldSize) {
            undo.failed.append(entry.path);
            continue;
        }
        const QByteArray native = NativePath::toNative(entry.path);
        QByteArray now;
        if (NativeFile::read(native, &now) && now == old)
            continue; // an interrupted replace had not reached it
        if (now.isNull() || QCryptographicHash::hash(now, QCryptographicHash::Sha1) != entry.newDigest) {
            undo.changedSince.append(entry.path);
            continue;
        }
        FileReplace::Plan plan = FileReplace::plan(native);
        plan.backup.clear(); // the journal holds the bytes
        plan.syncFolder = false;
        if (FileReplace::replace(plan, old, InvalidFileAttributes, nullptr) == FileReplace::Replaced) {
            undo.restored.append(entry.path);
            folders.insert(plan.target.left(plan.target.lastIndexOf('/') + 1), plan.target);
        } else {
            undo.failed.append(entry.path);
        }
    }
    for (const QByteArray &target : qAsConst(folders))
        NativeFile::syncFolderOf(target);
    if (undo.failed.isEmpty())
        settle(journal);
    return undo;
}

QStringList ReplaceJournal::writtenFiles(const Contents &contents)
{
    QStringList written;
    for (const Entry &entry : contents.files) {
        QByteArray now;
        if (NativeFile::read(NativePath::toNative(entry.path), &now)
            && QCryptographicHash::hash(now, QCryptographicHash::Sha1) == entry.newDigest)
            written.append(entry.path);
    }
    return written;
}

void ReplaceJournal::settle(const QString &journal)
{
    appendMark(journal, "settled\n");
}

QStringList ReplaceJournal::interrupted(const QString &folder)
{
    QStringList found;
    for (const QString &journal : journals(folder)) {
        Contents contents;
        if (read(journal, &contents, false) && !contents.finished && !contents.settled
            && !runsElsewhere(contents.pid) && contents.pid != ::getpid())
            found.prepend(journal);
    }
    return found;
}

void ReplaceJournal::setBetweenFilesHook(StepHook hook)
{
    betweenFilesHook = hook;
}

void ReplaceJournal::betweenFiles()
{
    if (betweenFilesHook)
        betweenFilesHook();
}
