#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

// End-to-end runs of the built morfind-grep on fixture trees made here. The
// expected results come from an independent source: GNU grep for ASCII
// text, wc for line counts, and hand-written lines for Japanese text, whose
// fixtures are encoded by QTextCodec in every supported encoding.
namespace {

// The code stays at -1 when the program crashes, cannot be started or runs too long. No test
// expects -1, so each of these shows up as a wrong exit code.
struct RunResult
{
    int code = -1;
    QString out;
    QString err;
};

// Hit lines of one file, as "line:column:text", in output order.
using Blocks = QMap<QString, QStringList>;

// The folder comes from the environment variable MORFIND_BIN_DIR. When that is unset the path
// becomes "/morfind-grep", and initTestCase checks the result before any other test runs.
QString binary()
{
    return qEnvironmentVariable("MORFIND_BIN_DIR") + QStringLiteral("/morfind-grep");
}

// Blocks until the program ends, for at most two minutes. The arguments are passed as a list
// without a shell, so spaces, parentheses and empty strings reach the program unchanged.
RunResult runGrep(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A locale without digit grouping, so counts read as plain numbers.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(binary(), args);
    RunResult r;
    // waitForFinished also returns false when the program could not be started, so that case takes
    // this branch too. The second wait lets the killed child end before the QProcess is destroyed.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // exitCode() has a meaning only after a normal exit; a crash is mapped to -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Creates missing parent folders and replaces an existing file. The result is false when the file
// cannot be opened or the write falls short. The QFile is closed on return, so the data is
// complete before a caller starts the program.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Splits the result text into file blocks. Fails the running test when a
// hit line is not in the exact "  %5d:%5d:" form or comes before any header.
Blocks parseBlocks(const QString &out, QStringList *order = nullptr)
{
    static const QRegularExpression hit(QStringLiteral("^  *(\\d+): *(\\d+):(.*)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    Blocks blocks;
    QString current;
    QStringList lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &line : qAsConst(lines)) {
        if (line.startsWith(QLatin1String("::"))) {
            current = line.mid(2);
            if (blocks.contains(current)) {
                QTest::qFail(qPrintable("file reported twice: " + current), __FILE__, __LINE__);
                return {};
            }
            blocks[current];
            if (order)
                *order << current;
            continue;
        }
        const QRegularExpressionMatch m = hit.match(line);
        const QString prefix
            = m.hasMatch()
                  ? QStringLiteral("  %1:%2:").arg(m.captured(1).toInt(), 5).arg(m.captured(2).toInt(), 5)
                  : QString();
        if (!m.hasMatch() || current.isEmpty() || !line.startsWith(prefix)) {
            QTest::qFail(qPrintable("not a hit line in a file block: " + line), __FILE__, __LINE__);
            return {};
        }
        blocks[current] << QStringLiteral("%1:%2:%3").arg(m.captured(1), m.captured(2), m.captured(3));
    }
    return blocks;
}

// Counts in the summary follow the locale's digit grouping.
QString plainNumbers(QString text)
{
    // Removes a comma only when it stands directly between two digits, so "1,234,567" becomes
    // "1234567" and other commas stay. The look-around parts consume no digits, which lets
    // neighbouring groups match in turn.
    return text.remove(QRegularExpression(QStringLiteral("(?<=\\d),(?=\\d)")));
}

// Words of the ASCII corpus; some differ only in letter case, some hold
// characters that are special in a regular expression.
const char *const kWords[]
    = {"alpha", "Alpha",       "ALPHA", "alphabet", "beta",       "x.y", "xzy",     "foo12",
       "fooo7", "gamma_alpha", "delta", "the",      "alpha-beta", "fo",  "(alpha)", "zeta"};

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesGrep_data();
    void matchesGrep();
    void japaneseInEveryEncoding_data();
    void japaneseInEveryEncoding();
    void options_data();
    void options();
    void exitCodesAndUsage_data();
    void exitCodesAndUsage();
    void countLinesMatchesWc();
    void namesListsFilesWithoutHits();
    void showEncodingNamesEachFilesEncoding();
    void summaryAndWarnings_data();
    void summaryAndWarnings();
    void readErrorsOnStderr_data();
    void readErrorsOnStderr();
    void maskWrittenAsAListIsHintedAt_data();
    void maskWrittenAsAListIsHintedAt();
    void manyHitsArriveWhole();
    void missingSearchPathIsReported_data();
    void missingSearchPathIsReported();
    void invalidRegexpIsReported_data();
    void invalidRegexpIsReported();
    void fileAsSearchPathIsAccepted();
    void writeFailureIsReported();
    void interruptEndsARunningSearch_data();
    void interruptEndsARunningSearch();

private:
    QTemporaryDir m_asciiTree;
    QString m_ascii;                       // root of the ASCII tree, absolute
    QMap<QString, QByteArrayList> m_lines; // file -> its lines, for the reference
    QString m_empty;                       // an empty folder inside the tree's temporary folder
};

void TestCli::initTestCase()
{
    QVERIFY2(QFileInfo(binary()).isExecutable(), qPrintable("not built: " + binary()));
    QVERIFY(m_asciiTree.isValid());
    m_ascii = QDir(m_asciiTree.path()).absolutePath() + QStringLiteral("/tree");
    m_empty = QDir(m_asciiTree.path()).absolutePath() + QStringLiteral("/empty");
    QVERIFY(QDir().mkpath(m_empty));

    // A small deterministic tree: folders at two depths, a hidden folder and
    // file, a name without a dot and one in capitals.
    quint32 seed = 12345;
    auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const QStringList folders{"", "d0/", "d1/", "d1/sub0/", "d1/sub1/", "d2/sub1/", ".hidden/"};
    const QStringList names{"f0.txt", "f1.c", "README", "UP.TXT", ".dot.txt"};
    const char seps[] = {' ', ' ', ',', ';', '='};
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            QByteArray data;
            const int lineCount = 20 + int(next(40));
            QByteArrayList lines;
            for (int i = 0; i < lineCount; ++i) {
                QByteArray line;
                const int words = int(next(9));
                for (int w = 0; w < words; ++w) {
                    if (w)
                        line += seps[next(sizeof seps)];
                    line += kWords[next(sizeof kWords / sizeof kWords[0])];
                }
                lines << line;
                data += line + '\n';
            }
            const QString path = m_ascii + '/' + folder + name;
            QVERIFY(writeFile(path, data));
            m_lines.insert(path, lines);
        }
    }
}

void TestCli::matchesGrep_data()
{
    QTest::addColumn<QStringList>("ours");
    QTest::addColumn<QStringList>("grep");
    QTest::addColumn<bool>("checkColumn");
    QTest::addColumn<QString>("only"); // restricts the reference: "top" or "txt"

    QTest::newRow("literal") << QStringList{"alpha"} << QStringList{"-F", "alpha"} << true << "";
    QTest::newRow("literal with regexp characters")
        << QStringList{"x.y"} << QStringList{"-F", "x.y"} << true << "";
    QTest::newRow("literal parenthesis")
        << QStringList{"(alpha)"} << QStringList{"-F", "(alpha)"} << true << "";
    QTest::newRow("ignore case")
        << QStringList{"-i", "alpha"} << QStringList{"-F", "-i", "alpha"} << true << "";
    QTest::newRow("regexp") << QStringList{"-E", "fo+[0-9]"} << QStringList{"-E", "fo+[0-9]"} << true << "";
    QTest::newRow("regexp ignoring case")
        << QStringList{"-E", "-i", "al(ph)?a-b"} << QStringList{"-E", "-i", "al(ph)?a-b"} << true << "";
    // The plain whole-word test keeps the first plain occurrence as the
    // column, which may lie inside a longer word: compare lines only.
    QTest::newRow("whole word")
        << QStringList{"-w", "alpha"} << QStringList{"-F", "-w", "alpha"} << false << "";
    QTest::newRow("whole word regexp")
        << QStringList{"-w", "-E", "alpha"} << QStringList{"-E", "-w", "alpha"} << true << "";
    QTest::newRow("no sub-folders")
        << QStringList{"--no-subdir", "beta"} << QStringList{"-F", "beta"} << true << "top";
    QTest::newRow("mask is case-insensitive")
        << QStringList{"--mask", "*.txt", "delta"} << QStringList{"-F", "delta"} << true << "txt";
    QTest::newRow("excluded folder at depth")
        << QStringList{"--exclude-dir", "sub1", "zeta"} << QStringList{"-F", "--exclude-dir=sub1", "zeta"}
        << true << "";
    QTest::newRow("excluded file by substring")
        << QStringList{"--exclude-file", "f1", "--exclude-file", "EAD", "zeta"}
        << QStringList{"-F", "--exclude=*f1*", "--exclude=*EAD*", "zeta"} << true << "";
}

void TestCli::matchesGrep()
{
    QFETCH(QStringList, ours);
    QFETCH(QStringList, grep);
    QFETCH(bool, checkColumn);
    QFETCH(QString, only);

    const QString grepExe = QStandardPaths::findExecutable(QStringLiteral("grep"));
    if (grepExe.isEmpty())
        QSKIP("GNU grep is not installed");

    // Reference: every match with its byte offset; the first per line gives
    // the column (the tree is ASCII without tabs).
    QProcess g;
    g.start(grepExe, QStringList{"-r", "-n", "-b", "-o"} + grep + QStringList{m_ascii});
    QVERIFY(g.waitForFinished(60000));
    QStringList expected;
    QSet<QString> seen;
    for (const QString &line : QString::fromUtf8(g.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(':');
        QVERIFY2(f.size() >= 4, qPrintable(line));
        const QString path = QDir::cleanPath(f[0]);
        const int lineNo = f[1].toInt();
        const QString key = path + ':' + f[1];
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QFileInfo fi(path);
        if (only == "top" && fi.path() != m_ascii)
            continue;
        if (only == "txt" && !fi.fileName().endsWith(".txt", Qt::CaseInsensitive))
            continue;
        const QByteArrayList &lines = m_lines.value(path);
        QVERIFY2(lineNo >= 1 && lineNo <= lines.size(), qPrintable(line));
        qint64 lineStart = 0;
        for (int i = 0; i < lineNo - 1; ++i)
            lineStart += lines[i].size() + 1;
        const int column = int(f[2].toLongLong() - lineStart) + 1;
        expected << QStringLiteral("%1:%2:%3:%4")
                        .arg(path)
                        .arg(lineNo)
                        .arg(checkColumn ? QString::number(column) : QStringLiteral("-"))
                        .arg(QString::fromLatin1(lines[lineNo - 1]));
    }
    QVERIFY2(expected.size() > 3, "the fixture should give the query several hits");

    const RunResult r = runGrep(ours + QStringList{m_ascii});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const Blocks blocks = parseBlocks(r.out);
    QStringList actual;
    for (auto it = blocks.constBegin(); it != blocks.constEnd(); ++it) {
        int previous = 0;
        for (const QString &hit : it.value()) {
            const QStringList f = hit.split(':');
            QVERIFY2(f[0].toInt() > previous, qPrintable("lines out of order in " + it.key()));
            previous = f[0].toInt();
            actual << QStringLiteral("%1:%2:%3:%4")
                          .arg(it.key(), f[0], checkColumn ? f[1] : QStringLiteral("-"), hit.section(':', 2));
        }
    }
    expected.sort();
    actual.sort();
    QCOMPARE(actual.join('\n'), expected.join('\n'));
}

void TestCli::japaneseInEveryEncoding_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("expected");

    QTest::newRow("japanese word") << QString::fromUtf8("検索")
                                   << QString::fromUtf8("1:28:// 設定ファイルの読み込みと検索\n"
                                                        "4:5:\t検索する文字列 = \"テスト不要\";\n"
                                                        "5:24:    return 0; // 全角　検索\n"
                                                        "9:15:日本語の文章を検索します。");
    // "A" is the second byte of ア in Shift-JIS.
    QTest::newRow("ascii letter inside double-byte characters")
        << QStringLiteral("A") << QStringLiteral("8:1:ASCII IT line");
    // "IT" is the code of 不 inside ISO-2022-JP's escapes.
    QTest::newRow("ascii pair that encodes a kanji")
        << QStringLiteral("IT") << QStringLiteral("8:7:ASCII IT line");
}

void TestCli::japaneseInEveryEncoding()
{
    QFETCH(QString, keyword);
    QFETCH(QString, expected);

    const QStringList text{
        QString::fromUtf8("// 設定ファイルの読み込みと検索"),
        QStringLiteral("#include <stdio.h>"),
        QStringLiteral("int main(void) {"),
        QString::fromUtf8("\t検索する文字列 = \"テスト不要\";"),
        QString::fromUtf8("    return 0; // 全角　検索"),
        QStringLiteral("}"),
        QString::fromUtf8("アイウエオ不可"),
        QStringLiteral("ASCII IT line"),
        QString::fromUtf8("日本語の文章を検索します。"),
        QString::fromUtf8("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"),
        QString::fromUtf8("何でも薄暗いじめじめした所で泣いていた事だけは記憶している。"),
        QString::fromUtf8("漢字とひらがなとカタカナの混じった文章です。東京都千代田区の天気は晴れ。"),
    };
    struct Variant
    {
        const char *name;
        const char *codec;
        QByteArray bom;
    };
    const Variant variants[] = {
        {"sjis", "Shift-JIS", {}},
        {"eucjp", "EUC-JP", {}},
        {"jis", "ISO 2022-JP", {}},
        {"utf8", "UTF-8", {}},
        {"utf8bom", "UTF-8", QByteArray("\xEF\xBB\xBF")},
        {"utf16le", "UTF-16LE", QByteArray("\xFF\xFE", 2)},
        {"utf16be", "UTF-16BE", QByteArray("\xFE\xFF", 2)},
        {"utf32le", "UTF-32LE", QByteArray("\xFF\xFE\x00\x00", 4)},
        {"utf32be", "UTF-32BE", QByteArray("\x00\x00\xFE\xFF", 4)},
    };
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    QStringList files;
    for (const Variant &v : variants) {
        for (const char *lb : {"\n", "\r\n"}) {
            QTextCodec *codec = QTextCodec::codecForName(v.codec);
            QVERIFY2(codec, v.codec);
            const QString decoded = text.join(QLatin1String(lb)) + QLatin1String(lb);
            const QString path
                = QStringLiteral("%1/%2-%3.txt").arg(root, v.name, lb[0] == '\r' ? "crlf" : "lf");
            // The byte-order mark is written here, never by the encoder.
            QScopedPointer<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
            QVERIFY(writeFile(path, v.bom + encoder->fromUnicode(decoded)));
            files << path;
        }
    }

    const RunResult r = runGrep({keyword, root});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const Blocks blocks = parseBlocks(r.out);
    for (const QString &path : qAsConst(files)) {
        QVERIFY2(blocks.contains(path), qPrintable("no hits in " + path));
        QCOMPARE(blocks.value(path).join('\n'), expected);
    }
    QCOMPARE(blocks.size(), files.size());
}

void TestCli::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tab width 4")
        << QStringList{"alpha"} << "1:8:\tab alpha\n2:1:alphabet alpha\n3:1:alpha gamma";
    // The tab fills columns 1 to 8, "ab" and a blank take 9 to 11, and the keyword starts at 12.
    // With width 4 the same count gives 8.
    QTest::newRow("tab width 8")
        << QStringList{"--tab", "8", "alpha"} << "1:12:\tab alpha\n2:1:alphabet alpha\n3:1:alpha gamma";
    QTest::newRow("whole word keeps the first plain occurrence")
        << QStringList{"-w", "alpha"} << "1:8:\tab alpha\n2:1:alphabet alpha\n3:1:alpha gamma";
    QTest::newRow("whole word rejects a line with the word only inside another")
        << QStringList{"-w", "alphabe"} << "";
    QTest::newRow("exclusion keyword drops its lines")
        << QStringList{"--exclude-keyword", "gamma", "alpha"} << "1:8:\tab alpha\n2:1:alphabet alpha";
    QTest::newRow("keyword 2 within reach reports the newest keyword-1 line")
        << QStringList{"--keyword2", "beta", "--within", "2", "alpha"} << "3:1:alpha gamma";
    QTest::newRow("keyword 2 out of reach")
        << QStringList{"--keyword2", "beta", "--within", "1", "alpha"} << "";
    QTest::newRow("keyword 2 reach defaults to 10")
        << QStringList{"--keyword2", "beta", "alpha"} << "3:1:alpha gamma";
    // The -E switch applies to keyword 2 as well, and its anchors refer to a single line.
    QTest::newRow("regexp keyword 2")
        << QStringList{"-E", "--keyword2", "^be+ta$", "al.ha"} << "3:1:alpha gamma";
}

void TestCli::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);

    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    const QString file = root + "/f.txt";
    QVERIFY(writeFile(file, "\tab alpha\nalphabet alpha\nalpha gamma\nnothing here\nbeta\n"));

    const RunResult r = runGrep(args + QStringList{root});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, expected.isEmpty() ? 1 : 0);
    const Blocks blocks = parseBlocks(r.out);
    QCOMPARE(blocks.value(file).join('\n'), expected);
    QCOMPARE(blocks.size(), expected.isEmpty() ? 0 : 1);
}

void TestCli::exitCodesAndUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");

    const QString root = m_ascii;
    QTest::newRow("found") << QStringList{"alpha", root} << 0;
    QTest::newRow("nothing found") << QStringList{"nowhere-to-be-found", root} << 1;
    QTest::newRow("path that does not exist") << QStringList{"alpha", root + "/missing"} << 2;
    QTest::newRow("line count") << QStringList{"--count-lines", root} << 0;
    QTest::newRow("line count of an empty folder") << QStringList{"--count-lines", m_empty} << 1;
    QTest::newRow("invalid regular expression") << QStringList{"-E", "a(", root} << 2;
    QTest::newRow("no arguments") << QStringList{} << 2;
    QTest::newRow("unknown option") << QStringList{"--bogus", "alpha", root} << 2;
    QTest::newRow("missing path") << QStringList{"alpha"} << 2;
    QTest::newRow("line count without path") << QStringList{"--count-lines"} << 2;
    QTest::newRow("empty path only") << QStringList{"alpha", ""} << 2;
    QTest::newRow("empty keyword") << QStringList{"", root} << 2;
    QTest::newRow("option value missing") << QStringList{"alpha", root, "--mask"} << 2;
    QTest::newRow("empty mask") << QStringList{"--mask", "", "alpha", root} << 2;
    QTest::newRow("within not a number")
        << QStringList{"--keyword2", "b", "--within", "ten", "alpha", root} << 2;
    QTest::newRow("negative within") << QStringList{"--within", "-1", "alpha", root} << 2;
    QTest::newRow("tab width zero") << QStringList{"--tab", "0", "alpha", root} << 2;
    QTest::newRow("size limit too large") << QStringList{"--max-size", "4096", "alpha", root} << 2;
    QTest::newRow("check size zero") << QStringList{"--check-size", "0", "alpha", root} << 2;
}

void TestCli::exitCodesAndUsage()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);

    const RunResult r = runGrep(args);
    QCOMPARE(r.code, code);
    if (code == 2) {
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith("morfind-grep: "), qPrintable(r.err));
        QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1, qPrintable(r.err));
    } else if (args.last().endsWith("/missing")) {
        // The engine reports a search path that does not exist.
        QCOMPARE(r.err,
                 "---------- Read Error File ------------\nError Path not found:" + args.last() + "/\n");
    } else {
        QCOMPARE(r.err, QString());
    }
}

void TestCli::countLinesMatchesWc()
{
    const QString wc = QStandardPaths::findExecutable(QStringLiteral("wc"));
    if (wc.isEmpty())
        QSKIP("wc is not installed");

    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    const QMap<QString, QByteArray> files{
        {"a/empty.txt", ""},
        {"a/two.txt", "a\nb\n"},
        {"a/noeol.txt", "a\nb"},
        {"b/crlf.txt", "a\r\nb\r\n"},
        {"b/cr.txt", "a\rb\r"},
        {"b/deep/utf16.txt", QByteArray("\xFF\xFEx\0\n\0y\0\n\0", 10)},
        {"c/many.txt", QByteArray(2500, '\n')},
        {"top.txt", "one line"},
    };
    // The engine counts the lines ended by LF, CRLF or a lone CR, and the
    // last: one more than wc's count of line feeds and the lone CRs.
    QStringList expected;
    qint64 total = 0;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = root + '/' + it.key();
        QVERIFY(writeFile(path, it.value()));
        QProcess p;
        p.start(wc, {"-l", path});
        QVERIFY(p.waitForFinished(10000));
        const int n = QString::fromUtf8(p.readAllStandardOutput()).section(' ', 0, 0).toInt() + 1
                      + it.value().count('\r') - it.value().count("\r\n");
        total += n;
        expected << QStringLiteral("%1 %2").arg(n).arg(path);
    }

    const RunResult r = runGrep({"--count-lines", root});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QStringList lines = r.out.split('\n');
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(plainNumbers(lines.takeLast()),
             QString::fromUtf8("合計行数 %1  該当ファイル数 %2").arg(total).arg(files.size()));
    QCOMPARE(lines.takeLast(), QString(49, '-'));

    // Each group ends with a subtotal of its own files and an empty line.
    QStringList actual;
    qint64 group = 0;
    QString groupDir;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.startsWith(QString::fromUtf8("合計 "))) {
            QCOMPARE(plainNumbers(line), QString::fromUtf8("合計 %1").arg(group));
            QCOMPARE(lines.value(i + 1), QString());
            ++i;
            group = 0;
            groupDir.clear();
        } else if (line == QString(39, '-')) {
            QVERIFY(group > 0);
        } else {
            // The count is right-aligned in 7 characters.
            QVERIFY2(line.size() > 8 && line[7] == ' ' && line[6] != ' ', qPrintable(line));
            const QString path = line.mid(8);
            if (!groupDir.isEmpty())
                QCOMPARE(QFileInfo(path).path(), groupDir);
            groupDir = QFileInfo(path).path();
            const qint64 n = plainNumbers(line.left(7)).trimmed().toLongLong();
            group += n;
            actual << QStringLiteral("%1 %2").arg(n).arg(path);
        }
    }
    QCOMPARE(group, qint64(0));
    expected.sort();
    actual.sort();
    QCOMPARE(actual.join('\n'), expected.join('\n'));
}

void TestCli::namesListsFilesWithoutHits()
{
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    QVERIFY(writeFile(root + "/hit.txt", "x\nalpha\n"));
    QVERIFY(writeFile(root + "/miss.txt", "beta\n"));
    QVERIFY(writeFile(root + "/sub/miss2.txt", ""));

    RunResult r = runGrep({"--names", "alpha", root});
    QCOMPARE(r.code, 0);
    Blocks blocks = parseBlocks(r.out);
    // QMap returns its keys sorted, so the expected list has to be in ascending order. The empty
    // file is listed as well.
    QCOMPARE(blocks.keys(), (QStringList{root + "/hit.txt", root + "/miss.txt", root + "/sub/miss2.txt"}));
    QCOMPARE(blocks.value(root + "/hit.txt"), QStringList{"2:1:alpha"});
    QCOMPARE(blocks.value(root + "/miss.txt"), QStringList());

    // Files named without a hit do not count as found.
    r = runGrep({"--names", "gamma", root});
    QCOMPARE(r.code, 1);
    // All three headers are still printed although the exit code is 1.
    QCOMPARE(parseBlocks(r.out).size(), 3);
}

// The lines of the result text with its file groups (a file line and its
// hit lines), whose order depends on the loader threads, sorted.
QStringList sortedGroups(const QString &out)
{
    QStringList lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList groups;
    for (const QString &line : qAsConst(lines)) {
        if (line.startsWith(QLatin1String("::")) || groups.isEmpty())
            groups << line;
        else
            groups.last() += '\n' + line;
    }
    groups.sort();
    return groups.join('\n').split('\n');
}

void TestCli::showEncodingNamesEachFilesEncoding()
{
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    const auto encoded = [](const char *codecName, const QString &text) {
        QScopedPointer<QTextEncoder> encoder(
            QTextCodec::codecForName(codecName)->makeEncoder(QTextCodec::IgnoreHeader));
        return encoder->fromUnicode(text);
    };
    const QString hit = QString::fromUtf8("abc 検索ツール");
    const auto text = [&hit](const char *lb) {
        return hit + QLatin1String(lb) + QStringLiteral("def") + QLatin1String(lb);
    };
    QVERIFY(writeFile(root + "/sjis.txt", encoded("Shift-JIS", text("\r\n"))));
    QVERIFY(writeFile(root + "/euc.txt", encoded("EUC-JP", text("\n"))));
    QVERIFY(writeFile(root + "/jis.txt", encoded("ISO 2022-JP", text("\r\n"))));
    QVERIFY(writeFile(root + "/utf8.txt", encoded("UTF-8", text("\n"))));
    QVERIFY(writeFile(root + "/sjiscr.txt", encoded("Shift-JIS", text("\r"))));
    QVERIFY(writeFile(root + "/utf8bom.txt", "\xEF\xBB\xBF" + encoded("UTF-8", text("\r\n"))));
    QVERIFY(writeFile(root + "/utf16le.txt", QByteArray("\xFF\xFE", 2) + encoded("UTF-16LE", text("\r\n"))));
    QVERIFY(writeFile(root + "/utf16be.txt", encoded("UTF-16BE", text("\n"))));
    QVERIFY(writeFile(root + "/utf32le.txt",
                      QByteArray("\xFF\xFE\x00\x00", 4) + encoded("UTF-32LE", text("\n"))));
    // The encoding decided past a long ASCII start: within the first window
    // the loader reads, and beyond it.
    QByteArray ascii;
    for (int i = 0; i < 100; ++i)
        ascii += "plain ASCII header line 0123456789 0123456789 0123456789\n";
    QVERIFY(writeFile(root + "/euclate.txt", ascii + encoded("EUC-JP", text("\n"))));
    QByteArray asciiCrLf = ascii;
    asciiCrLf.replace("\n", "\r\n");
    QVERIFY(writeFile(root + "/jislate.txt", asciiCrLf + encoded("ISO 2022-JP", text("\r\n"))));
    QVERIFY(writeFile(root + "/utf8late.txt", asciiCrLf + encoded("UTF-8", text("\r\n"))));
    QByteArray longAscii;
    while (longAscii.size() < (1 << 20) + 4096)
        longAscii += ascii;
    QVERIFY(writeFile(root + "/euclong.txt", longAscii + encoded("EUC-JP", text("\n"))));
    // Listed by --names without a hit.
    QVERIFY(writeFile(root + "/nohit.txt", "nothing here\n"));

    const QString hits = "      1:    5:" + hit;
    const QString lateHit = QStringLiteral("    101:    5:") + hit;
    const int longLine = longAscii.count('\n') + 1;
    const QString longHit = QStringLiteral("  %1:    5:").arg(longLine, 5) + hit;
    const QString expected = QStringLiteral("::%1/euc.txt\tEUC-JP · LF\n%2\n"
                                            "::%1/euclate.txt\tEUC-JP · LF\n%3\n"
                                            "::%1/euclong.txt\tEUC-JP · LF\n%4\n"
                                            "::%1/jis.txt\tISO-2022-JP · CRLF\n%2\n"
                                            "::%1/jislate.txt\tISO-2022-JP · CRLF\n%3\n"
                                            "::%1/nohit.txt\tUTF-8 · LF\n"
                                            "::%1/sjis.txt\tShift-JIS · CRLF\n%2\n"
                                            "::%1/sjiscr.txt\tShift-JIS · CR\n%2\n"
                                            "::%1/utf16be.txt\tUTF-16BE · LF\n%2\n"
                                            "::%1/utf16le.txt\tUTF-16LE BOM · CRLF\n%2\n"
                                            "::%1/utf32le.txt\tUTF-32LE BOM · LF\n%2\n"
                                            "::%1/utf8.txt\tUTF-8 · LF\n%2\n"
                                            "::%1/utf8bom.txt\tUTF-8 BOM · CRLF\n%2\n"
                                            "::%1/utf8late.txt\tUTF-8 · CRLF\n%3\n")
                                 .arg(root, hits, lateHit, longHit);

    const QStringList search{"--names", "--max-size", "4", hit.mid(4, 2), root};
    RunResult r = runGrep(QStringList{"--show-encoding"} + search);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(sortedGroups(r.out), sortedGroups(expected));

    // Without the option the file lines are the paths alone, as always.
    r = runGrep(search);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QString plain = expected;
    plain.remove(QRegularExpression(QStringLiteral("\t[^\n]*")));
    QCOMPARE(sortedGroups(r.out), sortedGroups(plain));
}

void TestCli::summaryAndWarnings_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("warnings");

    QTest::newRow("results only") << QStringList{} << false << false;
    QTest::newRow("summary") << QStringList{"--summary"} << true << false;
    QTest::newRow("warnings") << QStringList{"--warnings"} << false << true;
    QTest::newRow("both") << QStringList{"--warnings", "--summary"} << true << true;
}

void TestCli::summaryAndWarnings()
{
    QFETCH(QStringList, flags);
    QFETCH(bool, summary);
    QFETCH(bool, warnings);

    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    QVERIFY(writeFile(root + "/keep/a.txt", "alpha\nbeta alpha\nalpha gamma\n"));
    QVERIFY(writeFile(root + "/keep/old.bak", "alpha\n"));
    QVERIFY(writeFile(root + "/skip/b.txt", "alpha\n"));

    const RunResult r
        = runGrep(flags
                  + QStringList{"--exclude-dir", "skip", "--exclude-file", ".bak", "--keyword2", "beta",
                                "--within", "1", "--exclude-keyword", "gamma", "alpha", root});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);

    QString expected = "::" + root
                       + "/keep/a.txt\n"
                         "      2:    6:beta alpha\n";
    if (summary)
        expected += QString::fromUtf8("-------------------------------------------------\n"
                                      "追加条件：「beta」が 1 行以内にある場合\n"
                                      "追加条件：「gamma」を含まない行のみ\n"
                                      "該当ファイル数 1 / 1\n"
                                      "該当行数 1\n"
                                      "処理時間: #.## 秒\n"
                                      "\n");
    if (warnings)
        expected += QString::fromUtf8("---------- Warning skip foler or file ------------\n"
                                      "Warning exclution folder:")
                    + root
                    + "/skip/\n"
                      "Warning exclution file:old.bak\n";
    QString actual = r.out;
    actual.replace(QRegularExpression(QString::fromUtf8("処理時間: \\d+\\.\\d\\d 秒")),
                   QString::fromUtf8("処理時間: #.## 秒"));
    QCOMPARE(actual, expected);
}

void TestCli::readErrorsOnStderr_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("hitFiles");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("binaryLine");
    QTest::addColumn<QStringList>("listed"); // the skipped block on stdout (--warnings)

    QTest::newRow("defaults") << QStringList{"alpha"} << QStringList{"ok.txt", "late0.dat"}
                              << QStringList{"Error File size over 1 MByte:%1/big.txt"}
                              << "Skipped 1 binary files" << QStringList{};
    QTest::newRow("larger size limit")
        << QStringList{"--max-size", "2", "alpha"} << QStringList{"ok.txt", "late0.dat", "big.txt"}
        << QStringList{} << "Skipped 1 binary files" << QStringList{};
    QTest::newRow("larger binary check")
        << QStringList{"--check-size", "8192", "alpha"} << QStringList{"ok.txt"}
        << QStringList{"Error File size over 1 MByte:%1/big.txt"} << "Skipped 2 binary files"
        << QStringList{};
    QTest::newRow("binary files listed with the skipped entries")
        << QStringList{"--warnings", "--check-size", "8192", "alpha"} << QStringList{"ok.txt"}
        << QStringList{"Error File size over 1 MByte:%1/big.txt"} << "Skipped 2 binary files"
        << QStringList{"Warning Binary file:%1/bin.dat", "Warning Binary file:%1/late0.dat"};
    QTest::newRow("line count") << QStringList{"--count-lines"} << QStringList{}
                                << QStringList{"Error File size over 1 MByte:%1/big.txt"}
                                << "Skipped 1 binary files" << QStringList{};
    QTest::newRow("no binary file among the searched")
        << QStringList{"--mask", "*.txt", "alpha"} << QStringList{"ok.txt"}
        << QStringList{"Error File size over 1 MByte:%1/big.txt"} << QString() << QStringList{};
}

void TestCli::readErrorsOnStderr()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, hitFiles);
    QFETCH(QStringList, errors);
    QFETCH(QString, binaryLine);
    QFETCH(QStringList, listed);

    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    QByteArray bin(30 * 1024, 'a');
    bin.replace(100, 4, QByteArray(4, '\0'));
    QByteArray late = "alpha\n" + QByteArray(6000, 'b');
    late.replace(5000, 4, QByteArray(4, '\0'));
    QByteArray big;
    while (big.size() < 1536 * 1024)
        big += "some text\n";
    big += "alpha\n";
    QVERIFY(writeFile(root + "/ok.txt", "alpha\n"));
    QVERIFY(writeFile(root + "/bin.dat", bin));
    QVERIFY(writeFile(root + "/late0.dat", late));
    QVERIFY(writeFile(root + "/big.txt", big));

    const RunResult r = runGrep(args + QStringList{root});
    QCOMPARE(r.code, 0);
    QString out = r.out;
    const QString skippedHeading = QStringLiteral("---------- Warning skip foler or file ------------\n");
    const int skippedAt = out.indexOf(skippedHeading);
    QStringList listedLines;
    if (skippedAt >= 0) {
        listedLines = out.mid(skippedAt + skippedHeading.size()).split('\n', Qt::SkipEmptyParts);
        out.truncate(skippedAt);
    }
    listedLines.sort();
    for (QString &e : listed)
        e = e.arg(root);
    QCOMPARE(listedLines, listed);
    QVERIFY2(!out.contains("Error ") && !out.contains("Warning "), qPrintable(out));
    if (!hitFiles.isEmpty()) {
        QStringList actual = parseBlocks(out).keys();
        QStringList expectedFiles;
        for (const QString &f : qAsConst(hitFiles))
            expectedFiles << root + '/' + f;
        expectedFiles.sort();
        QCOMPARE(actual, expectedFiles);
    }

    // The read errors in their block, then the count of binary files.
    QStringList errLines = r.err.split('\n');
    QCOMPARE(errLines.takeLast(), QString());
    if (!binaryLine.isEmpty())
        QCOMPARE(errLines.takeLast(), binaryLine);
    if (!errors.isEmpty()) {
        QCOMPARE(errLines.value(0), QStringLiteral("---------- Read Error File ------------"));
        errLines.removeFirst();
    }
    errLines.sort();
    for (QString &e : errors)
        e = e.arg(root);
    QCOMPARE(errLines.join('\n'), errors.join('\n'));
}

void TestCli::maskWrittenAsAListIsHintedAt_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    QTest::newRow(";") << QStringList{"--mask", "*.h;*.c", "alpha"} << 1
                       << QString::fromUtf8("morfind-grep: --mask *.h;*.c: マスクはスペースで区切ります\n");
    QTest::newRow(", in a line count")
        << QStringList{"--count-lines", "--mask", "*.h,*.c"} << 1
        << QString::fromUtf8("morfind-grep: --mask *.h,*.c: マスクはスペースで区切ります\n");
    QTest::newRow("spaces") << QStringList{"--mask", "*.h *.c", "alpha"} << 0 << QString();
    QTest::newRow("a list that selects a file")
        << QStringList{"--mask", "*.h, *.c", "alpha"} << 0 << QString();
    QTest::newRow("no list") << QStringList{"--mask", "*.cpp", "alpha"} << 1 << QString();
}

void TestCli::maskWrittenAsAListIsHintedAt()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    QVERIFY(writeFile(root + "/a.h", "alpha\n"));
    QVERIFY(writeFile(root + "/b.c", "alpha\n"));
    const RunResult r = runGrep(args + QStringList{root});
    QCOMPARE(r.err, err);
    QCOMPARE(r.code, code);
}

void TestCli::manyHitsArriveWhole()
{
    // Enough hit lines that the spool is drained many times while the
    // loaders still deliver; every file must arrive whole and in line order.
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    const int files = 40, perFile = 5000;
    QByteArray data;
    for (int i = 0; i < perFile; ++i)
        data += "hit " + QByteArray::number(i) + '\n';
    for (int f = 0; f < files; ++f)
        QVERIFY(writeFile(QStringLiteral("%1/d%2/f%3.txt").arg(root).arg(f % 7).arg(f), data));

    const RunResult r = runGrep({"--summary", "hit", root});
    QCOMPARE(r.code, 0);
    QString out = r.out;
    const int summaryAt = out.indexOf(QString(49, '-'));
    QVERIFY(summaryAt > 0);
    QVERIFY2(
        plainNumbers(out.mid(summaryAt)).contains(QString::fromUtf8("該当行数 %1\n").arg(files * perFile)),
        qPrintable(out.mid(summaryAt)));
    out.truncate(summaryAt);
    const Blocks blocks = parseBlocks(out);
    QCOMPARE(blocks.size(), files);
    for (const QStringList &hits : blocks) {
        QCOMPARE(hits.size(), perFile);
        for (int i = 0; i < perFile; i += 997)
            QCOMPARE(hits[i], QStringLiteral("%1:1:hit %2").arg(i + 1).arg(i));
    }
}

void TestCli::missingSearchPathIsReported_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");

    const QString root = m_ascii;
    QTest::newRow("search") << QStringList{"alpha", root + "/missing"}
                            << "morfind-grep: no such file or folder: " + root + "/missing\n";
    QTest::newRow("line count") << QStringList{"--count-lines", root + "/missing/"}
                                << "morfind-grep: no such file or folder: " + root + "/missing\n";
    QTest::newRow("one of two paths") << QStringList{"alpha", root, root + "/gone"}
                                      << "morfind-grep: no such file or folder: " + root + "/gone\n";
    QTest::newRow("each named") << QStringList{"alpha", root + "/a", root + "/b"}
                                << "morfind-grep: no such file or folder: " + root
                                       + "/a\n"
                                         "morfind-grep: no such file or folder: "
                                       + root + "/b\n";
    QTest::newRow("file list") << QStringList{"alpha", "@" + root + "/none.ini"}
                               << "morfind-grep: no such file list: " + root + "/none.ini\n";
}

// Regression: a search path that does not exist gave an empty result and
// exit 1, as if the folder held no hit.
void TestCli::missingSearchPathIsReported()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    const RunResult r = runGrep(args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, err);
}

void TestCli::invalidRegexpIsReported_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("reason");

    const QString root = m_ascii;
    QTest::newRow("keyword 1") << QStringList{"-E", "alpha(", root} << "alpha("
                               << "missing closing parenthesis (offset 6)";
    QTest::newRow("keyword 1, ignoring case") << QStringList{"-E", "-i", "[alpha", root} << "[alpha"
                                              << "missing terminating ] for character class (offset 6)";
    QTest::newRow("keyword 2") << QStringList{"-E", "--keyword2", "(?<=b+)c", "alpha", root} << "(?<=b+)c"
                               << "lookbehind assertion is not fixed length (offset 0)";
    QTest::newRow("exclusion keyword") << QStringList{"-E", "--exclude-keyword", "x)", "alpha", root} << "x)"
                                       << "unmatched closing parenthesis (offset 1)";
}

// Regression: an invalid regular expression found nothing and ended with
// exit 1, without a word about the expression.
void TestCli::invalidRegexpIsReported()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expression);
    QFETCH(QString, reason);
    const RunResult r = runGrep(args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err,
             QStringLiteral("morfind-grep: invalid regular expression '%1': %2\n").arg(expression, reason));

    // Outside regular-expression mode the same text is a literal.
    QStringList literal = args;
    literal.removeAll(QStringLiteral("-E"));
    QVERIFY(runGrep(literal).code != 2);
}

// A file given as a search path is not refused as missing.
void TestCli::fileAsSearchPathIsAccepted()
{
    const QString file = m_ascii + QStringLiteral("/f0.txt");
    QVERIFY(QFileInfo(file).isFile());
    const RunResult r = runGrep({"alpha", file});
    QVERIFY2(r.code == 0 || r.code == 1, qPrintable(QString::number(r.code)));
    QCOMPARE(r.err, QString());
}

// Regression: results written to a full disk were lost without a word, and
// the exit status still said a hit was found.
void TestCli::writeFailureIsReported()
{
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(binary(), {"alpha", m_ascii});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QStringLiteral("morfind-grep: cannot write the results: %1\n")
                 .arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
}

void TestCli::interruptEndsARunningSearch_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Ctrl+C or SIGTERM during a long search: the search is aborted, what was
// found is printed with the abort banner, and the program ends with 130
// well before the search would have ended.
void TestCli::interruptEndsARunningSearch()
{
    QFETCH(int, signal);
    // Matching the expression at every start of a long run of "a" is
    // quadratic in the run's length: each file takes a good fraction of a
    // second, and the tree is made of a few thousand links to one file.
    QTemporaryDir tmp;
    const QString root = QDir(tmp.path()).absolutePath();
    const QByteArray run = QByteArray(500, 'a') + '\n';
    QVERIFY(writeFile(root + "/slow.txt", "ax\n" + run.repeated(150)));
    for (int d = 0; d < 20; ++d) {
        QVERIFY(QDir().mkpath(QStringLiteral("%1/d%2").arg(root).arg(d)));
        for (int f = 0; f < 100; ++f) {
            const QString link = QStringLiteral("%1/d%2/f%3.txt").arg(root).arg(d).arg(f);
            QVERIFY(
                ::link(QFile::encodeName(root + "/slow.txt").constData(), QFile::encodeName(link).constData())
                == 0);
        }
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(binary(), {"--summary", "-E", "a*[xy]", root});
    QVERIFY(p.waitForStarted());
    // The first hits show the search is under way.
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains("::") && clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("::"), out.constData());
    QCOMPARE(p.state(), QProcess::Running);

    clock.restart();
    QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
    QVERIFY(p.waitForFinished(10000));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 130);
    out += p.readAllStandardOutput();
    const QString text = QString::fromUtf8(out);
    const int banner = text.indexOf(
        QString::fromUtf8("/////////////////////// 中止しました ///////////////////////////\n"));
    QVERIFY2(banner > 0, qPrintable(text.right(400)));
    // Every file printed before the banner is whole: its one hit line.
    const Blocks blocks = parseBlocks(text.left(banner));
    QVERIFY(!blocks.isEmpty());
    QVERIFY(blocks.size() < 2000);
    for (const QStringList &hits : blocks)
        QCOMPARE(hits, QStringList{"1:1:ax"});
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
}

// The tests only start processes and read files, so an application object without a GUI is enough
// and no display is needed.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
