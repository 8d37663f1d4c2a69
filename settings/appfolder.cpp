#include "appfolder.h"

#include <QSettings>
#include <QTemporaryDir>

#include "configstore.h"
#include "inibytes.h"
#include "platform/appdirs.h"
#include "platform/inicopy.h"
#include "platform/ownfileread.h"

namespace {
const char settingsFileName[] = "morfind.ini";
const char utf8Bom[] = "\xEF\xBB\xBF";
} // namespace

QString appFolder()
{
    return AppDirs::configFolder();
}

void setAppFolder(const QString &folder)
{
    AppDirs::useFolder(folder);
}

QStringList prepareAppFolders(const AppDirs::Folders &folders)
{
    QStringList failed;
    const QStringList copied = AppDirs::seed(folders, &failed);
    QStringList messages;
    for (const QString &path : qAsConst(failed))
        messages << QStringLiteral("cannot create %1").arg(path);
    // A portable copy's settings are its defaults; a file just copied has them all.
    if (folders.portable || copied.contains(QLatin1String(settingsFileName)))
        return messages;
    mergeDefaultSettings(folders.config + QLatin1String(settingsFileName),
                         folders.program + QLatin1String(settingsFileName));
    return messages;
}

int mergeDefaultSettings(const QString &userIni, const QString &defaultIni)
{
    QByteArray old;
    const QTemporaryDir scratch;
    if (!scratch.isValid() || OwnFileRead::readAll(userIni, &old) != OwnFileRead::Read)
        return 0;
    const QString copy = scratch.filePath(QLatin1String(settingsFileName));
    if (!OwnFileRead::saveFile(copy, IniBytes::escapeFile(old)))
        return 0;

    int added = 0;
    {
        const IniCopy defaultsCopy(defaultIni);
        QSettings defaults(defaultsCopy.path(), QSettings::IniFormat);
        defaults.setIniCodec("UTF-8");
        QSettings user(copy, QSettings::IniFormat);
        user.setIniCodec("UTF-8");
        for (const QString &key : defaults.allKeys()) {
            if (user.contains(key))
                continue;
            user.setValue(key, defaults.value(key));
            ++added;
        }
    }
    QByteArray merged;
    if (added == 0 || OwnFileRead::readAll(copy, &merged) != OwnFileRead::Read)
        return 0;
    ConfigStore::backupSettingsFile(userIni);
    // Written as the store writes it: UTF-8 with a byte-order mark.
    QByteArray bytes = IniBytes::restoreFile(merged);
    if (!bytes.startsWith(utf8Bom))
        bytes.prepend(utf8Bom);
    return OwnFileRead::saveFile(userIni, bytes) ? added : 0;
}
