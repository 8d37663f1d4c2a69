#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogs/inputfolderdialog.h"
#include "dialogs/userassist.h"
#include "engine/searchlogreader.h"
#include "platform/inicopy.h"
#include "platform/ownfilenotices.h"
#include "platform/ownfileread.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "settings/keywordhistory.h"
#include "tests/hangguard.h"
#include "views/languageconfig.h"

namespace {

enum class Kind { Fifo, DeviceLink, TooLarge };

// What stands at a path, told from lstat: a special file must still be
// there, unchanged, after every reader and writer.
QString standing(const QString &path)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (lstat(name.constData(), &st) != 0)
        return "nothing";
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISLNK(st.st_mode)) {
        char target[256] = {};
        const ssize_t n = readlink(name.constData(), target, sizeof target - 1);
        return "link to " + QString::fromLocal8Bit(target, int(qMax<ssize_t>(n, 0)));
    }
    if (S_ISREG(st.st_mode))
        return QString("file of %1 bytes").arg(qint64(st.st_size));
    return "other";
}

bool make(Kind kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::Fifo:
        return HangGuard::makeFifo(name);
    case Kind::DeviceLink:
        return symlink("/dev/zero", name.constData()) == 0;
    case Kind::TooLarge: {
        // Sparse: past the bound without writing it.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(OwnFileRead::defaultLimit + 1);
    }
    }
    return false;
}

QString refusal(Kind kind, const QString &path)
{
    if (kind == Kind::TooLarge)
        return QString("大きすぎるので読み込みません（%L2 バイト）: %1")
            .arg(path)
            .arg(OwnFileRead::defaultLimit + 1);
    return "通常のファイルではないので読み込みません: " + path;
}

// One reader or writer of one of the program's files in the folder.
struct Reader
{
    const char *name;
    QString file;
    std::function<void(const QString &folder)> run;
};

QList<Reader> readers()
{
    return {
        {"keyword history load", "keywordhistory.ini",
         [](const QString &folder) {
             KeywordHistory history(10, folder);
             history.load();
             QVERIFY(history.entries.isEmpty());
         }},
        {"keyword history save", "keywordhistory.ini",
         [](const QString &folder) {
             KeywordHistory history(10, folder);
             history.add("kept in memory", false, false, false);
             history.save();
         }},
        {"settings read", "morfind.ini",
         [](const QString &folder) { ConfigStore::instance().readSettings(folder); }},
        {"settings write", "morfind.ini",
         [](const QString &folder) { ConfigStore::instance().writeSettings(folder); }},
        {"upgrade's merge of the defaults", "morfind.ini",
         [](const QString &folder) {
             QVERIFY(OwnFileRead::saveFile(folder + "list/defaults.ini", "[General]\ntabcolm=4\n"));
             QCOMPARE(mergeDefaultSettings(folder + "morfind.ini", folder + "list/defaults.ini"), 0);
         }},
        {"sibling editor's colours", "moredit.ini",
         [](const QString &folder) { ConfigStore::instance().readSettings(folder); }},
        {"language definition", "list/cpp.lst",
         [](const QString &folder) { LanguageConfig::instance().load(folder + "list/cpp.lst"); }},
        {"help balloons", "input_x.help",
         [](const QString &folder) {
             QDialog owner;
             UserAssist assist(folder + "input_x.help", &owner);
             QVERIFY(owner.findChildren<QDialog *>().isEmpty());
         }},
        {"path history dialog", "inputpath.ini",
         [](const QString &folder) { InputFolderDialog dialog("path", folder); }},
        {"search log", "morfind.log",
         [](const QString &folder) {
             SearchLogReader reader(2048);
             QVERIFY(!reader.open(folder + "morfind.log"));
         }},
    };
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class tst_OwnFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void specialFilesAreRefusedWithAMessage_data();
    void specialFilesAreRefusedWithAMessage();
    void wholeReadsAndStarts_data();
    void wholeReadsAndStarts();
    void iniCopyWritesOnlyAChangedCopy();

private:
    std::unique_ptr<QTemporaryDir> appDir;
};

void tst_OwnFiles::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    QDir().mkpath(appFolder() + "list");
    OwnFileNotices::instance().takeWaiting();
}

void tst_OwnFiles::specialFilesAreRefusedWithAMessage_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<Kind>("kind");
    const QList<Reader> all = readers();
    for (int i = 0; i < all.size(); ++i) {
        QTest::addRow("%s, fifo", all.at(i).name) << i << Kind::Fifo;
        QTest::addRow("%s, link to /dev/zero", all.at(i).name) << i << Kind::DeviceLink;
        // A log has no bound of its own: it is read a piece at a time.
        if (all.at(i).file != "morfind.log")
            QTest::addRow("%s, past the bound", all.at(i).name) << i << Kind::TooLarge;
    }
}

// Each reader returns at once with what it has without the file, reports
// the refusal once, and leaves the special file as it was.
void tst_OwnFiles::specialFilesAreRefusedWithAMessage()
{
    QFETCH(int, reader);
    QFETCH(Kind, kind);
    const Reader r = readers().at(reader);
    const QString path = appFolder() + r.file;
    QVERIFY(make(kind, path));
    const QString before = standing(path);
    {
        const HangGuard guard({QFile::encodeName(path)});
        r.run(appFolder());
        QVERIFY(!guard.rescued());
    }
    QCOMPARE(OwnFileNotices::instance().takeWaiting(), QStringList{refusal(kind, path)});
    QCOMPARE(standing(path), before);
}

void tst_OwnFiles::wholeReadsAndStarts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<QByteArray>("start");
    const QByteArray big(200000, 'x');
    QTest::newRow("empty")
        << QByteArray() << qint64(10) << int(OwnFileRead::Read) << QByteArray() << QByteArray();
    QTest::newRow("at the bound") << QByteArray("0123456789") << qint64(10) << int(OwnFileRead::Read)
                                  << QByteArray("0123456789") << QByteArray("0123456789");
    QTest::newRow("one past the bound")
        << QByteArray("0123456789a") << qint64(10) << int(OwnFileRead::Refused) << QByteArray()
        << QByteArray("0123456789");
    QTest::newRow("several chunks") << big << qint64(big.size()) << int(OwnFileRead::Read) << big << big;
}

// A whole read gives the file or nothing; a start gives at most its bound.
void tst_OwnFiles::wholeReadsAndStarts()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, limit);
    QFETCH(int, status);
    QFETCH(QByteArray, whole);
    QFETCH(QByteArray, start);
    const QString path = appFolder() + "f.ini";
    QVERIFY(OwnFileRead::saveFile(path, content));
    QByteArray bytes = "stale";
    QCOMPARE(int(OwnFileRead::readAll(path, &bytes, limit, OwnFileRead::Quiet)), status);
    QCOMPARE(bytes, whole);
    QCOMPARE(int(OwnFileRead::readStart(path, limit, &bytes, OwnFileRead::Quiet)), int(OwnFileRead::Read));
    QCOMPARE(bytes, start);
    QCOMPARE(int(OwnFileRead::readAll(appFolder() + "none.ini", &bytes)), int(OwnFileRead::Missing));
    QVERIFY(OwnFileRead::lastMessage().isEmpty());
    QVERIFY(OwnFileNotices::instance().takeWaiting().isEmpty());
}

// The file is rewritten only when QSettings changed the copy, and keeps its
// inode otherwise (a sibling tool's watch sees no change).
void tst_OwnFiles::iniCopyWritesOnlyAChangedCopy()
{
    const QString path = appFolder() + "f.ini";
    QVERIFY(OwnFileRead::saveFile(path, "[a]\nb=1\n"));
    auto inode = [&path] {
        struct stat st;
        return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t before = inode();
    {
        IniCopy copy(path);
        QSettings(copy.path(), QSettings::IniFormat).value("a/b");
        QVERIFY(copy.commit());
    }
    QCOMPARE(inode(), before);
    {
        IniCopy copy(path);
        QSettings(copy.path(), QSettings::IniFormat).setValue("a/c", 2);
        QVERIFY(copy.commit());
    }
    QByteArray bytes;
    QCOMPARE(int(OwnFileRead::readAll(path, &bytes)), int(OwnFileRead::Read));
    QCOMPARE(bytes, QByteArray("[a]\nb=1\nc=2\n"));
}

QTEST_MAIN(tst_OwnFiles)
#include "tst_ownfiles.moc"
