#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

#include "platform/appdirs.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"

// Where the program keeps its files: beside the executable in a portable
// copy, in the user's folders (XDG_CONFIG_HOME, XDG_DATA_HOME, pointed into a
// scratch folder here) in an installed one, seeded from the installed
// defaults and kept from one start to the next.
class tst_AppDirs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void foldersFollowTheMarker_data();
    void foldersFollowTheMarker();
    void givenFolderHoldsEverything();
    void firstStartCopiesTheDefaults();
    void secondStartKeepsWhatTheFirstWrote();
    void upgradeAddsOnlyMissingKeys();
    void unreadableSettingsAreLeftAlone_data();
    void unreadableSettingsAreLeftAlone();
    void foldersThatCannotBeMadeAreReported();

private:
    AppDirs::Folders installed() const { return AppDirs::decide(program); }
    static void write(const QString &path, const QByteArray &bytes);
    static QByteArray read(const QString &path);

    std::unique_ptr<QTemporaryDir> scratch;
    QString program; // the installed copy's folder
    QString home;
};

namespace {
const QByteArray defaultIni = "[langlist]\nc=c/h\nrust=rs\n";
const QByteArray defaultHelp = "[General]\nballoon=1\n";
} // namespace

void tst_AppDirs::write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray tst_AppDirs::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(missing)";
    return file.readAll();
}

void tst_AppDirs::init()
{
    scratch.reset(new QTemporaryDir);
    QVERIFY(scratch->isValid());
    program = scratch->path() + "/usr/lib/morfind/";
    home = scratch->path() + "/home/";
    write(program + "morfind.ini", defaultIni);
    write(program + "input_追加する検索パス.help", defaultHelp);
    write(program + "list/c.lst", "int\n");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "data"));
}

void tst_AppDirs::cleanup()
{
    setAppFolder(QString());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    scratch.reset();
}

void tst_AppDirs::foldersFollowTheMarker_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("data");
    QTest::newRow("portable copy") << true << ""
                                   << "";
    QTest::newRow("installed copy") << false << "config/morfind/"
                                    << "data/morfind/";
}

// The folders are named "morfind" whatever the application is called
// (here the test's own name).
void tst_AppDirs::foldersFollowTheMarker()
{
    QFETCH(bool, marker);
    QFETCH(QString, config);
    QFETCH(QString, data);
    if (marker)
        write(program + "portable", QByteArray());
    const AppDirs::Folders f = installed();
    const QString base = marker ? program : home;
    QCOMPARE(f.program, program);
    QCOMPARE(f.config, base + config);
    QCOMPARE(f.data, base + data);
    QCOMPARE(f.portable, marker);
}

void tst_AppDirs::givenFolderHoldsEverything()
{
    setAppFolder(scratch->path());
    const QString folder = scratch->path() + "/";
    QCOMPARE(AppDirs::programFolder(), folder);
    QCOMPARE(AppDirs::configFolder(), folder);
    QCOMPARE(AppDirs::dataFolder(), folder);
    QCOMPARE(appFolder(), folder);
    QVERIFY(AppDirs::current().portable);
}

void tst_AppDirs::firstStartCopiesTheDefaults()
{
    const AppDirs::Folders f = installed();
    QCOMPARE(prepareAppFolders(f), QStringList());
    QCOMPARE(read(f.config + "morfind.ini"), defaultIni);
    QCOMPARE(read(f.config + "input_追加する検索パス.help"), defaultHelp);
    QVERIFY(QFileInfo(f.data).isDir());
    // Read-only data stays where it was installed.
    QVERIFY(!QFile::exists(f.config + "list"));
    QCOMPARE(QDir(f.config).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList({"input_追加する検索パス.help", "morfind.ini"}));

    // A portable copy's defaults are its files: nothing is copied anywhere.
    write(program + "portable", QByteArray());
    QCOMPARE(AppDirs::seed(installed()), QStringList());
}

void tst_AppDirs::secondStartKeepsWhatTheFirstWrote()
{
    const AppDirs::Folders f = installed();
    prepareAppFolders(f);
    ConfigStore &store = ConfigStore::instance();
    store.readSettings(f.config);
    store.tabcolm = 2;
    store.writeSettings(f.config);
    write(f.config + "input_追加する検索パス.help", "[General]\nballoon=moved\n");
    const QByteArray settings = read(f.config + "morfind.ini");

    QCOMPARE(prepareAppFolders(installed()), QStringList());
    QCOMPARE(read(f.config + "morfind.ini"), settings);
    QCOMPARE(read(f.config + "input_追加する検索パス.help"), QByteArray("[General]\nballoon=moved\n"));
    store.readSettings(f.config);
    QCOMPARE(store.tabcolm, 2);
    QCOMPARE(store.langNames, QStringList({"c", "rust"}));
}

// A newer installed default brings its new keys and languages; the user's
// values, the user's own keys and bytes that are not UTF-8 stay.
void tst_AppDirs::upgradeAddsOnlyMissingKeys()
{
    const AppDirs::Folders f = installed();
    write(f.config + "morfind.ini", "\xEF\xBB\xBF[General]\neditor=/opt/\xE9\x64it\ntabcolm=2\n\n"
                                    "[langlist]\nc=c\nmine=mn\n");
    write(program + "morfind.ini", "[General]\ntabcolm=4\nnewkey=1\n\n[langlist]\nc=c/h\ngo=go\n");
    QCOMPARE(mergeDefaultSettings(f.config + "morfind.ini", program + "morfind.ini"), 2);
    QCOMPARE(QString::fromLatin1(read(f.config + "morfind.ini")),
             QString::fromLatin1("\xEF\xBB\xBF[General]\neditor=/opt/\xE9\x64it\nnewkey=1\ntabcolm=2\n\n"
                                 "[langlist]\nc=c\ngo=go\nmine=mn\n"));
    // Nothing missing: the file is not written again.
    QCOMPARE(mergeDefaultSettings(f.config + "morfind.ini", program + "morfind.ini"), 0);
}

void tst_AppDirs::unreadableSettingsAreLeftAlone_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("a folder in its place") << false;
    QTest::newRow("a fifo in its place") << true;
}

// Neither read (a fifo would stop the start-up) nor replaced, and no
// backup made of it.
void tst_AppDirs::unreadableSettingsAreLeftAlone()
{
    QFETCH(bool, fifo);
    const AppDirs::Folders f = installed();
    const QString path = f.config + "morfind.ini";
    QVERIFY(QDir().mkpath(f.config));
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(path));
    QCOMPARE(prepareAppFolders(f), QStringList());
    QCOMPARE(mergeDefaultSettings(path, program + "morfind.ini"), 0);
    // Still the folder or the fifo, not a settings file.
    QVERIFY(QFileInfo::exists(path) && !QFileInfo(path).isFile());
    QVERIFY(!QFile::exists(path + ".bak1"));
}

void tst_AppDirs::foldersThatCannotBeMadeAreReported()
{
    write(home + "data/morfind", "a file where the folder should be");
    const AppDirs::Folders f = installed();
    QCOMPARE(prepareAppFolders(f), QStringList{"cannot create " + f.data});
    QCOMPARE(read(f.config + "morfind.ini"), defaultIni);
}

QTEST_GUILESS_MAIN(tst_AppDirs)
#include "tst_appdirs.moc"
