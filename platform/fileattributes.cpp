#include "fileattributes.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Qt's owner, group and other flags beside the mode bit each one stands for.
// The "user" flags are left out: they describe the running process's access,
// not the file.
struct PermissionBit
{
    QFileDevice::Permission flag;
    quint32 mode;
};

constexpr PermissionBit permissionBits[] = {
    {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
    {QFileDevice::ReadGroup, 0040}, {QFileDevice::WriteGroup, 0020}, {QFileDevice::ExeGroup, 0010},
    {QFileDevice::ReadOther, 0004}, {QFileDevice::WriteOther, 0002}, {QFileDevice::ExeOther, 0001},
};

} // namespace

quint32 getFileAttributes(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return InvalidFileAttributes;
    const QFileDevice::Permissions permissions = info.permissions();
    quint32 mode = 0;
    for (const PermissionBit &bit : permissionBits) {
        if (permissions.testFlag(bit.flag))
            mode |= bit.mode;
    }
    return mode;
}

bool setFileAttributes(const QString &path, quint32 attributes)
{
    if (path.isEmpty() || attributes == InvalidFileAttributes || !QFileInfo::exists(path))
        return false;
    QFileDevice::Permissions permissions;
    for (const PermissionBit &bit : permissionBits) {
        if (attributes & bit.mode)
            permissions |= bit.flag;
    }
    return QFile::setPermissions(path, permissions);
}
