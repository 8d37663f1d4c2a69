#include <QtTest>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dirlister.h"
#include "platform/fileopen.h"
#include "platform/nativepath.h"
#include "platform/threadcalls.h"

class TestPlatform : public QObject
{
    Q_OBJECT

private:
    static void removeBelow(int dirFd)
    {
        DIR *dir = fdopendir(dirFd);
        if (!dir)
            return;
        while (struct dirent *e = readdir(dir)) {
            if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
                continue;
            const int sub = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0) {
                removeBelow(sub);
                unlinkat(dirfd(dir), e->d_name, AT_REMOVEDIR);
            } else {
                unlinkat(dirfd(dir), e->d_name, 0);
            }
        }
        closedir(dir);
    }

    // Walks the directory to its end and files the entries by name. The map sorts them, so the
    // comparison does not depend on the order in which the file system hands them out; a name
    // reported twice would show up only once.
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
            {".", DirLister::Folder},
            {"..", DirLister::Folder},
            {"sub", DirLister::Folder},
            {".hidden", DirLister::Folder},
            {"a.txt", DirLister::File},
            {".dotfile", DirLister::File},
            {"tosub", DirLister::Folder},
            {"toa", DirLister::File},
            {"dangling", DirLister::Broken},
            {"pipe", DirLister::Other},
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
        // Opened without the final slash, unlike the two above, so both spellings of a path are
        // covered.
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
        // join() comes before other is read, so the value written in the thread is visible without
        // a lock. The initial 0 fails the test if no id was stored.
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
        // How cheap the per-line yield is belongs to the benchmarks: a timed
        // check here failed whenever the machine was busy.
        yieldThread();
        QVERIFY(yieldInterval() >= 1);
    }

    // Random byte names, weighted towards the bytes that need care: every
    // one comes back from its shown form, and no shown form holds a
    // character that could break a line.
    void shownNamesLeadBackToTheirBytes()
    {
        QRandomGenerator rng(17);
        const QByteArray tricky("\\x\n\r\t\x7f\x80\xbf\xc2\x85\xe2\x80\xa8\xa9\xed\xa0\xf0\xf4\x90\xff"
                                "0aF:");
        for (int round = 0; round < 20000; ++round) {
            QByteArray name;
            const int length = int(rng.bounded(12));
            for (int k = 0; k < length; ++k)
                name += rng.bounded(2) ? tricky.at(int(rng.bounded(tricky.size())))
                                       : char(1 + rng.bounded(255));
            const QString shown = NativePath::toDisplay(name);
            QCOMPARE(NativePath::toNative(shown), name);
            QCOMPARE(NativePath::normalized(shown), shown);
            for (const QChar c : shown)
                QVERIFY(c.unicode() >= 0x20 && c.unicode() != 0x7F
                        && !(c.unicode() >= 0x80 && c.unicode() <= 0x9F) && c != QChar(0x2028)
                        && c != QChar(0x2029));
        }
        // Valid UTF-8 shows as its text; a single typed backslash stays one.
        QCOMPARE(NativePath::toDisplay(QByteArray("caf\xc3\xa9")), QString::fromUtf8("caf\xc3\xa9"));
        QCOMPARE(NativePath::toNative(QStringLiteral("C:\\dir\\x")), QByteArray("C:\\dir\\x"));
    }

    void readersNeverOpenSpecialFiles()
    {
        QTemporaryDir tmp;
        const QByteArray root = QFile::encodeName(tmp.path()) + "/";
        QCOMPARE(mkfifo(root + "pipe", 0600), 0);
        QElapsedTimer clock;
        clock.start();
        FileOpen source;
        QCOMPARE(source.open(tmp.path() + "/pipe"), FileOpen::NotRegular);
        QCOMPARE(source.open(tmp.path()), FileOpen::NotRegular);
        QCOMPARE(source.open("/dev/null"), FileOpen::NotRegular);
        QCOMPARE(source.open(tmp.path() + "/missing"), FileOpen::Failed);
        QCOMPARE(source.error(), ENOENT);
        QVERIFY(!source.file().isOpen());
        // A regular file opened after the refusals reads as usual.
        QFile plain(tmp.path() + "/plain");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("text");
        plain.close();
        QCOMPARE(source.open(tmp.path() + "/plain", QIODevice::Unbuffered), FileOpen::Opened);
        QCOMPARE(source.file().size(), qint64(4));
        QCOMPARE(source.file().readAll(), QByteArray("text"));
        // The bare stream reads the same bytes, and the size comes from the open.
        QCOMPARE(source.open(tmp.path() + "/plain"), FileOpen::Opened);
        QCOMPARE(source.openedSize(), qint64(4));
        QCOMPARE(source.stream().read(100), QByteArray("text"));
        QCOMPARE(source.stream().read(100), QByteArray());
        QVERIFY(clock.elapsed() < 1000);
    }

    // Paths longer than the system's limit are opened piece by piece, by
    // the file opener and the lister alike.
    void pathsPastTheLengthLimitOpen()
    {
        QTemporaryDir tmp;
        int fd = open(QFile::encodeName(tmp.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        QString path = tmp.path();
        const QByteArray segment(200, 's');
        for (int level = 0; level < 40; ++level) { // about 8,000 bytes
            QCOMPARE(mkdirat(fd, segment.constData(), 0755), 0);
            const int next = openat(fd, segment.constData(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
            QVERIFY(fd >= 0);
            path += "/" + QString::fromLatin1(segment);
        }
        const int f = openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0644);
        QCOMPARE(write(f, "deep", 4), ssize_t(4));
        close(f);
        close(fd);
        QVERIFY(path.size() > PATH_MAX + 1000);

        FileOpen source;
        QCOMPARE(source.open(path + "/deep.txt"), FileOpen::Opened);
        QCOMPARE(source.file().readAll(), QByteArray("deep"));
        QCOMPARE(DirLister::kindOf(path + "/"), DirLister::Folder);
        QStringList names;
        DirLister lister(path + "/");
        QVERIFY(lister.isOpen());
        while (lister.next())
            names << lister.name();
        names.sort();
        QCOMPARE(names, QStringList({".", "..", "deep.txt"}));
        // QTemporaryDir cannot remove a tree this deep: take it down level by
        // level from the top, relative to each folder.
        removeBelow(open(QFile::encodeName(tmp.path()).constData(), O_RDONLY | O_DIRECTORY));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
