#include "linkrule.h"

#include <QHash>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileopen.h"
#include "platform/nativepath.h"

namespace {

// Deeper than any real tree: a guard against a file system whose ".." never
// reaches a folder that is its own parent.
constexpr int kMaxDepth = 4096;

} // namespace

void LinkRule::reset()
{
    std::lock_guard<std::mutex> locker(mutex);
    searched.clear();
    pending.clear();
}

void LinkRule::addRoot(const QString &dir)
{
    const int fd = FileOpen::openNative(NativePath::toNative(dir), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    ::close(fd);
    if (!known)
        return;
    std::lock_guard<std::mutex> locker(mutex);
    searched.insert(Id(quint64(st.st_dev), quint64(st.st_ino)));
}

// Pool threads: the identities of the link's target and of every folder
// above it in the file system, nearest first. A folder whose parent cannot
// be looked at ends the chain there.
QVector<LinkRule::Id> LinkRule::chainOf(const QString &link, const Id &target)
{
    QVector<Id> chain{target};
    int fd = FileOpen::openNative(NativePath::toNative(link), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; fd >= 0 && depth < kMaxDepth; ++depth) {
        const int parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0)
            break;
        const Id id(quint64(st.st_dev), quint64(st.st_ino));
        if (id == chain.constLast())
            break; // the system's root is its own parent
        chain.append(id);
    }
    if (fd >= 0)
        ::close(fd);
    return chain;
}

void LinkRule::defer(const QString &link, quint64 device, quint64 inode)
{
    Link noted{link, chainOf(link, Id(device, inode))};
    std::lock_guard<std::mutex> locker(mutex);
    pending.append(std::move(noted));
}

LinkRule::Round LinkRule::nextRound()
{
    std::lock_guard<std::mutex> locker(mutex);
    Round round;
    // The targets of this round's links that no searched folder holds,
    // each with the smallest path that reaches it.
    QHash<Id, QString> targets;
    QVector<const Link *> outside;
    for (const Link &link : qAsConst(pending)) {
        const bool inside = std::any_of(link.chain.cbegin(), link.chain.cend(),
                                        [this](const Id &id) { return searched.contains(id); });
        if (inside) {
            round.notFollowed.append(link.path);
            continue;
        }
        outside.append(&link);
        QString &smallest = targets[link.chain.constFirst()];
        if (smallest.isNull() || link.path < smallest)
            smallest = link.path;
    }
    for (const Link *link : qAsConst(outside)) {
        // A target inside another target of the round is searched under
        // that one's name.
        const bool within = std::any_of(link->chain.cbegin() + 1, link->chain.cend(),
                                        [&targets](const Id &id) { return targets.contains(id); });
        if (!within && targets.value(link->chain.constFirst()) == link->path) {
            round.follow.append(link->path);
            searched.insert(link->chain.constFirst());
        } else {
            round.notFollowed.append(link->path);
        }
    }
    pending.clear();
    round.follow.sort();
    round.notFollowed.sort();
    return round;
}
