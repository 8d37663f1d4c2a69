#include "filereplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/fileattributes.h"
#include "platform/fileopen.h"
#include "platform/nativefile.h"

namespace {

FileReplace::StepHook stepHook = nullptr;

void step()
{
    if (stepHook)
        stepHook();
}

constexpr qint64 kChunk = 64 * 1024;

// Writes bytes a chunk at a time, a step after each, then syncs them.
bool writeSynced(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin(left, kChunk)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
        step();
    }
    // A fifo or device takes no sync; its bytes are gone either way.
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool synced = !regular || ::fsync(fd) == 0;
    step();
    return synced;
}

// True when the descriptor, read from its start, holds exactly bytes.
bool holds(int fd, const QByteArray &bytes)
{
    QByteArray again(bytes.size() + 1, '\0');
    qint64 got = 0;
    while (got < again.size()) {
        const ssize_t n = ::pread(fd, again.data() + got, size_t(again.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    return got == bytes.size() && again.left(int(got)) == bytes;
}

// A new file at path (which must not exist) holding bytes, synced, with mode.
bool writeNewSynced(const QByteArray &path, const QByteArray &bytes, quint32 mode)
{
    const int fd
        = FileOpen::openNative(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    step();
    bool written = writeSynced(fd, bytes) && holds(fd, bytes);
    if (written && mode != InvalidFileAttributes)
        written = ::fchmod(fd, mode_t(mode & 07777)) == 0;
    written = ::close(fd) == 0 && written;
    if (!written)
        NativeFile::remove(path);
    return written;
}

// The old bytes as path + ".bak", whole or not at all: written beside it
// under another name, synced, then renamed over any old ".bak".
bool writeBackup(const FileReplace::Plan &plan, const QByteArray &oldBytes, quint32 mode)
{
    if (!writeNewSynced(plan.backupTemporary, oldBytes, mode))
        return false;
    if (!NativeFile::rename(plan.backupTemporary, plan.backup)) {
        NativeFile::remove(plan.backupTemporary);
        return false;
    }
    step();
    NativeFile::syncFolderOf(plan.backup);
    step();
    return true;
}

// Gives to the extended attributes of from, the ACL among them. False when
// any of them cannot be read or set.
bool copyAttributes(int from, int to)
{
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return size == 0 || errno == ENOTSUP;
    QByteArray names(int(size), '\0');
    const ssize_t listed = ::flistxattr(from, names.data(), size_t(names.size()));
    if (listed < 0)
        return false;
    for (const QByteArray &name : names.left(int(listed)).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (length < 0)
            return false;
        QByteArray value(int(length), '\0');
        const ssize_t got = ::fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
        if (got < 0 || ::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0) != 0)
            return false;
    }
    return true;
}

enum class Attempt { Done, Unable, Failed };

// The temporary made the file's equal: owner and group first (a change of
// owner clears the set-id bits), then mode, then the extended attributes.
bool giveIdentity(int original, int temporary)
{
    struct stat st;
    return ::fstat(original, &st) == 0 && ::fchown(temporary, st.st_uid, st.st_gid) == 0
           && ::fchmod(temporary, st.st_mode & 07777) == 0 && copyAttributes(original, temporary);
}

// The first half of the rename path: the new bytes in the temporary,
// synced and read back, with the file's identity. Unable: the temporary
// could not be made or given that identity; Failed: the bytes could not be
// written. The temporary is gone unless Done.
Attempt prepareTemporary(const FileReplace::Plan &plan, const QByteArray &bytes)
{
    const int original = FileOpen::openNative(plan.target, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (original < 0)
        return Attempt::Unable;
    const int fd = FileOpen::openNative(plan.temporary,
                                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::close(original);
        return Attempt::Unable;
    }
    step();
    const bool given = giveIdentity(original, fd);
    ::close(original);
    step();
    const bool written = given && writeSynced(fd, bytes) && holds(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (given && written && closed)
        return Attempt::Done;
    NativeFile::remove(plan.temporary);
    return given ? Attempt::Failed : Attempt::Unable;
}

// The second half: the temporary takes the file's name.
bool renameOver(const FileReplace::Plan &plan)
{
    if (!NativeFile::rename(plan.temporary, plan.target)) {
        NativeFile::remove(plan.temporary);
        return false;
    }
    step();
    if (plan.syncFolder)
        NativeFile::syncFolderOf(plan.target);
    step();
    return true;
}

// Writes bytes into the file itself (truncated, inode kept) and reads a
// regular file back from the same descriptor; a fifo or device is only
// written.
bool writeInPlace(const QByteArray &target, const QByteArray &bytes, bool regular)
{
    const int access = regular ? O_RDWR : O_WRONLY;
    const int fd
        = FileOpen::openNative(target, access | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    step();
    const bool written = writeSynced(fd, bytes) && (!regular || holds(fd, bytes));
    return ::close(fd) == 0 && written;
}

// The in-place path: the old bytes go back when the new ones did not all
// arrive. A read-only file of the user's is made writable for the write.
FileReplace::Result inPlace(const FileReplace::Plan &plan, const QByteArray &bytes,
                            const QByteArray &oldBytes, quint32 attributes)
{
    const quint32 current = NativeFile::permissions(plan.target);
    const bool madeWritable = plan.existed && current != InvalidFileAttributes && !(current & 0200)
                              && NativeFile::setPermissions(plan.target, current | 0200);
    const bool written = writeInPlace(plan.target, bytes, plan.regular);
    bool restored = true;
    if (!written) {
        if (!plan.existed)
            NativeFile::remove(plan.target);
        else if (plan.regular)
            restored = writeInPlace(plan.target, oldBytes, true);
    }
    if (plan.existed && attributes != InvalidFileAttributes)
        NativeFile::setPermissions(plan.target, attributes & 0777);
    else if (madeWritable)
        NativeFile::setPermissions(plan.target, current);
    if (written)
        return FileReplace::Replaced;
    return restored ? FileReplace::WriteFailed : FileReplace::Damaged;
}

} // namespace

FileReplace::Plan FileReplace::plan(const QByteArray &path)
{
    Plan plan;
    plan.target = NativeFile::resolvedPath(path);
    plan.backup = path + ".bak";
    plan.backupTemporary = NativeFile::temporaryBeside(plan.backup);
    NativeFile::Status status;
    plan.existed = NativeFile::status(plan.target, &status);
    plan.regular = !plan.existed || status.regular;
    // Only root may give a file another owner; a group it is not in fails
    // later and falls back.
    const bool ownerGivable = ::geteuid() == 0 || status.owner == ::geteuid();
    if (plan.existed && status.regular && status.links == 1 && ownerGivable
        && NativeFile::folderWritable(plan.target)) {
        plan.method = RenameOver;
        plan.temporary = NativeFile::temporaryBeside(plan.target);
    }
    return plan;
}

FileReplace::Result FileReplace::replace(Plan &plan, const QByteArray &bytes, quint32 attributes,
                                         const std::function<void()> &beforeTouching)
{
    NativeFile::Status status;
    if (plan.existed && NativeFile::status(plan.target, &status) && status.owner != ::geteuid()
        && !NativeFile::mayWrite(plan.target))
        return NotPermitted;
    QByteArray oldBytes;
    if (plan.existed && plan.regular && !NativeFile::read(plan.target, &oldBytes))
        return WriteFailed;
    if (plan.method == RenameOver) {
        const Attempt prepared = prepareTemporary(plan, bytes);
        if (prepared == Attempt::Failed)
            return WriteFailed;
        if (prepared == Attempt::Unable)
            plan.method = InPlace;
    }
    if (plan.method == InPlace && plan.regular
        && NativeFile::probeSpace(plan.target, bytes) == NativeFile::DoesNotFit)
        return WriteFailed;
    if (!oldBytes.isEmpty() && !plan.backup.isEmpty()
        && !writeBackup(plan, oldBytes, NativeFile::permissions(plan.target))) {
        if (plan.method == RenameOver)
            NativeFile::remove(plan.temporary);
        return BackupFailed;
    }
    if (beforeTouching)
        beforeTouching();
    if (plan.method == RenameOver) {
        if (renameOver(plan))
            return Replaced;
        plan.method = InPlace;
    }
    return inPlace(plan, bytes, oldBytes, attributes);
}

void FileReplace::setStepHook(StepHook hook)
{
    stepHook = hook;
}
