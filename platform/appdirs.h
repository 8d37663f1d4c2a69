#ifndef APPDIRS_H
#define APPDIRS_H

#include <QString>
#include <QStringList>

// Where the program's own files are, for the window program and
// morfind-grep alike. A copy with a file named "portable" beside its
// executable (the build tree, an unpacked copy) keeps everything in the
// executable's folder; an installed copy keeps the user's settings and
// histories in the configuration location and logs in the data location,
// both in folders named "morfind" whatever the application's name, and
// reads its defaults, language lists and help pages from the executable's
// folder. Every path given out ends with "/".
class AppDirs
{
public:
    struct Folders
    {
        QString program; // list/, doc/, the installed defaults; read only
        QString config;  // morfind.ini, the histories, the help files written back
        QString data;    // morfind.log, morfindlog/, the replace journal
        bool portable = false;
    };

    // The folders of a program whose executable lies in programFolder. The
    // user's folders follow XDG_CONFIG_HOME and XDG_DATA_HOME.
    static Folders decide(const QString &programFolder);

    // The folders of this process: decided at the first call from the
    // executable's folder, unless useFolder() gave one. Main thread only.
    static Folders current();
    static QString programFolder() { return current().program; }
    static QString configFolder() { return current().config; }
    static QString dataFolder() { return current().data; }

    // Every file of the process in one folder, as a portable copy keeps
    // them; tests give a scratch folder. An empty folder undoes it. Main
    // thread only.
    static void useFolder(const QString &folder);

    // Creates the configuration and data folders and copies each file of
    // the installed defaults (morfind.ini and the help files) that the
    // configuration folder lacks. Files already there are never touched.
    // Returns the names copied; the folders not made and the files not
    // copied go to failed.
    static QStringList seed(const Folders &folders, QStringList *failed = nullptr);

    // The installed defaults copied by seed(): names in the program folder.
    static QStringList defaultFiles(const QString &programFolder);
};

#endif
