#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

#include "engine/searchlog.h"
#include "engine/searchlogreader.h"

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

SearchLog sampleLog()
{
    SearchLog log;
    log.version = "5.00";
    log.keyword1 = "foo";
    log.ignoreCase = true;
    log.wholeWord = false;
    log.regexp = true;
    log.subdir = true;
    log.keyword2Condition = true;
    log.keyword2 = "バー";
    log.plusline = 3;
    log.pathList = SearchLog::pathListValue({"c:/src", "d:/lib/"});
    log.mask = "*.cpp *.h";
    log.ext = SearchLog::maskSuffix(log.mask);
    log.exclusive = false;
    log.keyword3 = "";
    log.body = "::c:/src/a.cpp\n"
               "      2:    1:foo バー\n"
               "-------------------------------------------------\n"
               "該当行数 1";
    return log;
}

// The whole log as a reader hands it out: header values and the body
// lines joined again.
struct ReadBack
{
    bool opened = false;
    SearchLog log;
    int pieces = 0;
};

ReadBack readBack(const QString &path, int maxLines = 800)
{
    ReadBack r;
    SearchLogReader reader(2048);
    r.opened = reader.open(path);
    if (!r.opened)
        return r;
    r.log = reader.header();
    QVector<QString> lines;
    while (!reader.atEnd()) {
        reader.nextLines(maxLines, &lines);
        ++r.pieces;
    }
    QStringList all;
    for (const QString &line : qAsConst(lines))
        all << line;
    r.log.body = all.join('\n');
    return r;
}

QString headerSummary(const SearchLog &log)
{
    return QStringList{log.version,
                       log.keyword1,
                       QString::number(log.ignoreCase),
                       QString::number(log.wholeWord),
                       QString::number(log.regexp),
                       QString::number(log.subdir),
                       QString::number(log.keyword2Condition),
                       log.keyword2,
                       QString::number(log.plusline),
                       log.pathList,
                       log.mask,
                       log.ext,
                       QString::number(log.exclusive),
                       log.keyword3}
        .join('|');
}

} // namespace

class tst_SearchLog : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writtenFileHasTheHeaderAndTheBody();
    void pathListValue_data();
    void pathListValue();
    void pathListEntries_data();
    void pathListEntries();
    void oldPathListsReadAsBefore_data();
    void oldPathListsReadAsBefore();
    void pathFieldLines_data();
    void pathFieldLines();
    void maskSuffix_data();
    void maskSuffix();
    void menuTextJoinsFirstPathAndMask();
    void readsBackWhatWasWritten_data();
    void readsBackWhatWasWritten();
    void shortAndForeignFilesLoadWhatTheyCan_data();
    void shortAndForeignFilesLoadWhatTheyCan();
    void shiftJisLogKeepsItsJapanese();
    void largeBodyIsReadInPiecesUnchanged();
    void missingFileIsNotOpened();
    void historyLogNames_data();
    void historyLogNames();
    void secondLogOfTheSameSecondSortsNewer();
    void failedWriteKeepsTheOldLog();
    void longLinesAreCutWithTheirCount_data();
    void longLinesAreCutWithTheirCount();
    void workIsLinearInALongLine();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_SearchLog::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void tst_SearchLog::writtenFileHasTheHeaderAndTheBody()
{
    const QString path = dir->path() + "/morfind.log";
    QVERIFY(SearchLog::writeLog(path, sampleLog().toBytes()));
    const QString expected = QString::fromUtf8("version :5.00\n"
                                               "keyword1:foo\n"
                                               "case    :1\n"
                                               "word    :0\n"
                                               "regexp  :1\n"
                                               "subdir  :1\n"
                                               "groupbox:1\n"
                                               "keyword2:バー\n"
                                               "plusline:3\n"
                                               "pathlist:c:/src/, d:/lib/\n"
                                               "mask    :*.cpp *.h\n"
                                               "ext     :cpp\n"
                                               "exclsive:0\n"
                                               "keyword3:\n"
                                               "-----------------------\n"
                                               "::c:/src/a.cpp\n"
                                               "      2:    1:foo バー\n"
                                               "-------------------------------------------------\n"
                                               "該当行数 1");
    QCOMPARE(QString::fromUtf8(readFile(path)), expected);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"morfind.log"});
}

void tst_SearchLog::pathListValue_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("value");
    QTest::newRow("two folders") << QStringList{"c:/src", "d:/lib/"} << "c:/src/, d:/lib/";
    QTest::newRow("backslash kept, written twice")
        << QStringList{"/t/a\\b", "/t/c\\"} << "/t/a\\\\b/, /t/c\\\\/";
    QTest::newRow("comma and space inside a name") << QStringList{"/t/a, b"} << "/t/a\\, b/";
    QTest::newRow("comma without a space") << QStringList{"/t/a,b"} << "/t/a,b/";
    QTest::newRow("duplicates dropped") << QStringList{"/a/", "/b/", "/a/"} << "/a/, /b/";
    QTest::newRow("empty entries skipped") << QStringList{"", "/a", ""} << "/a/";
    QTest::newRow("file list gets a slash") << QStringList{"@/lists/files.ini"} << "@/lists/files.ini/";
    QTest::newRow("none") << QStringList{} << "";
}

void tst_SearchLog::pathListValue()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, value);
    QCOMPARE(SearchLog::pathListValue(paths), value);
}

// Whatever a name holds, its path comes back from the value as the search
// took it; a value written before names kept their "\\" splits as before.
void tst_SearchLog::pathListEntries_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("plain") << QStringList{"/a/", "/b"} << QStringList{"/a/", "/b/"};
    QTest::newRow("backslash") << QStringList{"/t/a\\b/"} << QStringList{"/t/a\\b/"};
    QTest::newRow("trailing backslash") << QStringList{"/t/a\\"} << QStringList{"/t/a\\/"};
    QTest::newRow("comma and space") << QStringList{"/t/a, b/", "/t/c"} << QStringList{"/t/a, b/", "/t/c/"};
    QTest::newRow("backslash before a comma") << QStringList{"/t/a\\, b/"} << QStringList{"/t/a\\, b/"};
    QTest::newRow("file list") << QStringList{"/a/", "@/l, m.ini"} << QStringList{"/a/", "@/l, m.ini/"};
}

void tst_SearchLog::pathListEntries()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, entries);
    QCOMPARE(SearchLog::pathListEntries(SearchLog::pathListValue(paths)), entries);
}

void tst_SearchLog::oldPathListsReadAsBefore_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("two folders") << "c:/src/, d:/lib/" << QStringList{"c:/src/", "d:/lib/"};
    QTest::newRow("empty parts kept") << "/a/, , /b/" << QStringList{"/a/", "", "/b/"};
    QTest::newRow("comma without a space") << "/a,b/" << QStringList{"/a,b/"};
    QTest::newRow("empty") << "" << QStringList{""};
}

void tst_SearchLog::oldPathListsReadAsBefore()
{
    QFETCH(QString, value);
    QFETCH(QStringList, entries);
    QCOMPARE(SearchLog::pathListEntries(value), entries);
    QCOMPARE(SearchLog::pathListEntries(value), value.split(", "));
}

void tst_SearchLog::pathFieldLines_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two folders") << "c:/src/, d:/lib/" << QStringList{"c:/src/", "d:/lib/"};
    QTest::newRow("file list ends the list")
        << "/a/, @/lists/files.ini/, /b/" << QStringList{"/a/", "@/lists/files.ini"};
    QTest::newRow("empty parts kept") << "/a/, , /b/" << QStringList{"/a/", "", "/b/"};
    QTest::newRow("empty value") << "" << QStringList{""};
    QTest::newRow("names with a comma and a backslash")
        << "/t/a\\, b/, @/t/c\\\\d.ini/" << QStringList{"/t/a, b/", "@/t/c\\d.ini"};
}

void tst_SearchLog::pathFieldLines()
{
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    QCOMPARE(SearchLog::pathFieldLines(value), lines);
}

void tst_SearchLog::maskSuffix_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("first of two") << "*.cpp *.h"
                                  << "cpp";
    QTest::newRow("path and mask") << "src/*.tar.gz"
                                   << "gz";
    QTest::newRow("no dot") << "Makefile"
                            << "";
    QTest::newRow("first part empty") << " *.h"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_SearchLog::maskSuffix()
{
    QFETCH(QString, mask);
    QFETCH(QString, suffix);
    QCOMPARE(SearchLog::maskSuffix(mask), suffix);
}

void tst_SearchLog::menuTextJoinsFirstPathAndMask()
{
    QCOMPARE(sampleLog().menuText(), QString::fromUtf8("foo\u3000---\u3000c:/src/*.cpp *.h"));
    QCOMPARE(SearchLog().menuText(), QString::fromUtf8("\u3000---\u3000"));
}

void tst_SearchLog::readsBackWhatWasWritten_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("crlf");
    const QString body = sampleLog().body;
    QTest::newRow("result text") << body << false;
    QTest::newRow("result text, CR LF") << body << true;
    QTest::newRow("ends with a line feed") << body + "\n" << false;
    QTest::newRow("starts with an empty line") << "\n" + body << false;
    QTest::newRow("empty body") << QString() << false;
    QTest::newRow("empty body, CR LF") << QString() << true;
}

void tst_SearchLog::readsBackWhatWasWritten()
{
    QFETCH(QString, body);
    QFETCH(bool, crlf);
    SearchLog log = sampleLog();
    log.body = body;
    QByteArray bytes = log.toBytes();
    if (crlf)
        bytes.replace("\n", "\r\n");
    const QString path = dir->path() + "/a.log";
    writeFile(path, bytes);
    // Lines handed out two at a time, as many pieces as it takes.
    const ReadBack r = readBack(path, 2);
    QVERIFY(r.opened);
    QCOMPARE(headerSummary(r.log), headerSummary(log));
    QCOMPARE(r.log.body, body);
}

void tst_SearchLog::shortAndForeignFilesLoadWhatTheyCan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("body");
    QTest::newRow("two lines, no line end")
        << QByteArray("version :5.00\nkeyword1:foo") << "5.00|foo|0|0|0|0|0||0||||0|"
        << "";
    QTest::newRow("empty file") << QByteArray() << "||0|0|0|0|0||0||||0|"
                                << "";
    QTest::newRow("flags on a short label line")
        << QByteArray("v\nk\ncase    :1\nword    :x\nregexp  :10\nplusline:abc\n") << "||1|0|1|0|0||0||||0|"
        << "";
    QByteArray foreign;
    for (int i = 1; i <= 17; ++i)
        foreign += "line number " + QByteArray::number(i) + "\n";
    QTest::newRow("foreign text") << foreign << "er 1|er 2|0|0|0|0|0|er 8|0|er 10|er 11|er 12|0|er 14"
                                  << "line number 16\nline number 17\n";
}

void tst_SearchLog::shortAndForeignFilesLoadWhatTheyCan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, header);
    QFETCH(QString, body);
    const QString path = dir->path() + "/short.log";
    writeFile(path, bytes);
    const ReadBack r = readBack(path);
    QVERIFY(r.opened);
    QCOMPARE(headerSummary(r.log), header);
    QCOMPARE(r.log.body, body);
}

void tst_SearchLog::shiftJisLogKeepsItsJapanese()
{
    SearchLog log = sampleLog();
    log.keyword1 = QString::fromUtf8("検索語");
    log.pathList = QString::fromUtf8("c:/資料/");
    QTextCodec *sjis = QTextCodec::codecForName("Shift-JIS");
    QVERIFY(sjis);
    QByteArray bytes = sjis->fromUnicode(log.headerText() + log.body);
    bytes.replace("\n", "\r\n");
    const QString path = dir->path() + "/sjis.log";
    writeFile(path, bytes);
    const ReadBack r = readBack(path);
    QCOMPARE(headerSummary(r.log), headerSummary(log));
    QCOMPARE(r.log.body, log.body);
    QCOMPARE(r.log.menuText(), QString::fromUtf8("検索語\u3000---\u3000c:/資料/*.cpp *.h"));
}

void tst_SearchLog::largeBodyIsReadInPiecesUnchanged()
{
    // Three-byte characters on every line, so that pieces of the file end
    // inside a character; well over one piece of the reader.
    SearchLog log = sampleLog();
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines << QString::fromUtf8("  %1:    1:値 %2 の検索結果").arg(i + 1, 5).arg(i);
    log.body = lines.join('\n');
    const QString path = dir->path() + "/large.log";
    QVERIFY(SearchLog::writeLog(path, log.toBytes()));
    QVERIFY(QFileInfo(path).size() > 3 * 256 * 1024);
    const ReadBack r = readBack(path, 800);
    QCOMPARE(r.pieces, 25);
    QCOMPARE(r.log.body, log.body);
}

void tst_SearchLog::missingFileIsNotOpened()
{
    SearchLogReader reader(2048);
    QVERIFY(!reader.open(dir->path() + "/none.log"));
    QVERIFY(!reader.open(QString()));
    QVERIFY(!reader.open(dir->path()));
    QVERIFY(!SearchLog::writeLog(QString(), "x"));
    QVERIFY(!SearchLog::writeLog(dir->path() + "/no/such/folder/a.log", "x"));
}

void tst_SearchLog::historyLogNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isHistoryLog");
    QTest::newRow("first of a second") << "20261218-204405.log" << true;
    QTest::newRow("second of a second") << "20261218-204405-2.log" << true;
    QTest::newRow("standing log") << "morfind.log" << false;
    QTest::newRow("user's notes") << "notes.txt" << false;
    QTest::newRow("user's log") << "my-search.log" << false;
    QTest::newRow("copy") << "20261218-204405 (copy).log" << false;
    QTest::newRow("number 1") << "20261218-204405-1.log" << false;
    QTest::newRow("other extension") << "20261218-204405.txt" << false;
}

void tst_SearchLog::historyLogNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isHistoryLog);
    QCOMPARE(SearchLog::isHistoryLogName(name), isHistoryLog);
}

void tst_SearchLog::secondLogOfTheSameSecondSortsNewer()
{
    const QDateTime t(QDate(2026, 12, 18), QTime(20, 44, 5));
    QCOMPARE(SearchLog::historyLogName(t, 1), QString("20261218-204405.log"));
    QCOMPARE(SearchLog::historyLogName(t, 2), QString("20261218-204405-2.log"));
    QStringList names{"20261218-204405.log", "20261218-204406.log", "20261218-204405-10.log",
                      "20261218-204405-2.log"};
    std::sort(names.begin(), names.end(), SearchLog::newerName);
    QCOMPARE(names, (QStringList{"20261218-204406.log", "20261218-204405-10.log", "20261218-204405-2.log",
                                 "20261218-204405.log"}));
}

void tst_SearchLog::failedWriteKeepsTheOldLog()
{
#ifdef Q_OS_UNIX
    const QString path = dir->path() + "/morfind.log";
    writeFile(path, "old log\n");
    // A file size limit makes the write fail part way, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = SearchLog::writeLog(path, QByteArray(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!written);
    QCOMPARE(readFile(path), QByteArray("old log\n"));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"morfind.log"});
#else
    QSKIP("needs a file size limit");
#endif
}

namespace {

// A log whose body is the given bytes, as a user's damaged or foreign log
// may hold them.
QByteArray logWithBody(const QByteArray &body)
{
    SearchLog log = sampleLog();
    log.body.clear();
    return log.toBytes() + body;
}

QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

} // namespace

void tst_SearchLog::longLinesAreCutWithTheirCount_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("lines");
    const int limit = SearchLogReader::lineLimit;
    const QString a = "a", b = "b";
    auto mark = [](qint64 n) { return SearchLogReader::cutMark(n); };

    QTest::newRow("at the limit") << repeated(a, limit).toUtf8() << repeated(a, limit);
    QTest::newRow("one past") << repeated(a, limit + 1).toUtf8() << repeated(a, limit) + mark(1);
    QTest::newRow("between short lines") << ("x\n" + repeated(b, limit + 10) + "\r\ny\n").toUtf8()
                                         << "x\n" + repeated(b, limit) + mark(10) + "\ny\n";
    QTest::newRow("three-byte characters")
        << repeated("あ", limit + 5).toUtf8() << repeated("あ", limit) + mark(5);
    QTest::newRow("a pair at the cut stays whole")
        << (repeated("d", limit - 1) + QString::fromUtf8("😀ee")).toUtf8()
        << repeated("d", limit - 1) + mark(3);
    QTest::newRow("over several pieces, CR LF at a piece's end")
        << (repeated("c", 256 * 1024 - int(logWithBody("").size()) - 1) + "\r\nz").toUtf8()
        << repeated("c", limit) + mark(256 * 1024 - logWithBody("").size() - 1 - limit) + "\nz";
    QTest::newRow("the header's last line too long") << QByteArray() << QString();
}

void tst_SearchLog::longLinesAreCutWithTheirCount()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, lines);
    const QString path = dir->path() + "/long.log";
    if (body.isEmpty()) {
        // keyword3, the last header line before the rule, without its end.
        QByteArray header = logWithBody("");
        header.chop(header.size() - header.lastIndexOf("keyword3:") - 9);
        writeFile(path, header + QByteArray(SearchLogReader::lineLimit + 7, 'k'));
        const ReadBack r = readBack(path);
        // The line is cut, its label "keyword3:" counted in.
        QCOMPARE(r.log.keyword3, QString(SearchLogReader::lineLimit - 9, 'k') + SearchLogReader::cutMark(16));
        return;
    }
    writeFile(path, logWithBody(body));
    const ReadBack r = readBack(path);
    QVERIFY(r.opened);
    QCOMPARE(r.log.keyword1, QString("foo"));
    QCOMPARE(r.log.body, lines);
}

// Each character of a log is looked at once, however long its lines: a
// reader that searched what is pending again for every piece would look at
// a line of n pieces n²/2 times.
void tst_SearchLog::workIsLinearInALongLine()
{
    const int length = 6 * 1024 * 1024;
    const QString path = dir->path() + "/one-line.log";
    const QByteArray bytes = logWithBody(QByteArray(length, 'q'));
    writeFile(path, bytes);
    SearchLogReader reader(2048);
    QVERIFY(reader.open(path));
    QVector<QString> lines;
    while (!reader.atEnd())
        reader.nextLines(800, &lines);
    QCOMPARE(lines, QVector<QString>{QString(SearchLogReader::lineLimit, 'q')
                                     + SearchLogReader::cutMark(length - SearchLogReader::lineLimit)});
    QCOMPARE(reader.bytesRead(), qint64(bytes.size()));
    QVERIFY2(reader.charactersScanned() <= bytes.size(),
             qPrintable(QString::number(reader.charactersScanned())));
}

QTEST_GUILESS_MAIN(tst_SearchLog)
#include "tst_searchlog.moc"
