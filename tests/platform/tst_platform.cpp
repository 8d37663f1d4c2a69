#include <QtTest>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dirlister.h"
#include "platform/threadcalls.h"

class TestPlatform : public QObject
{
    Q_OBJECT

private:
    static QMap<QString, DirLister::Kind> listing(const QString &dir)
    {
        QMap<QString, DirLister::Kind> out;
        DirLister lister(dir);
        while (lister.next())
            out.insert(lister.name(), lister.kind());
        return out;
    }

private slots:
    void listsEveryEntryWithItsKind()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + "/";
        QVERIFY(QDir().mkpath(root + "sub"));
        QVERIFY(QDir().mkpath(root + ".hidden"));
        QFile f(root + "a.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QFile h(root + ".dotfile");
        QVERIFY(h.open(QIODevice::WriteOnly));
        h.close();
        QVERIFY(QFile::link(root + "sub", root + "tosub"));
        QVERIFY(QFile::link(root + "a.txt", root + "toa"));
        QVERIFY(QFile::link(root + "missing", root + "dangling"));
        QCOMPARE(mkfifo(QFile::encodeName(root + "pipe").constData(), 0600), 0);
        // A non-ASCII name comes back decoded like QFile::decodeName.
        QFile odd(QFile::decodeName(QByteArray(QFile::encodeName(root)) + "caf\xc3\xa9"));
        QVERIFY(odd.open(QIODevice::WriteOnly));
        odd.close();

        const QMap<QString, DirLister::Kind> got = listing(root);
        const QMap<QString, DirLister::Kind> want{
            {".", DirLister::Folder},        {"..", DirLister::Folder},
            {"sub", DirLister::Folder},      {".hidden", DirLister::Folder},
            {"a.txt", DirLister::File},      {".dotfile", DirLister::File},
            {"tosub", DirLister::Folder},    {"toa", DirLister::File},
            {"dangling", DirLister::Broken}, {"pipe", DirLister::Other},
            {QString::fromUtf8("caf\xc3\xa9"), DirLister::File},
        };
        QCOMPARE(got, want);
    }

    void identityFollowsLinks()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + "/";
        QVERIFY(QDir().mkpath(root + "real"));
        QVERIFY(QDir().mkpath(root + "other"));
        QVERIFY(QFile::link(root + "real", root + "link"));
        DirLister real(root + "real/");
        DirLister link(root + "link/");
        DirLister other(root + "other");
        QVERIFY(real.isOpen() && link.isOpen() && other.isOpen());
        QCOMPARE(link.device(), real.device());
        QCOMPARE(link.inode(), real.inode());
        QVERIFY(other.inode() != real.inode());
    }

    void unlistableDirectoryGivesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "/nonexistent/morfind/dir/";
        QTest::newRow("a file") << QString(MORFIND_FILE_PATH);
    }
    void unlistableDirectoryGivesNothing()
    {
        QFETCH(QString, path);
        DirLister lister(path);
        QVERIFY(!lister.isOpen());
        QVERIFY(!lister.next());
    }

    void threadIdsAreStableAndDistinct()
    {
        const int mine = currentThreadId();
        QCOMPARE(currentThreadId(), mine);
        QVERIFY(mine > 0);
        int other = 0;
        std::thread t([&other] { other = currentThreadId(); });
        t.join();
        QVERIFY(other > 0);
        QVERIFY(other != mine);
    }

    void sleepsLastAtLeastTheirTime()
    {
        QElapsedTimer clock;
        clock.start();
        sleepMs(20);
        QVERIFY(clock.elapsed() >= 20);
        clock.restart();
        sleepUs(3000);
        QVERIFY(clock.nsecsElapsed() >= 3000000);
        // The yield is cheap enough to call per line: a million calls in
        // well under a second even when every interval-th call yields.
        clock.restart();
        for (int i = 0; i < 1000000; ++i)
            yieldThread();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(yieldInterval() >= 1);
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
