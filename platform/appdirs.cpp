#include "appdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/ownfileread.h"

namespace {
const char portableMarker[] = "portable";
const char folderName[] = "morfind";

QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The generic locations, not the per-application ones: the test programs
// and morfind-grep have other application names but share the folders.
QString userFolder(QStandardPaths::StandardLocation location)
{
    return withSlash(QStandardPaths::writableLocation(location)) + QLatin1String(folderName)
           + QLatin1Char('/');
}

QString &givenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

AppDirs::Folders AppDirs::decide(const QString &programFolder)
{
    Folders f;
    f.program = withSlash(programFolder);
    f.portable = QFileInfo::exists(f.program + QLatin1String(portableMarker));
    if (f.portable) {
        f.config = f.program;
        f.data = f.program;
        return f;
    }
    f.config = userFolder(QStandardPaths::GenericConfigLocation);
    f.data = userFolder(QStandardPaths::GenericDataLocation);
    return f;
}

AppDirs::Folders AppDirs::current()
{
    const QString &given = givenFolder();
    if (!given.isEmpty())
        return Folders{given, given, given, true};
    static const Folders decided = decide(QCoreApplication::applicationDirPath());
    return decided;
}

void AppDirs::useFolder(const QString &folder)
{
    givenFolder() = withSlash(folder);
}

QStringList AppDirs::defaultFiles(const QString &programFolder)
{
    QStringList names{QStringLiteral("morfind.ini")};
    names += QDir(programFolder).entryList({QStringLiteral("*.help")}, QDir::Files, QDir::Name);
    return names;
}

QStringList AppDirs::seed(const Folders &folders, QStringList *failed)
{
    QStringList copied;
    for (const QString &folder : {folders.config, folders.data}) {
        if (!QDir().mkpath(folder) && failed)
            *failed << folder;
    }
    if (folders.config == folders.program)
        return copied;
    for (const QString &name : defaultFiles(folders.program)) {
        const QString source = folders.program + name;
        const QString target = folders.config + name;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // Read as the program reads its own files; the copy is a new file
        // of the user's, writable whatever the installed file's mode.
        QByteArray bytes;
        const OwnFileRead::Status read = OwnFileRead::readAll(source, &bytes);
        if (read == OwnFileRead::Missing)
            continue;
        if (read == OwnFileRead::Read && OwnFileRead::saveFile(target, bytes))
            copied << name;
        else if (failed)
            *failed << target;
    }
    return copied;
}
