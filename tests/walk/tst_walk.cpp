#include <QtTest>

#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "engine/resultline.h"
#include "platform/fileopen.h"
#include "platform/nativepath.h"
#include "searchharness.h"

namespace {

QByteArray native(const QString &path)
{
    return NativePath::toNative(path);
}

// Writes a file named by the system's bytes.
bool writeNative(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

// The bytes of the file a shown path leads to, read the way the preview
// reads it; empty when it leads nowhere.
QByteArray readShown(const QString &shown)
{
    FileOpen source;
    if (source.open(shown) != FileOpen::Opened)
        return QByteArray();
    return source.file().readAll();
}

// Removes a tree below a folder descriptor, entry by entry relative to it,
// so that trees deeper than the path-length limit go too.
void removeBelow(int dirFd)
{
    DIR *dir = fdopendir(dirFd);
    if (!dir)
        return;
    while (struct dirent *e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            fchmodat(dirfd(dir), e->d_name, 0755, 0);
            const int sub = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY);
            if (sub >= 0)
                removeBelow(sub);
            unlinkat(dirfd(dir), e->d_name, AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), e->d_name, 0);
        }
    }
    closedir(dir);
}

// Runs the rest of a scope with the effective user of nobody when the test
// runs as root, so that folder and file permissions refuse as they do for a
// user. The fixture's root must be open to others.
class Unprivileged
{
public:
    Unprivileged()
    {
        if (geteuid() == 0)
            dropped = seteuid(65534) == 0;
    }
    ~Unprivileged()
    {
        if (dropped)
            (void)!seteuid(0);
    }
    // Permissions are in force (not root, or root given up).
    bool effective() const { return dropped || geteuid() != 0; }

private:
    bool dropped = false;
};

// Opens the fifo for writing once a reader waits on it, after delayMs: a
// loader that blocked in open() then sees the end of the data and goes on,
// so a test of the unfixed engine fails instead of hanging.
class FifoRescue
{
public:
    FifoRescue(const QByteArray &fifo, int delayMs)
        : worker([this, fifo, delayMs] {
            for (int waited = 0; waited < delayMs && !stop; waited += 10)
                QThread::msleep(10);
            while (!stop) {
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    rescued = true;
                    ::close(fd);
                }
                QThread::msleep(10);
            }
        })
    {
    }
    ~FifoRescue()
    {
        stop = true;
        worker.join();
    }
    std::atomic<bool> rescued{false};

private:
    std::atomic<bool> stop{false};
    std::thread worker;
};

QString linesOf(QStringList lines)
{
    lines.sort();
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

class TestWalk : public QObject
{
    Q_OBJECT

    ScanSettings settings;

    static Search searchFor(const QStringList &paths, const QString &keyword = QStringLiteral("hit"))
    {
        Search s;
        s.paths = paths;
        s.keyword1 = keyword;
        return s;
    }

    // The errors or warnings with the fixture root cut out, sorted.
    static QString relative(const QStringList &lines, const QString &root)
    {
        QStringList out;
        for (QString line : lines)
            out << line.replace(root, QString());
        return linesOf(out);
    }

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("morfind.engine.debug=false")); }

    // Forty folders, each with two links to the next: every path through
    // them is a different text for the same forty folders, 2^40 of them.
    void linkedFoldersAreSearchedOnce_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one sub-directory walker") << 2;
        QTest::newRow("every pool thread") << 0;
    }
    void linkedFoldersAreSearchedOnce()
    {
        QFETCH(int, threads);
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const int levels = 40;
        for (int i = 0; i < levels; ++i)
            writeFile(d + QString("f%1/t%1.txt").arg(i), "hit\n");
        for (int i = 0; i + 1 < levels; ++i) {
            QVERIFY(QFile::link(d + QString("f%1").arg(i + 1), d + QString("f%1/a").arg(i)));
            QVERIFY(QFile::link(d + QString("f%1").arg(i + 1), d + QString("f%1/b").arg(i)));
        }
        QElapsedTimer clock;
        clock.start();
        const Outcome out = runEngine(searchFor({d + "f0/"}), settings, threads, 20000);
        QVERIFY2(out.ended, qPrintable(QString("still walking after %1 ms").arg(clock.elapsed())));
        QVERIFY(!out.aborted);
        // Each folder's file once, through whichever link came first.
        QStringList names;
        for (const QString &line : out.results)
            if (line.startsWith("::"))
                names << QFileInfo(line).fileName();
        QStringList want;
        for (int i = 0; i < levels; ++i)
            want << QString("t%1.txt").arg(i);
        names.sort();
        want.sort();
        QCOMPARE(names, want);
        QCOMPARE(out.hitLines, levels);
        // The other link of each folder is reported as not followed.
        QCOMPARE(out.warnings.size(), levels - 1);
        for (const QString &w : out.warnings)
            QVERIFY2(w.startsWith("Warning link to a folder already searched:" + d + "f0/"), qPrintable(w));
    }

    // What the link guard must leave alone: search paths that overlap and
    // links out of the tree. A link into the tree is not followed, the folder
    // it reaches being searched under its own name; a link back up the tree
    // ends.
    void foldersWithoutLinksAreListedEachTimeTheyAreReached()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "plain/x.txt", "hit\n");
        writeFile(d + "plain/sub/y.txt", "hit\n");
        const Outcome overlap = runEngine(searchFor({d + "plain/", d + "plain/sub/"}), settings);
        QVERIFY(overlap.ended && !overlap.aborted);
        QCOMPARE(render(overlap.results, d), QString("::plain/sub/y.txt\n      1:    1:hit\n"
                                                     "::plain/sub/y.txt\n      1:    1:hit\n"
                                                     "::plain/x.txt\n      1:    1:hit\n"));
        QCOMPARE(overlap.warnings, QStringList());

        writeFile(d + "top/a.txt", "hit\n");
        writeFile(d + "top/real/b.txt", "hit\n");
        writeFile(d + "outside/c.txt", "hit\n");
        QVERIFY(QFile::link(d + "top/real", d + "top/link"));
        QVERIFY(QFile::link(d + "outside", d + "top/out"));
        QVERIFY(QFile::link(d + "top", d + "top/real/up")); // a cycle
        const Outcome out = runEngine(searchFor({d + "top/"}), settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d), QString("::top/a.txt\n      1:    1:hit\n"
                                                 "::top/out/c.txt\n      1:    1:hit\n"
                                                 "::top/real/b.txt\n      1:    1:hit\n"));
        QCOMPARE(relative(out.warnings, d),
                 QString("Warning link to a folder already searched:top/link/\n"
                         "Warning link to a folder already searched:top/real/up/\n"));
    }

    // Link cycles, links into the tree, a diamond of links outside it, a
    // link into another link's target and a cycle outside: which links are
    // followed, and so every name reported, is the same in every run.
    void linksGiveOneResultWhateverTheTiming()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const QString root = d + "root/";
        writeFile(root + "a/x.txt", "hit\n");
        writeFile(root + "a/b/y.txt", "hit\n");
        writeFile(root + "c/z.txt", "hit\n");
        writeFile(d + "out/P/f.txt", "hit\n");
        writeFile(d + "out/P/deep/k.txt", "hit\n");
        writeFile(d + "out/Q/h.txt", "hit\n");
        writeFile(d + "out/S/g.txt", "hit\n");
        QVERIFY(QFile::link(root, root + "a/b/up"));
        QVERIFY(QFile::link("..", root + "c/back"));
        QVERIFY(QFile::link(root + "a", root + "c/side"));
        QVERIFY(QFile::link(d + "out/P", root + "p"));
        QVERIFY(QFile::link(d + "out/Q", root + "q"));
        QVERIFY(QFile::link(d + "out/P/deep", root + "t"));
        QVERIFY(QFile::link(d + "out/S", d + "out/P/s"));
        QVERIFY(QFile::link(d + "out/S", d + "out/Q/s"));
        QVERIFY(QFile::link(d + "out/P", d + "out/S/back"));
        const QString results = "::a/b/y.txt\n      1:    1:hit\n"
                                "::a/x.txt\n      1:    1:hit\n"
                                "::c/z.txt\n      1:    1:hit\n"
                                "::p/deep/k.txt\n      1:    1:hit\n"
                                "::p/f.txt\n      1:    1:hit\n"
                                "::p/s/g.txt\n      1:    1:hit\n"
                                "::q/h.txt\n      1:    1:hit\n";
        const QString warnings = "Warning link to a folder already searched:a/b/up/\n"
                                 "Warning link to a folder already searched:c/back/\n"
                                 "Warning link to a folder already searched:c/side/\n"
                                 "Warning link to a folder already searched:p/s/back/\n"
                                 "Warning link to a folder already searched:q/s/\n"
                                 "Warning link to a folder already searched:t/\n";
        // Every other run with one sub-directory walker, which lists the
        // folders in one order only.
        for (int run = 0; run < 100; ++run) {
            const Outcome out = runEngine(searchFor({root}), settings, run % 2 ? 2 : 0);
            QVERIFY(out.ended && !out.aborted);
            QCOMPARE(render(out.results, root), results);
            QCOMPARE(relative(out.warnings, root), warnings);
            QCOMPARE(out.hitFiles, 7);
        }
    }

    // A link into any search path, one given through a link too, is not
    // followed: that search path lists the folder under its own name.
    void linksIntoASearchPathAreNotFollowed()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "real/a.txt", "hit\n");
        writeFile(d + "real/sub/b.txt", "hit\n");
        writeFile(d + "two/c.txt", "hit\n");
        QVERIFY(QFile::link(d + "real", d + "lnk"));
        QVERIFY(QFile::link(d + "real/sub", d + "real/in"));
        QVERIFY(QFile::link(d + "two", d + "real/y"));
        QVERIFY(QFile::link(d + "real", d + "two/x"));
        const Outcome out = runEngine(searchFor({d + "lnk/", d + "two/"}), settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d), QString("::lnk/a.txt\n      1:    1:hit\n"
                                                 "::lnk/sub/b.txt\n      1:    1:hit\n"
                                                 "::two/c.txt\n      1:    1:hit\n"));
        QCOMPARE(relative(out.warnings, d), QString("Warning link to a folder already searched:lnk/in/\n"
                                                    "Warning link to a folder already searched:lnk/y/\n"
                                                    "Warning link to a folder already searched:two/x/\n"));
    }

    // A file listed as regular is replaced by a fifo before a loader opens
    // it: open() waited for a writer for ever, and an abort never got through.
    void fileSwappedForAFifoIsReportedNotWaitedOn()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "a.txt", "hit\n");
        writeFile(d + "b.txt", "hit\n");
        writeFile(d + "c.skip", "hit\n");
        const QByteArray fifo = native(d + "a.txt");
        std::atomic<bool> swapped{false};
        FifoRescue rescue(fifo, 5000);
        QElapsedTimer clock;
        clock.start();
        // The walker reports the excluded file after listing the folder and
        // before it queues the folder's files: the swap lands between
        // listing and opening.
        ScanSettings excluding = settings;
        excluding.excusionfile = QStringList{".skip"};
        const Outcome out = runEngine(searchFor({d}), excluding, 0, 20000, [&](TextGrepCore *engine) {
            QObject::connect(
                engine, &TextGrepCore::WarningMsg, engine,
                [&](const QString &) {
                    if (!swapped.exchange(true)) {
                        ::unlink(fifo.constData());
                        ::mkfifo(fifo.constData(), 0600);
                    }
                },
                Qt::DirectConnection);
        });
        QVERIFY(swapped);
        QVERIFY(out.ended && !out.aborted);
        QVERIFY2(!rescue.rescued, "a loader waited on the fifo");
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(relative(out.errors, d), QString("Error Not a regular file:a.txt\n"));
        QCOMPARE(render(out.results, d), QString("::b.txt\n      1:    1:hit\n"));
    }

    void fifoInAFileListIsReportedNotWaitedOn()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "b.txt", "hit\n");
        QCOMPARE(::mkfifo(native(d + "pipe.txt").constData(), 0600), 0);
        {
            QSettings ini(d + "l.ini", QSettings::IniFormat);
            ini.setValue("files", QStringList{d + "pipe.txt", d + "b.txt"});
        }
        FifoRescue rescue(native(d + "pipe.txt"), 5000);
        const Outcome out = runEngine(searchFor({"@" + d + "l.ini"}), settings, 0, 20000);
        QVERIFY(out.ended && !out.aborted);
        QVERIFY2(!rescue.rescued, "a loader waited on the fifo");
        QCOMPARE(relative(out.errors, d), QString("Error Not a regular file:pipe.txt\n"));
        QCOMPARE(render(out.results, d), QString("::b.txt\n      1:    1:hit\n"));
    }

    // The loader's open failed and the file was dropped without a word, as
    // if it had been searched.
    void filesThatCannotBeOpenedAreReported()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QVERIFY(QFile::setPermissions(d, QFileDevice::Permissions(0x7755)));
        writeFile(d + "b.txt", "hit\n");
        writeFile(d + "secret.txt", "hit\n");
        QVERIFY(QFile::setPermissions(d + "secret.txt", QFileDevice::Permissions()));
        {
            QSettings ini(d + "l.ini", QSettings::IniFormat);
            ini.setValue("files", QStringList{d + "gone.txt", d + "secret.txt", d + "b.txt"});
        }
        Outcome out;
        bool permissions = false;
        {
            Unprivileged user;
            permissions = user.effective();
            out = runEngine(searchFor({"@" + d + "l.ini"}), settings);
        }
        if (!permissions)
            qWarning("permissions not in force: the unreadable file is not checked");
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(relative(out.errors, d),
                 QString("Error Open:gone.txt\n") + (permissions ? "Error Open:secret.txt\n" : ""));
        QCOMPARE(out.filesScanned, permissions ? 1 : 2);
    }

    // Folders that cannot be opened or listed, fifos, sockets, devices and
    // dangling links vanished from the search without a message.
    void entriesNotSearchedAreReported()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QVERIFY(QFile::setPermissions(d, QFileDevice::Permissions(0x7755)));
        writeFile(d + "a.txt", "hit\n");
        writeFile(d + "locked/x.txt", "hit\n");
        writeFile(d + "nolist/x.txt", "hit\n");
        writeFile(d + "noenter/x.txt", "hit\n");
        // Open again whatever happens, so that the fixture can be removed.
        struct Reopen
        {
            QString d;
            ~Reopen()
            {
                for (const char *name : {"locked", "nolist", "noenter"})
                    ::chmod(native(d + name).constData(), 0755);
            }
        } reopen{d};
        QCOMPARE(::chmod(native(d + "locked").constData(), 0), 0);
        QCOMPARE(::chmod(native(d + "nolist").constData(), 0311), 0);
        QCOMPARE(::chmod(native(d + "noenter").constData(), 0444), 0);
        QCOMPARE(::mkfifo(native(d + "pipe.txt").constData(), 0644), 0);
        QCOMPARE(::mkfifo(native(d + "pipe.obj").constData(), 0644), 0); // not selected: no message
        QVERIFY(QFile::link("/dev/null", d + "null.txt"));
        QVERIFY(QFile::link(d + "nowhere", d + "gone.txt"));
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(sock >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray sockPath = native(d + "sock.txt");
        QVERIFY(size_t(sockPath.size()) < sizeof(addr.sun_path));
        memcpy(addr.sun_path, sockPath.constData(), size_t(sockPath.size()));
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);

        Search s = searchFor({d});
        s.mask = "*.txt";
        Outcome out;
        bool permissions = false;
        {
            Unprivileged user;
            permissions = user.effective();
            out = runEngine(s, settings);
        }
        ::close(sock);
        if (!permissions)
            qWarning("permissions not in force: the unreadable folders are not checked");
        QVERIFY(out.ended && !out.aborted);
        QString want = "Error Dangling link:gone.txt\n"
                       "Error Not a regular file:null.txt\n"
                       "Error Not a regular file:pipe.txt\n"
                       "Error Not a regular file:sock.txt\n";
        if (permissions)
            want += "Error Open folder:locked/\n"
                    "Error Open folder:nolist/\n"
                    "Error Open:noenter/x.txt\n";
        QCOMPARE(relative(out.errors, d), linesOf(want.split('\n', Qt::SkipEmptyParts)));
        if (permissions)
            QCOMPARE(render(out.results, d), QString("::a.txt\n      1:    1:hit\n"));
    }

    // Below about 2,040 levels the full path passes the system's limit, and
    // every file deeper down was lost without a message.
    void filesBelowThePathLimitAreSearched()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const int levels = 2100;
        int fd = ::open(native(d).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        int files = 0;
        for (int level = 1; level <= levels; ++level) {
            QCOMPARE(::mkdirat(fd, "d", 0755), 0);
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            QVERIFY(next >= 0);
            fd = next;
            if (level % 100 == 0) {
                const int f = ::openat(fd, "hit.txt", O_WRONLY | O_CREAT, 0644);
                QVERIFY(f >= 0);
                QCOMPARE(::write(f, "hit\n", 4), ssize_t(4));
                ::close(f);
                ++files;
            }
        }
        ::close(fd);

        const Outcome out = runEngine(searchFor({d}), settings, 0, 60000);
        const int root = ::open(native(d).constData(), O_RDONLY | O_DIRECTORY);
        removeBelow(root); // QTemporaryDir cannot remove a tree this deep

        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(relative(out.errors, d), QString());
        QCOMPARE(out.hitFiles, files);
        QCOMPARE(out.hitLines, files);
        int deepest = 0;
        for (const QString &line : out.results)
            if (line.startsWith("::"))
                deepest = qMax(deepest, int(line.count("/d")));
        QCOMPARE(deepest, levels);
    }

    // Names that are not UTF-8 (Shift-JIS bytes, a stray 0xFF) were dropped
    // with everything below them.
    void namesNotValidUtf8AreSearched()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const QByteArray root = native(d);
        QVERIFY(writeNative(root + "\x93\xfa\x96\x7b.txt", "hit sjis\n")); // 日本.txt in Shift-JIS
        QCOMPARE(::mkdir((root + "d\xff").constData(), 0755), 0);
        QVERIFY(writeNative(root + "d\xff/f.txt", "hit below\n"));
        QVERIFY(writeNative(root + "back\\slash.txt", "hit slash\n"));
        const Outcome out = runEngine(searchFor({d}), settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d), QString("::\\x93\\xfa\\x96{.txt\n      1:    1:hit sjis\n"
                                                 "::back\\\\slash.txt\n      1:    1:hit slash\n"
                                                 "::d\\xff/f.txt\n      1:    1:hit below\n"));
        QCOMPARE(relative(out.errors, d), QString());
        // Each shown path leads back to its file.
        QMap<QString, QByteArray> read;
        for (const QString &line : out.results) {
            const ResultLine parsed = ResultLine::parse(line);
            if (parsed.kind == ResultLine::File)
                read.insert(parsed.path.mid(d.size()), readShown(parsed.path));
        }
        QCOMPARE(read.value("\\x93\\xfa\\x96{.txt"), QByteArray("hit sjis\n"));
        QCOMPARE(read.value("d\\xff/f.txt"), QByteArray("hit below\n"));
        QCOMPARE(read.value("back\\\\slash.txt"), QByteArray("hit slash\n"));
        removeBelow(::open(root.constData(), O_RDONLY | O_DIRECTORY)); // names QDir cannot spell
    }

    // A name holding a line break printed a hit line that no file has.
    void controlCharactersInNamesAreEscaped()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const QByteArray forged = "a\n      9:    9:fake";
        QVERIFY(writeNative(native(d) + forged, "hit\n"));
        QVERIFY(writeNative(native(d) + "tab\there\r.txt", "hit\n"));
        const Outcome out = runEngine(searchFor({d}), settings);
        QVERIFY(out.ended && !out.aborted);
        const QString text = render(out.results, d);
        QCOMPARE(text, QString("::a\\x0a      9:    9:fake\n      1:    1:hit\n"
                               "::tab\\x09here\\x0d.txt\n      1:    1:hit\n"));
        int hits = 0;
        for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
            const ResultLine parsed = ResultLine::parse(line);
            if (parsed.kind == ResultLine::Hit) {
                ++hits;
                QCOMPARE(parsed.line, 1);
            }
        }
        QCOMPARE(hits, 2);
        QCOMPARE(readShown(d + "a\\x0a      9:    9:fake"), QByteArray("hit\n"));
        removeBelow(::open(native(d).constData(), O_RDONLY | O_DIRECTORY));
    }

    void resultLinesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("/src/main.cpp");
        QTest::newRow("newline forging a hit") << QByteArray("/t/a\n      9:    9:fake");
        QTest::newRow("carriage return, tab, escape, DEL") << QByteArray("/t/\r\t\x1b[31m\x7f.txt");
        QTest::newRow("NUL-free control bytes") << QByteArray("/t/\x01\x02\x1f");
        QTest::newRow("C1 control and line separators")
            << QByteArray("/t/\xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9");
        QTest::newRow("Shift-JIS") << QByteArray("/t/\x93\xfa\x96\x7b.txt");
        QTest::newRow("stray bytes, cut sequences, overlong, surrogate")
            << QByteArray("/t/\xff\xfe\xe3\x81 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80");
        QTest::newRow("backslashes and escape look-alikes") << QByteArray("/t/\\ \\\\ \\x41 \\xZZ \\");
        QTest::newRow("valid UTF-8 with the replacement character")
            << QByteArray("/t/\xe6\x97\xa5\xe6\x9c\xac \xef\xbf\xbd \xf0\x9f\x98\x80");
        QTest::newRow("colons and a file-line start") << QByteArray("::  1:  1:x");
    }
    void resultLinesRoundTrip()
    {
        QFETCH(QByteArray, name);
        const QString shown = NativePath::toDisplay(name);
        for (const QChar c : shown)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7F
                         && !(c.unicode() >= 0x80 && c.unicode() <= 0x9F) && c != QChar(0x2028)
                         && c != QChar(0x2029),
                     qPrintable(shown));
        QCOMPARE(NativePath::normalized(shown), shown);
        const ResultLine file = ResultLine::parse(ResultLine::fileLine(shown));
        QCOMPARE(file.kind, ResultLine::File);
        QCOMPARE(file.path, shown);
        QCOMPARE(file.nativePath(), name);

        const QString text = QString::fromUtf8("  3:   4: 日本 :: ") + shown;
        for (const int line : {1, 99999, 123456}) {
            const ResultLine hit = ResultLine::parse(ResultLine::hitLine(line, 7, text));
            QCOMPARE(hit.kind, ResultLine::Hit);
            QCOMPARE(hit.line, line);
            QCOMPARE(hit.column, 7);
            QCOMPARE(hit.text, text);
        }
    }

    void linesThatAreNotResults_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("summary") << QString::fromUtf8("該当行数 3");
        QTest::newRow("banner") << QString("-------------------------------------------------");
        QTest::newRow("narrow field") << QString("  3:    1:x");
        QTest::newRow("wide field without need") << QString("       3:    1:x");
        QTest::newRow("leading zero") << QString("  00003:    1:x");
        QTest::newRow("no column") << QString("      3:x");
        QTest::newRow("sign") << QString("     -3:    1:x");
        QTest::newRow("one leading space") << QString(" 12345:    1:x");
        QTest::newRow("empty") << QString();
    }
    void linesThatAreNotResults()
    {
        QFETCH(QString, line);
        QCOMPARE(ResultLine::parse(line).kind, ResultLine::Other);
    }

    // A search path naming a file found nothing, and one that does not
    // exist ended as an empty search.
    void searchPathThatIsAFileOrMissing()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "notes.md", "hit\n");
        writeFile(d + "other.md", "hit\n");
        Search s = searchFor({d + "notes.md/", d + "missing/"});
        s.mask = "*.txt"; // a file named explicitly is searched whatever the mask
        const Outcome out = runEngine(s, settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d), QString("::notes.md\n      1:    1:hit\n"));
        QCOMPARE(relative(out.errors, d), QString("Error Path not found:missing/\n"));
    }
};

QTEST_GUILESS_MAIN(TestWalk)
#include "tst_walk.moc"
