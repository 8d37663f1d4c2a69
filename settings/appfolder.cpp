/*
 * Returns the folder last given to setAppFolder, completed with "/"; while that is empty, the
 * executable's folder is looked up on each call.
 */
#include "appfolder.h"

#include <QCoreApplication>

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString appFolder()
{
    const QString &folder = overrideFolder();
    if (!folder.isEmpty())
        return folder;
    return QCoreApplication::applicationDirPath() + "/";
}

void setAppFolder(const QString &folder)
{
    QString f = folder;
    if (!f.isEmpty() && !f.endsWith('/'))
        f += '/';
    overrideFolder() = f;
}
