// The walk: the start entries, and the listing of one folder into the
// folder and file queues, with every entry not searched reported.
#include "folderwalk.h"

#include <QFileInfo>
#include <QSettings>

#include <cerrno>

#include "engine/filequeue.h"
#include "engine/progressthrottle.h"
#include "engine/scanevents.h"
#include "engine/searchplan.h"
#include "platform/nativepath.h"
#include "platform/threadcalls.h"

namespace {

// Files of a file list queued at once.
constexpr int listBatch = 64;

// The absolute form of a directory text with a trailing "/", as
// QFileInfo(dir + name).absoluteFilePath() gives it for every plain name.
QString absolutePrefix(const QString &dir)
{
    QString path = QFileInfo(dir + QLatin1Char('x')).absoluteFilePath();
    path.chop(1);
    return path;
}

// The read-error text for a listed entry that is not searched although its
// name was selected.
QString unsearchedEntryMessage(DirLister::Kind kind, bool isLink, int error, const QString &path)
{
    if (kind == DirLister::Other)
        return QStringLiteral("Error Not a regular file:") + path;
    if (isLink && error == ENOENT)
        return QStringLiteral("Error Dangling link:") + path;
    return QStringLiteral("Error Open:") + path;
}

} // namespace

FolderWalk::FolderWalk(const SearchPlan &plan, FolderQueue &folders, FileQueue &files,
                       const std::atomic<bool> &aborted, ScanEvents &events)
    : plan(plan)
    , folders(folders)
    , files(files)
    , aborted(aborted)
    , events(events)
    , filter(plan.mask, plan.settings.excusiondir, plan.settings.excusionfile)
    , threadId(currentThreadId())
{
}

void FolderWalk::queueStart()
{
    if (!plan.paths.isEmpty() && plan.paths.constFirst().startsWith(QLatin1Char('@'))) {
        queueFileList();
        return;
    }
    for (const QString &path : plan.paths) {
        if (path.isEmpty())
            continue;
        yieldThread();
        if (isAborted())
            break;
        if (filter.folderExcluded(path))
            events.warning(QStringLiteral("Warning exclution folder:") + NativePath::normalized(path));
        else
            queueSearchPath(path);
    }
}

// One search path. A folder is walked; a file named as a search path is
// searched as the user named it, mask or not; anything else is reported.
void FolderWalk::queueSearchPath(const QString &path)
{
    // A typed path may hold control characters; results show them escaped.
    const QString shown = NativePath::normalized(path);
    int error = 0;
    switch (DirLister::kindOf(shown, &error)) {
    case DirLister::Folder:
        folders.queue(shown, nullptr);
        return;
    case DirLister::File: {
        QString file = shown;
        while (file.size() > 1 && file.endsWith(QLatin1Char('/')))
            file.chop(1);
        file = QFileInfo(file).absoluteFilePath();
        events.currentEntry(file);
        files.queue(file);
        return;
    }
    case DirLister::Other:
        events.error(QStringLiteral("Error Not a regular file:") + shown);
        return;
    case DirLister::Broken:
        events.error((error == ENOENT || error == ENOTDIR ? QStringLiteral("Error Path not found:")
                                                          : QStringLiteral("Error Open:"))
                     + shown);
        return;
    }
}

// The entries of a file list ("@" + ini file, key "files").
void FolderWalk::queueFileList()
{
    QSettings ini(plan.paths.constFirst().mid(1), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const QStringList written = ini.value(QStringLiteral("files")).toStringList();
    ProgressThrottle progress;
    QString lastQueued;
    for (int i = 0; i < written.size(); ++i) {
        yieldThread();
        if (i % 100 == 0 && isAborted())
            break;
        // The entry as written decides the exclusions; results show it
        // with control characters escaped.
        const QString entry = NativePath::normalized(written.at(i));
        if (written.at(i).endsWith(QLatin1Char('/'))) {
            if (!plan.subdir)
                continue;
            if (filter.folderExcluded(written.at(i)))
                events.warning(QStringLiteral("Warning exclution folder:") + entry);
            else
                folders.queue(entry, nullptr);
            continue;
        }
        const QString name = QFileInfo(entry).fileName();
        if (filter.fileExcluded(name)) {
            events.warning(QStringLiteral("Warning exclution file:") + name);
        } else if (filter.maskPasses(name)) {
            if (progress.due())
                events.currentEntry(entry);
            lastQueued = entry;
            newFiles.append(entry);
            // In batches: the loaders start on the first files while the
            // list is still read, and are not woken for every entry.
            if (newFiles.size() >= listBatch) {
                files.queue(newFiles);
                newFiles.clear();
            }
        }
    }
    files.queue(newFiles);
    newFiles.clear();
    if (!lastQueued.isEmpty())
        events.currentEntry(lastQueued);
}

bool FolderWalk::listTaken(const FolderQueue::Taken &taken, bool report, ProgressThrottle &progress)
{
    yieldThread();
    const bool stop = isAborted();
    DirAncestor::Ptr self;
    if (!stop) {
        self = list(taken);
        if (report)
            events.workerCount(threadId, listed);
        select(taken.dir, progress);
    }
    files.queue(newFiles);
    folders.queueListed(newDirs, self);
    newDirs.clear();
    newFiles.clear();
    return !stop;
}

// Reads the folder's entries into entries; the folder's place in the chain
// of folders above the entries.
DirAncestor::Ptr FolderWalk::list(const FolderQueue::Taken &taken)
{
    entries.clear();
    DirLister lister(taken.dir);
    if (!lister.isOpen()) {
        events.error(QStringLiteral("Error Open folder:") + taken.dir);
    } else if (DirAncestor::contains(taken.above, lister.device(), lister.inode())) {
        // A folder that is one of its own ancestors without a link on the
        // way (a bind mount): listing it again would never end.
        events.warning(QStringLiteral("Warning folder loop:") + taken.dir);
    } else {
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
            events.error(QStringLiteral("Error List folder:") + taken.dir);
    }
    listed += entries.size();
    return std::make_shared<DirAncestor>(lister.device(), lister.inode(), taken.above);
}

// The entries of the folder in hand through the exclusions and the mask.
void FolderWalk::select(const QString &dir, ProgressThrottle &progress)
{
    const QString prefix = absolutePrefix(dir);
    for (int k = 0; k < entries.size(); ++k) {
        const Entry &entry = entries.at(k);
        const bool isFile = entry.kind == DirLister::File;
        const bool unsearchable = entry.kind == DirLister::Other || entry.kind == DirLister::Broken;
        const bool due = progress.due();
        const QString path = isFile || unsearchable || due ? prefix + entry.name : QString();
        if (due) {
            events.currentEntry(path);
            lastPath = path;
        }
        yieldThread();
        if (k % 100 == 0 && isAborted())
            break;
        if (entry.kind == DirLister::Folder) {
            selectFolder(dir, entry);
        } else if (isFile || unsearchable) {
            if (filter.fileExcluded(entry.name)) {
                events.warning(QStringLiteral("Warning exclution file:") + entry.name);
            } else if (filter.maskPasses(entry.name)) {
                lastPath = path;
                if (isFile)
                    newFiles.append(path);
                else
                    events.error(unsearchedEntryMessage(entry.kind, entry.isLink, entry.error, path));
            }
        }
    }
}

void FolderWalk::selectFolder(const QString &dir, const Entry &entry)
{
    if (entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))
        return;
    const QString sub = dir + entry.name + QLatin1Char('/');
    if (filter.folderExcluded(entry.name))
        events.warning(QStringLiteral("Warning exclution folder:") + sub);
    else if (!plan.subdir)
        return;
    else if (entry.isLink)
        folders.linkRule().defer(sub, entry.device, entry.inode);
    else
        newDirs.append(sub);
}
