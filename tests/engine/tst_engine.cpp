#include <QtTest>

#include <memory>

#include <sys/stat.h>

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include "engine/bytefinder.h"
#include "engine/encodingdetection.h"
#include "engine/encodingtraits.h"
#include "engine/fileprobe.h"
#include "engine/keywordprefilter.h"
#include "engine/linecountgroups.h"
#include "engine/linematcher.h"
#include "engine/searchtypes.h"
#include "engine/textfold.h"
#include "matcherrows.h"
#include "platform/wholeword.h"
#include "searchharness.h"
#include "tests/linereference.h"

namespace {

// The decoded file and the line rules written out plainly, the slow way: the
// engine's shortcuts (raw-byte search, lines decoded one by one, skipped
// lines) must give exactly this.
int referenceColumn(const QString &line, int pos, int tab)
{
    // col counts the columns already used, from 0, and the result is 1-based. For "\tabfoo" with
    // tab 4 and foo at index 3, the tab takes col to 4, a and b take it to 6, and the result is 7.
    // tab must not be 0 here because of the modulo; the row with tab width 0 in matcher_data
    // compares with a literal instead.
    int col = 0;
    for (int k = 0; k < pos; ++k) {
        // Everything outside ASCII counts as two columns, half-width katakana and accented letters
        // too. The test is made for each UTF-16 unit, so a character stored as a surrogate pair
        // adds four.
        if (line.at(k).unicode() > 0x7F)
            col += 2;
        else if (line.at(k) == QLatin1Char('\t'))
            col += tab - col % tab;
        else
            col += 1;
    }
    return col + 1;
}

QStringList referenceHits(const QString &path, const Search &s, const ScanSettings &st)
{
    const int r = getFileCode(path, st);
    if (r < 0)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextStream stream(&f);
    if (r > 0)
        stream.setCodec(QTextCodec::codecForName(EncodingTraits::of(r).codecName));
    // Every break ends a line, a lone CR too; a surrogate without its
    // partner reads as a UTF-8 round trip writes it.
    QString text = QString::fromUtf8(stream.readAll().toUtf8());
    text.replace("\r\n", "\n").replace('\r', '\n');
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    const Qt::CaseSensitivity cs = (s.flg & SearchFlag::IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool word = s.flg & SearchFlag::WholeWord, re = s.flg & SearchFlag::Regexp;
    // A JIS variant character in a keyword matches either of its forms.
    const bool fold = st.foldvariants
                      && (TextFold::holdsVariant(s.keyword1) || TextFold::holdsVariant(s.keyword2)
                          || TextFold::holdsVariant(s.keyword3));
    const auto folded = [fold](const QString &t) { return fold ? TextFold::foldVariants(t) : t; };
    LineReference r1(folded(s.keyword1), re, word, cs), r2(folded(s.keyword2), re, false, cs),
        r3(folded(s.keyword3), re, false, cs);
    auto holds
        = [&](LineReference &rx, const QString &, const QString &line) { return rx.indexIn(line) >= 0; };
    int hitLine = -1, hitPos = -1;
    QString pending;
    QStringList out;
    for (int i = 1; i <= lines.size(); ++i) {
        const QString &line = lines.at(i - 1);
        const int pos = r1.indexIn(folded(line));
        if (pos >= 0) {
            hitPos = pos;
            hitLine = i;
            pending = line;
        }
        const bool e = !s.keyword2.isEmpty()
                           ? hitLine > 0 && holds(r2, s.keyword2, folded(line)) && hitLine + s.plusline >= i
                           : hitLine > 0;
        if (pos >= 0 && !s.keyword3.isEmpty() && holds(r3, s.keyword3, folded(pending))) {
            pending.clear();
            continue;
        }
        if (e && !pending.isEmpty()) {
            out << QString("  %1:%2:")
                           .arg(hitLine, 5, 10, QChar(' '))
                           .arg(referenceColumn(pending, hitPos, st.tabcolm), 5, 10, QChar(' '))
                       + pending;
            hitLine = hitPos = -1;
            pending.clear();
        }
    }
    return out;
}

struct Encoding
{
    const char *codec;
    bool bom;
};

const Encoding kEncodings[] = {
    {"UTF-8", false},       {"UTF-8", true},    {"Shift-JIS", false}, {"EUC-JP", false},
    {"ISO 2022-JP", false}, {"UTF-16LE", true}, {"UTF-16BE", true},   {"UTF-16LE", false},
    {"UTF-32LE", true},     {"UTF-32BE", true}, {"UTF-32LE", false},
};

// Serves as file name in matcher and as row name in the Japanese test. The space in "ISO 2022-JP"
// is removed, and "-bom" keeps the two UTF-8 entries apart, which would otherwise share one file.
QString fileLabel(const Encoding &e, const char *lb)
{
    return QString::fromLatin1(e.codec).remove(' ') + (e.bom ? "-bom" : "") + "-" + lb + ".txt";
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir appDir; // scratch folder; the engine itself keeps no state files
    QTemporaryDir tree;   // the shared selection fixture
    QString root;         // tree path + "/"
    // Default settings, copied before a test changes them. Some expected texts rest on these
    // defaults: a tab width of 4 in the Japanese test and a size limit of 1 MByte in the test of
    // refused files.
    ScanSettings settings;

    Search nothingSearch(const QStringList &paths) const
    {
        // A keyword no fixture holds, with files without hits listed by
        // name: the result is the list of selected files.
        Search s;
        s.paths = paths;
        s.keyword1 = QStringLiteral("no-fixture-holds-this");
        s.fnameflg = true;
        return s;
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("morfind.engine.debug=false"));
        // The slash at the end lets file names be appended directly and makes render cut it from
        // the paths together with the folder. Qt Test calls this slot once before the tests, so
        // the fixture is there for every selection row.
        root = tree.path() + "/";
        for (const char *name : {"a.txt", "README", "x.c", "p.obj", "q.exe", "x.bak", "xbak.txt", "BAK.txt",
                                 "sub/b.txt", "sub/skip/c.txt", "skip/d.txt", "sub/deep/e.txt"})
            writeFile(root + name, "text\n");
    }

    // The finder tests many start positions at once and the last few one by
    // one; on haystacks made of the needle's own bytes, where near misses
    // abound, it must find what a plain left-to-right comparison finds,
    // from every start and at every length around the block edges.
    void byteFinderAgreesWithAPlainSearch_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<bool>("caseless");
        QTest::newRow("one byte") << QByteArray("x") << false;
        QTest::newRow("two bytes") << QByteArray("ab") << false;
        QTest::newRow("common word") << QByteArray("return") << false;
        QTest::newRow("identifier") << QByteArray("sched_setattr") << false;
        QTest::newRow("caseless word") << QByteArray("FileName") << true;
        QTest::newRow("caseless, one letter") << QByteArray("Q") << true;
        QTest::newRow("caseless with digits and marks") << QByteArray("a1_b2") << true;
        QTest::newRow("Shift-JIS bytes") << QByteArray("\x83\x74\x83\x40\x83\x43") << false;
        QTest::newRow("caseless around high bytes") << QByteArray("\xe3\x83"
                                                                  "A\xe3")
                                                    << true;
    }
    void byteFinderAgreesWithAPlainSearch()
    {
        QFETCH(QByteArray, needle);
        QFETCH(bool, caseless);
        const ByteFinder finder(needle, caseless);
        const auto fold = [caseless](char c) { return caseless && c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        const auto plainFind = [&](const QByteArray &hay, qsizetype from) -> qsizetype {
            for (qsizetype at = from; at + needle.size() <= hay.size(); ++at) {
                qsizetype i = 0;
                while (i < needle.size() && fold(hay.at(at + i)) == fold(needle.at(i)))
                    ++i;
                if (i == needle.size())
                    return at;
            }
            return -1;
        };
        QByteArray alphabet = needle + needle.toUpper() + "\n ";
        QRandomGenerator random(7);
        for (int round = 0; round < 400; ++round) {
            QByteArray hay;
            const int size = int(random.bounded(80));
            for (int i = 0; i < size; ++i)
                hay += alphabet.at(int(random.bounded(alphabet.size())));
            // Now and then the needle itself, in a mixed case when allowed.
            if (round % 3 == 0 && size >= needle.size()) {
                const int at = int(random.bounded(size - needle.size() + 1));
                for (int i = 0; i < needle.size(); ++i) {
                    char c = needle.at(i);
                    if (caseless && random.bounded(2) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                        c = char(c ^ 0x20);
                    hay[at + i] = c;
                }
            }
            for (qsizetype from = 0; from <= hay.size(); ++from)
                QCOMPARE(finder.find(hay.constData(), hay.size(), from), plainFind(hay, from));
        }
    }

    void selection_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("subdir");
        QTest::addColumn<QStringList>("excludeDirs");
        QTest::addColumn<QStringList>("excludeFiles");
        QTest::addColumn<QStringList>("paths"); // relative to the fixture; "" is its root
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("warnings");

        const QStringList none;
        QTest::newRow("*.* also selects names without a dot")
            << "*.*" << false << none << none << QStringList{""}
            << "::BAK.txt\n::README\n::a.txt\n::p.obj\n::q.exe\n::x.bak\n::x.c\n::xbak.txt\n"
            << "";
        QTest::newRow("^ negates every pattern")
            << "^*.obj *.exe" << false << none << none << QStringList{""}
            << "::BAK.txt\n::README\n::a.txt\n::x.bak\n::x.c\n::xbak.txt\n"
            << "";
        QTest::newRow("wildcards ignore case")
            << "*.C" << false << none << none << QStringList{""} << "::x.c\n"
            << "";
        QTest::newRow("two spaces leave an empty pattern that selects nothing")
            << "*.c  *.exe" << false << none << none << QStringList{""} << "::q.exe\n::x.c\n"
            << "";
        QTest::newRow("empty mask selects nothing") << "" << true << none << none << QStringList{""} << ""
                                                    << "";
        QTest::newRow("subdir off still reports an excluded sub-folder")
            << "*.txt" << false << QStringList{"skip"} << none << QStringList{""}
            << "::BAK.txt\n::a.txt\n::xbak.txt\n"
            << "Warning exclution folder:/skip/\n";
        QTest::newRow("a folder name is excluded at any depth")
            << "*.txt" << true << QStringList{"skip"} << none << QStringList{""}
            << "::BAK.txt\n::a.txt\n::sub/b.txt\n::sub/deep/e.txt\n::xbak.txt\n"
            << "Warning exclution folder:/skip/\nWarning exclution folder:/sub/skip/\n";
        QTest::newRow("a search path is excluded only as written, slash included")
            << "*.txt" << true << QStringList{"sub", "@ROOT@sub"} << none << QStringList{"sub/"}
            << "::sub/b.txt\n::sub/deep/e.txt\n::sub/skip/c.txt\n"
            << "";
        QTest::newRow("an excluded search path contributes nothing")
            << "*.txt" << true << QStringList{"@ROOT@sub/"} << none << QStringList{"sub/", "skip/"}
            << "::skip/d.txt\n"
            << "Warning exclution folder:/sub/\n";
        QTest::newRow("a file exclusion is a case-sensitive substring")
            << "*.*" << false << none << QStringList{"bak", ""} << QStringList{""}
            << "::BAK.txt\n::README\n::a.txt\n::p.obj\n::q.exe\n::x.c\n"
            << "Warning exclution file:x.bak\nWarning exclution file:xbak.txt\n";
        QTest::newRow("file exclusion comes before the mask")
            << "*.obj" << false << none << QStringList{"x."} << QStringList{""} << "::p.obj\n"
            << "Warning exclution file:x.bak\nWarning exclution file:x.c\n";
    }
    void selection()
    {
        QFETCH(QString, mask);
        QFETCH(bool, subdir);
        QFETCH(QStringList, excludeDirs);
        QFETCH(QStringList, excludeFiles);
        QFETCH(QStringList, paths);
        QFETCH(QString, files);
        QFETCH(QString, warnings);
        ScanSettings st = settings;
        for (QString &d : excludeDirs)
            d.replace("@ROOT@", root);
        st.excusiondir = excludeDirs;
        st.excusionfile = excludeFiles;
        for (QString &p : paths)
            p.prepend(root);
        Search s = nothingSearch(paths);
        s.mask = mask;
        s.subdir = subdir;
        const Outcome out = runSpool(s, st);
        QVERIFY(out.ended);
        QVERIFY(!out.aborted);
        QCOMPARE(render(out.results, root), files);
        QCOMPARE(sortedText(out.warnings, tree.path()), warnings);
    }

    // The case table of the raw-byte search stops at U+1FFFF.
    void noCaseMappingAboveThePlaneTwo()
    {
        // Covers the planes 2 to 16 up to the last code point U+10FFFF, 983040 values. A Qt
        // version whose Unicode data adds a mapping in this range would fail here, a sign that the
        // table has to grow.
        for (uint c = 0x20000; c < 0x110000; ++c)
            QVERIFY(QChar::toCaseFolded(c) == c && QChar::toLower(c) == c && QChar::toUpper(c) == c);
    }

    void oneSelectedFileIsScanned()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + "/only.cpp", "a\nb\nint foo = 1;\n");
        writeFile(dir.path() + "/other.h", "foo\n");
        Search s;
        s.paths = QStringList{dir.path() + "/"};
        s.mask = "*.cpp";
        s.keyword1 = "foo";
        const Outcome out = runSpool(s, settings);
        QVERIFY(out.ended);
        QVERIFY(!out.aborted);
        QCOMPARE(render(out.results, dir.path() + "/"), QString("::only.cpp\n"
                                                                "      3:    5:int foo = 1;\n"));
        // The second file is left out by the mask and does not count as scanned, although it holds
        // the keyword. The three counters are read from the spool after the end signal.
        QCOMPARE(out.filesScanned, 1);
        QCOMPARE(out.hitFiles, 1);
        QCOMPARE(out.hitLines, 1);
    }

    void noSelectedFileEndsAtOnce()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + "/a/b/c.txt", "foo\n");
        Search s;
        s.paths = QStringList{dir.path() + "/"};
        s.mask = "*.none";
        s.keyword1 = "foo";
        QElapsedTimer clock;
        clock.start();
        const Outcome out = runSpool(s, settings);
        QVERIFY(out.ended);
        QVERIFY(!out.aborted);
        QVERIFY(out.results.isEmpty());
        QCOMPARE(out.filesScanned, 0);
        // ended alone would also accept a search that takes nearly the full minute runSpool waits.
        // The clock catches an end that comes late, for example after some timeout, when there is
        // no file to load.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    void fileList_data()
    {
        QTest::addColumn<bool>("subdir");
        QTest::addColumn<QString>("expected");
        // Files are queued as the list writes them: "./" stays in the path.
        QTest::newRow("subdir walks the listed folder") << true << "::./b.txt\n::a/x.txt\n";
        QTest::newRow("without subdir the folder is dropped") << false << "::./b.txt\n";
    }
    void fileList()
    {
        QFETCH(bool, subdir);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString d = dir.path();
        writeFile(d + "/a/x.txt", "hit\n");
        writeFile(d + "/a/y.obj", "hit\n");
        writeFile(d + "/b.txt", "hit\n");
        writeFile(d + "/c.obj", "hit\n");
        writeFile(d + "/skip.txt", "hit\n");
        {
            QSettings ini(d + "/l.ini", QSettings::IniFormat);
            ini.setValue("files",
                         QStringList{d + "/a/", d + "/./b.txt", d + "/c.obj", d + "/skip.txt", d + "/ex/"});
        }
        ScanSettings st = settings;
        st.excusionfile = QStringList{"skip"};
        st.excusiondir = QStringList{d + "/ex/"};
        Search s;
        s.paths = QStringList{"@" + d + "/l.ini", d + "/ignored/"};
        s.mask = "*.txt";
        s.keyword1 = "hit";
        s.subdir = subdir;
        const Outcome out = runSpool(s, st);
        QVERIFY(out.ended && !out.aborted);
        QString text;
        for (const QString &line : render(out.results, d + "/").split('\n', Qt::SkipEmptyParts))
            if (line.startsWith("::"))
                text += line + "\n";
        QCOMPARE(text, expected);
        QStringList warnings{"Warning exclution file:skip.txt"};
        if (subdir)
            warnings << "Warning exclution folder:" + d + "/ex/";
        warnings.sort();
        QStringList got = out.warnings;
        got.sort();
        QCOMPARE(got, warnings);
    }

    void missingFileListEndsNormally()
    {
        // Nothing creates none.ini in appDir. The search has to send its normal end signal all the
        // same, with no result and without counting as aborted.
        Search s = nothingSearch({"@" + appDir.path() + "/none.ini"});
        const Outcome out = runSpool(s, settings);
        QVERIFY(out.ended && !out.aborted);
        QVERIFY(out.results.isEmpty());
    }

    // Each case runs on the same text saved in several encodings, so the
    // raw-byte path (UTF-8, Shift-JIS for ASCII), the decoded-text path
    // (UTF-16, UTF-32) and both byte orders must agree with the literal.
    void matcher_data() { addMatcherRows(); }
    void matcher()
    {
        QFETCH(QString, text);
        QFETCH(QString, k1);
        QFETCH(QString, k2);
        QFETCH(QString, k3);
        QFETCH(int, plusline);
        QFETCH(int, flg);
        QFETCH(int, tab);
        QFETCH(QString, hits);
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        const QList<Encoding> encodings{
            {"UTF-8", false}, {"UTF-8", true}, {"UTF-16LE", true}, {"UTF-32BE", true}};
        for (const Encoding &e : encodings)
            writeFile(d + fileLabel(e, "x"), encode(text, e.codec, e.bom));
        ScanSettings st = settings;
        st.tabcolm = tab;
        st.bigsize = 8;
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = k1;
        s.keyword2 = k2;
        s.keyword3 = k3;
        s.plusline = plusline;
        s.flg = flg;
        s.fnameflg = true;
        const Outcome out = runSpool(s, st);
        QVERIFY(out.ended && !out.aborted);
        QString expected;
        for (const Encoding &e : encodings)
            expected += "::" + fileLabel(e, "x") + "\n" + hits;
        QStringList sorted = expected.split("::", Qt::SkipEmptyParts);
        sorted.sort();
        QCOMPARE(render(out.results, d), "::" + sorted.join("::"));
    }

    void japaneseInEveryEncoding_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<int>("threads");
        for (const Encoding &e : kEncodings) {
            for (const char *lb : {"LF", "CRLF"}) {
                for (int threads : {2, 0})
                    QTest::newRow(qPrintable(fileLabel(e, lb) + (threads ? " one loader" : " all cores")))
                        << QByteArray(e.codec) << e.bom << QString(lb) << threads;
            }
        }
    }
    void japaneseInEveryEncoding()
    {
        QFETCH(QByteArray, codec);
        QFETCH(bool, bom);
        QFETCH(QString, lineBreak);
        QFETCH(int, threads);
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << QString("filler line %1 with plain ASCII text to pass the detector's size rule").arg(i);
        lines << QString::fromUtf8("日本語のテキスト") << QString::fromUtf8("\t日本\tタブの後")
              << QString::fromUtf8("カタカナ日本") << "english only"
              << QString::fromUtf8("二つ目の日本と日本") << QString::fromUtf8("にほん") << "";
        const QString text = lines.join(lineBreak == "LF" ? "\n" : "\r\n");
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "jp.txt", encode(text, codec.constData(), bom));
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = QString::fromUtf8("日本");
        s.flg = SearchFlag::IgnoreCase | SearchFlag::Regexp;
        const Outcome out = runEngine(s, settings, threads);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d), QString::fromUtf8("::jp.txt\n"
                                                           "     41:    1:日本語のテキスト\n"
                                                           "     42:    5:\t日本\tタブの後\n"
                                                           "     43:    9:カタカナ日本\n"
                                                           "     45:    9:二つ目の日本と日本\n"));
    }

    // Random text in every encoding and line-break style, with invalid
    // bytes, lone CRs, characters that fold across scripts and code page
    // duplicates, searched with many keyword settings: every file's hits
    // must equal the plain line-by-line reference.
    void agreesWithLineByLineReference_data()
    {
        QTest::addColumn<QString>("k1");
        QTest::addColumn<int>("flg");
        QTest::addColumn<QString>("k2");
        QTest::addColumn<QString>("k3");
        QTest::addColumn<int>("plusline");
        QTest::newRow("plain case-sensitive") << "foo" << 0 << ""
                                              << "" << 0;
        QTest::newRow("plain ignore case") << "foo" << int(SearchFlag::IgnoreCase) << ""
                                           << "" << 0;
        QTest::newRow("k ignoring case meets the Kelvin sign") << "k" << int(SearchFlag::IgnoreCase) << ""
                                                               << "" << 0;
        QTest::newRow("st ignoring case meets long s") << "st" << int(SearchFlag::IgnoreCase) << ""
                                                       << "" << 0;
        QTest::newRow("Japanese plain") << QString::fromUtf8("日本") << 0 << ""
                                        << "" << 0;
        QTest::newRow("Japanese regexp ignore case")
            << QString::fromUtf8("本ニ") << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << ""
            << "" << 0;
        QTest::newRow("code page duplicate") << QString::fromUtf8("∵") << 0 << ""
                                             << "" << 0;
        QTest::newRow("code page duplicate ignoring case")
            << QString::fromUtf8("￢x") << int(SearchFlag::IgnoreCase) << ""
            << "" << 0;
        QTest::newRow("circled digit")
            << QString::fromUtf8("①") << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << ""
            << "" << 0;
        QTest::newRow("accented letter ignoring case")
            << QString::fromUtf8("é") << int(SearchFlag::IgnoreCase) << ""
            << "" << 0;
        QTest::newRow("byte-order mark character inside the file") << QString(QChar(0xFEFF)) + "x" << 0 << ""
                                                                   << "" << 0;
        QTest::newRow("keyword with a space") << "o b" << int(SearchFlag::IgnoreCase) << ""
                                              << "" << 0;
        QTest::newRow("whole word plain")
            << "foo" << int(SearchFlag::IgnoreCase | SearchFlag::WholeWord) << ""
            << "" << 0;
        QTest::newRow("whole word regexp")
            << "foo" << int(SearchFlag::IgnoreCase | SearchFlag::WholeWord | SearchFlag::Regexp) << ""
            << "" << 0;
        QTest::newRow("regexp literal case-sensitive") << "Foo" << int(SearchFlag::Regexp) << ""
                                                       << "" << 0;
        QTest::newRow("regexp with operators")
            << QString::fromUtf8("fo+|日$") << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << ""
            << "" << 0;
        QTest::newRow("keyword 2 window") << "foo" << int(SearchFlag::IgnoreCase) << "bar"
                                          << "" << 2;
        QTest::newRow("keyword 3 exclusion")
            << QString::fromUtf8("日本") << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << ""
            << "bar" << 0;
        QTest::newRow("keyword 2 and 3 as regexps")
            << "k" << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << "b.r"
            << "^x" << 3;
        QTest::newRow("regexp with a required run of text") << "f[o]o+b?ar" << int(SearchFlag::Regexp) << ""
                                                            << "" << 0;
        QTest::newRow("regexp text after a character code")
            << "\\x66oo" << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << ""
            << "" << 0;
        QTest::newRow("regexp text after an optional group")
            << QString::fromUtf8("(日)?本ニ+") << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << ""
            << "" << 0;
        QTest::newRow("regexp text after a class opening with a bracket")
            << "[]x]?foo[^b]" << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << ""
            << "" << 0;
        QTest::newRow("regexp text after bounds")
            << "o{1,2}bar" << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << ""
            << "" << 0;
        QTest::newRow("regexp text with a keyword 2 window")
            << "o+ ?bar" << int(SearchFlag::IgnoreCase | SearchFlag::Regexp) << QString::fromUtf8("日") << ""
            << 2;
        QTest::newRow("whole word regexp with a class")
            << "[fF]oo" << int(SearchFlag::IgnoreCase | SearchFlag::WholeWord | SearchFlag::Regexp) << ""
            << "" << 0;
    }
    void agreesWithLineByLineReference()
    {
        QFETCH(QString, k1);
        QFETCH(int, flg);
        QFETCH(QString, k2);
        QFETCH(QString, k3);
        QFETCH(int, plusline);
        // Made once for all rows, removed when the test program ends.
        static std::unique_ptr<QTemporaryDir> fuzz;
        if (!fuzz) {
            fuzz = std::make_unique<QTemporaryDir>();
            QRandomGenerator rng(20240611);
            const QStringList tokens{"foo", "Foo",    "FOO", "foobar", "bar", "Bar", "k",      "K",  "\u212A",
                                     "s",   "\u017F", "t",   "日本",   "日",  "本",  "ニホン", "語", "∵",
                                     "￢",  "¬",      "①",   "é",      "É",   "o b", " ",      "\t", "\r",
                                     "x",   "\uFEFF", "ｶﾀ",  "〜",     "－",  "z"};
            int n = 0;
            for (const Encoding &e : kEncodings) {
                for (const char *lb : {"\n", "\r\n"}) {
                    for (int f = 0; f < 6; ++f) {
                        QString text;
                        const int lineCount = 1 + rng.bounded(40);
                        for (int l = 0; l < lineCount; ++l) {
                            const int words = rng.bounded(8);
                            for (int w = 0; w < words; ++w)
                                text += tokens.at(rng.bounded(tokens.size()));
                            text += lb;
                        }
                        QByteArray bytes = encode(text, e.codec, e.bom);
                        // Invalid sequences in the byte encodings.
                        if (QByteArray(e.codec).startsWith("UTF-8") || QByteArray(e.codec) == "Shift-JIS"
                            || QByteArray(e.codec) == "EUC-JP") {
                            for (int k = rng.bounded(4); k > 0 && !bytes.isEmpty(); --k)
                                bytes.insert(rng.bounded(bytes.size()), char(0x80 + rng.bounded(0x80)));
                        }
                        writeFile(QString("%1/%2/f%3.txt").arg(fuzz->path()).arg(n % 7).arg(n), bytes);
                        ++n;
                    }
                }
            }
        }
        ScanSettings st = settings;
        Search s;
        s.paths = QStringList{fuzz->path() + "/"};
        s.keyword1 = k1;
        s.keyword2 = k2;
        s.keyword3 = k3;
        s.plusline = plusline;
        s.flg = flg;
        const Outcome out = runSpool(s, st);
        QVERIFY(out.ended && !out.aborted);
        QVERIFY(out.errors.isEmpty());
        QVector<QString> expected;
        QDirIterator it(fuzz->path(), QDir::Files, QDirIterator::Subdirectories);
        int withHits = 0;
        while (it.hasNext()) {
            const QString path = QFileInfo(it.next()).absoluteFilePath();
            const QStringList hits = referenceHits(path, s, st);
            if (hits.isEmpty())
                continue;
            ++withHits;
            expected << "::" + path;
            for (const QString &h : hits)
                expected << h;
        }
        QCOMPARE(render(out.results, fuzz->path()), render(expected, fuzz->path()));
        if (QByteArray(QTest::currentDataTag()) == "plain ignore case")
            QVERIFY(withHits > 20); // the fixture is not trivially empty
    }

    // The text a loader looks for in the raw bytes of a regular expression's
    // candidate lines: a character taken for text that the pattern does not
    // require would drop hits.
    void regexpRequiredText_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::newRow("the longest plain run") << "[a-z]+_count *= *[0-9]+"
                                               << "_count";
        QTest::newRow("an optional character ends a run") << "colou?r"
                                                          << "colo";
        QTest::newRow("a repeated character ends its run") << "ab+cde"
                                                           << "cde";
        QTest::newRow("bounds are no text") << "x{12,345}y"
                                            << "y";
        QTest::newRow("a character code takes two hex digits") << "\\x41bcdz"
                                                               << "bcdz";
        QTest::newRow("a code in braces is no text") << "\\x{41}bc\\x{3042}z"
                                                     << "bc";
        QTest::newRow("a back reference is no text") << "(a)\\12z"
                                                     << "z";
        QTest::newRow("a class opening with a bracket") << "[]ab]cd"
                                                        << "cd";
        QTest::newRow("an escaped bracket inside a class") << "[\\]ab]cd"
                                                           << "cd";
        QTest::newRow("groups may be optional") << "(abcdef)?gh"
                                                << "gh";
        QTest::newRow("an alternative requires nothing") << "abc|de"
                                                         << "";
        QTest::newRow("an unclosed class requires nothing") << "ab[cd"
                                                            << "";
        QTest::newRow("an unclosed group requires nothing") << "ab(cd"
                                                            << "";
        QTest::newRow("an inline option requires nothing") << "(?i)abcdef"
                                                           << "";
        QTest::newRow("extended mode requires nothing") << "(?x)ab cd"
                                                        << "";
        QTest::newRow("quoted text requires nothing") << "xy\\Qab\\E?"
                                                      << "";
        QTest::newRow("a property letter is no text") << "\\pLabc"
                                                      << "abc";
        QTest::newRow("a property name is no text") << "\\p{Han}+検索" << QString::fromUtf8("検索");
        QTest::newRow("a posix class stays in its class") << "[[:alpha:]xyz]ab"
                                                          << "ab";
        QTest::newRow("a named reference is no text") << "(?<w>ab)\\k<w>cd"
                                                      << "cd";
        QTest::newRow("a lazy repeat keeps its character") << "a.*?bc+?d"
                                                           << "bc";
        QTest::newRow("look-behind is no text") << "(?<=ab)cd"
                                                << "cd";
    }
    void regexpRequiredText()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(KeywordPrefilter::regexpLiteral(pattern), text);
    }

    void binaryAndOversizeFilesAreRefused()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QByteArray binary(30 * 1024, 'a');
        binary.replace(1000, 4, QByteArray(4, '\0'));
        binary.replace(20000, 3, "hit");
        writeFile(d + "bin.dat", binary);
        QByteArray late(8000, 'b');
        late.replace(5000, 4, QByteArray(4, '\0')); // past the examined bytes
        late.replace(0, 4, "hit\n");
        writeFile(d + "late.dat", late);
        writeFile(d + "big.txt", QByteArray(1048577, 'x') + "hit");
        writeFile(d + "limit.txt", QByteArray(1048576 - 4, 'x') + "\nhit");
        writeFile(d + "utf32.txt", encode("no mark\nhit\n", "UTF-32LE", false));
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = "hit";
        const Outcome out = runSpool(s, settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(sortedText(out.errors, d), QString("Error File size over 1 MByte:big.txt\n"));
        QCOMPARE(sortedText(out.warnings, d), QString("Warning Binary file:bin.dat\n"));
        QCOMPARE(render(out.results, d), QString("::late.dat\n"
                                                 "      1:    1:hit\n"
                                                 "::limit.txt\n"
                                                 "      2:    1:hit\n"
                                                 "::utf32.txt\n"
                                                 "      2:    1:hit\n"));
        ScanSettings bigger = settings;
        bigger.bigsize = 3;
        const Outcome wide = runSpool(s, bigger);
        QCOMPARE(sortedText(wide.errors, d), QString());
        QCOMPARE(sortedText(wide.warnings, d), QString("Warning Binary file:bin.dat\n"));
    }

    // "foo 1\rbar\rfoo 3\r" is four lines, in every encoding, whether the
    // file is read whole or in windows (a long start of CR lines).
    void loneCrLineEndsSplitLines_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<int>("filler");
        for (const Encoding &e : kEncodings)
            for (int filler : {0, 120000})
                QTest::newRow(qPrintable(fileLabel(e, filler ? "windows" : "whole")))
                    << QByteArray(e.codec) << e.bom << filler;
    }
    void loneCrLineEndsSplitLines()
    {
        QFETCH(QByteArray, codec);
        QFETCH(bool, bom);
        QFETCH(int, filler);
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QString text;
        for (int i = 0; i < filler; ++i)
            text += "filler line\r";
        text += "foo 1\rbar\rfoo 3\r";
        writeFile(d + "cr.txt", encode(text, codec.constData(), bom));
        ScanSettings st = settings;
        st.bigsize = 8;
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = "foo";
        const Outcome out = runSpool(s, st);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d), QString("::cr.txt\n"
                                                 "  %1:    1:foo 1\n"
                                                 "  %2:    1:foo 3\n")
                                             .arg(filler + 1, 5)
                                             .arg(filler + 3, 5));
        s.linecount = true;
        const Outcome counted = runSpool(s, st);
        QCOMPARE(counted.lineCounts.size(), 1);
        QCOMPARE(counted.lineCounts.first().second, filler + 4);
    }

    void binaryFilesAreReportedAsSkipped()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QByteArray binary(6 * 1024, 'a');
        binary.replace(100, 4, QByteArray(4, '\0'));
        writeFile(d + "small.bin", binary);
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = "a";
        for (bool linecount : {false, true}) {
            s.linecount = linecount;
            const Outcome out = runSpool(s, settings);
            QVERIFY(out.ended && !out.aborted);
            QCOMPARE(sortedText(out.errors, d), QString());
            QCOMPARE(sortedText(out.warnings, d), QString("Warning Binary file:small.bin\n"));
            QVERIFY(out.results.isEmpty() && out.lineCounts.isEmpty());
        }
    }

    // A sparse file a little over 1 GiB under a limit of 1100 MiB: its first
    // and last lines are found, and the file is never held whole.
    void filesOverOneGibAreSearchedUnderTheLimit()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        {
            QFile f(d + "huge.txt");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("first hit\n" + QByteArray(5000, 'x') + "\n");
            // Lines of zeros half a MiB long, kept sparse.
            const qint64 end = (qint64(1) << 30) + 2 * 1048576;
            for (qint64 at = 524288; at < end; at += 524288) {
                QVERIFY(f.seek(at));
                f.write("\n");
            }
            QVERIFY(f.seek(end));
            f.write("\nlast hit\n");
        }
        ScanSettings st = settings;
        st.bigsize = 1100;
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = "hit";
        const Outcome out = runSpool(s, st, {}, 120000);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(sortedText(out.errors, d), QString());
        QCOMPARE(render(out.results, d), QString("::huge.txt\n"
                                                 "      1:    7:first hit\n"
                                                 "   2055:    6:last hit\n"));
    }

    // Files under /proc report a size of 0 and still have content.
    void procFilesAreReadToTheirEnd()
    {
        Search s;
        s.paths = QStringList{"/proc/self/"};
        s.mask = "status";
        s.subdir = false;
        s.keyword1 = "VmRSS:";
        const Outcome out = runSpool(s, settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(out.results.size(), 2);
        QCOMPARE(out.results.first(), QString("::/proc/self/status"));
        QVERIFY2(out.results.last().contains(":    1:VmRSS:"), qPrintable(out.results.last()));
    }

    // Files larger than a loader's window in every encoding and line-break
    // style, some with lines longer than the window: the hits are those of
    // the line-by-line reading of the whole file.
    void largeFilesAgreeWithLineByLineReference_data()
    {
        QTest::addColumn<QString>("k1");
        QTest::addColumn<int>("flg");
        QTest::addColumn<QString>("k2");
        QTest::addColumn<int>("plusline");
        QTest::newRow("plain") << "foo" << 0 << "" << 0;
        QTest::newRow("Japanese ignoring case")
            << QString::fromUtf8("日本") << int(SearchFlag::IgnoreCase) << "" << 0;
        QTest::newRow("regexp with operators") << "b[a-z]r+ x" << int(SearchFlag::Regexp) << "" << 0;
        QTest::newRow("keyword 2 window across blocks") << "foo" << 0 << QString::fromUtf8("語") << 3;
    }
    void largeFilesAgreeWithLineByLineReference()
    {
        QFETCH(QString, k1);
        QFETCH(int, flg);
        QFETCH(QString, k2);
        QFETCH(int, plusline);
        // Made once for all rows, removed when the test program ends.
        static std::unique_ptr<QTemporaryDir> large;
        if (!large) {
            large = std::make_unique<QTemporaryDir>();
            QRandomGenerator rng(20261218);
            const QStringList tokens{"foo", "Foo", "bar", "barr x", "日本", "語",
                                     "ｶﾀ",  " ",   "\t",  "\r",     "x",    "é"};
            int n = 0;
            for (const Encoding &e : kEncodings) {
                for (const char *lb : {"\n", "\r\n", "\r"}) {
                    QString text;
                    // Short lines beyond the window, then a line of about
                    // 1.5 windows with hits near its seams, then short ones.
                    while (text.size() < 700000) {
                        for (int w = rng.bounded(8); w > 0; --w)
                            text += tokens.at(rng.bounded(tokens.size()));
                        text += lb;
                    }
                    text += QString(1048576 - 3, QLatin1Char('y')) + QString::fromUtf8("日本foo語")
                            + QString(600000, QLatin1Char('z')) + "barr x" + lb;
                    for (int l = 0; l < 2000; ++l)
                        text += tokens.at(rng.bounded(tokens.size())) + tokens.at(rng.bounded(tokens.size()))
                                + lb;
                    QByteArray bytes = encode(text, e.codec, e.bom);
                    // A sequence cut off by the long line's break.
                    const QByteArray codec(e.codec);
                    const char cut = codec.startsWith("UTF-8") ? '\xE3'
                                     : codec == "Shift-JIS"    ? '\x82'
                                     : codec == "EUC-JP"       ? '\xA4'
                                                               : 0;
                    if (cut)
                        bytes.insert(bytes.indexOf("barr x", 700000) + 6, cut);
                    writeFile(QString("%1/f%2.txt").arg(large->path()).arg(n++), bytes);
                    // A value no code point has, in a later window of a
                    // UTF-32 file: the codec reads on from there.
                    if (codec == "UTF-32LE" && e.bom) {
                        bytes.replace(1200000, 4, QByteArray("\x00\x00\x11\x00", 4));
                        writeFile(QString("%1/f%2.txt").arg(large->path()).arg(n++), bytes);
                    }
                }
            }
        }
        ScanSettings st = settings;
        st.bigsize = 16;
        Search s;
        s.paths = QStringList{large->path() + "/"};
        s.keyword1 = k1;
        s.keyword2 = k2;
        s.plusline = plusline;
        s.flg = flg;
        const Outcome out = runSpool(s, st);
        QVERIFY(out.ended && !out.aborted);
        QVERIFY(out.errors.isEmpty());
        QVector<QString> expected;
        QDirIterator it(large->path(), QDir::Files);
        while (it.hasNext()) {
            const QString path = QFileInfo(it.next()).absoluteFilePath();
            const QStringList hits = referenceHits(path, s, st);
            if (hits.isEmpty())
                continue;
            expected << "::" + path;
            for (const QString &h : hits)
                expected << h;
        }
        // A line longer than the window is reported with the window that
        // holds its hit: compare its number and column, and that the text
        // shown is a piece of the line no longer than a window and its
        // overlap.
        auto textOf = [](const QString &hit) { return hit.mid(hit.indexOf(':', hit.indexOf(':') + 1) + 1); };
        QHash<QString, QString> longLines; // hit line's start -> its whole line
        for (const QString &l : qAsConst(expected))
            if (l.size() > 1000)
                longLines.insert(l.left(20), textOf(l));
        for (const QString &l : out.results) {
            if (l.size() <= 1000)
                continue;
            QVERIFY(l.size() < 1048576 + LineMatcher::overlap + 20);
            const QString line = longLines.value(l.left(20));
            QVERIFY(!line.isEmpty());
            const QString window = textOf(l);
            QVERIFY(line.contains(window));
        }
        auto cut = [](QVector<QString> lines) {
            for (QString &l : lines)
                if (l.size() > 1000)
                    l = l.left(20) + " [...]";
            return lines;
        };
        QCOMPARE(render(cut(out.results), large->path()), render(cut(expected), large->path()));
    }

    // Malformed UTF-16 and UTF-32 hold surrogates without their partner:
    // they read as "?" (one column), as a UTF-8 round trip writes them.
    void loneSurrogatesReadAsQuestionMarks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("hits");
        const QByteArray le16 = QByteArray::fromHex("fffe"
                                                    "6100"
                                                    "00d8"
                                                    "7800"
                                                    "0a00"
                                                    "6200"
                                                    "00dc"
                                                    "0a00");
        const QByteArray be16 = QByteArray::fromHex("feff"
                                                    "0061"
                                                    "d800"
                                                    "0078"
                                                    "000a"
                                                    "0062"
                                                    "dc00"
                                                    "000a");
        const QByteArray le32 = QByteArray::fromHex("fffe0000"
                                                    "61000000"
                                                    "00d80000"
                                                    "78000000"
                                                    "0a000000");
        QTest::newRow("UTF-16LE question mark") << le16 << "?"
                                                << "      1:    2:a?x\n      2:    2:b?\n";
        QTest::newRow("UTF-16LE column after it") << le16 << "x"
                                                  << "      1:    3:a?x\n";
        QTest::newRow("UTF-16BE question mark") << be16 << "?"
                                                << "      1:    2:a?x\n      2:    2:b?\n";
        QTest::newRow("UTF-32LE column after it") << le32 << "x"
                                                  << "      1:    3:a?x\n";
    }
    void loneSurrogatesReadAsQuestionMarks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, keyword);
        QFETCH(QString, hits);
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "s.txt", bytes);
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = keyword;
        const Outcome out = runSpool(s, settings);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d), "::s.txt\n" + hits);
    }

    // Japanese documents behind a long ASCII header (a manual page's), of
    // more than the examined bytes: the text after the header decides, also
    // when the header is longer than a loader's window.
    void detectionStopsAtAnAsciiStart_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<int>("headerBytes");
        for (int bytes : {5 * 1024, 1536 * 1024}) {
            const QString size = bytes > 1048576 ? " 1.5 MiB" : " 5 KiB";
            QTest::newRow(qPrintable("EUC-JP LF" + size)) << QByteArray("EUC-JP") << "\n" << bytes;
            QTest::newRow(qPrintable("ISO-2022-JP LF" + size)) << QByteArray("ISO 2022-JP") << "\n" << bytes;
            QTest::newRow(qPrintable("UTF-8 CRLF" + size)) << QByteArray("UTF-8") << "\r\n" << bytes;
            QTest::newRow(qPrintable("Shift-JIS LF" + size)) << QByteArray("Shift-JIS") << "\n" << bytes;
        }
    }
    void detectionStopsAtAnAsciiStart()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QString, lineBreak);
        QFETCH(int, headerBytes);
        const QStringList page{"GREP(1)                     User Commands                    GREP(1)",
                               "",
                               "NAME",
                               "       grep - print lines that match patterns",
                               "",
                               "SYNOPSIS",
                               "       grep [OPTION...] PATTERNS [FILE...]",
                               ""};
        const int pageBytes = page.join(lineBreak).size() + lineBreak.size();
        QStringList lines;
        for (int written = 0; written < headerBytes; written += pageBytes)
            lines << page;
        const int header = lines.size();
        lines << QString::fromUtf8("説明") << QString::fromUtf8("       検索語を含む行を表示します。")
              << QString::fromUtf8("       全角スペース　と半角ｶﾅ。") << "";
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "man.txt", encode(lines.join(lineBreak), codec.constData()));
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = QString::fromUtf8("検索語");
        ScanSettings st = settings;
        st.bigsize = 8;
        const Outcome out = runSpool(s, st);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d),
                 QString::fromUtf8("::man.txt\n  %1:    8:       検索語を含む行を表示します。\n")
                     .arg(header + 2, 5));
        s.linecount = true;
        const Outcome counted = runSpool(s, st);
        QCOMPARE(counted.lineCounts.size(), 1);
        QCOMPARE(counted.lineCounts.first().second, lines.size());
    }

    void asciiOnlyFileKeepsTheSampleAnswer_data()
    {
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<int>("code");
        QTest::newRow("LF") << "\n" << int(CodeSet::Utf8);
        QTest::newRow("CRLF") << "\r\n" << int(CodeSet::ShiftJis);
    }
    void asciiOnlyFileKeepsTheSampleAnswer()
    {
        QFETCH(QString, lineBreak);
        QFETCH(int, code);
        QByteArray text;
        while (text.size() < 20000)
            text += "plain ASCII text line" + lineBreak.toLatin1();
        // The break count past the sample does not change the answer.
        text += QByteArray(3000, '\r');
        QTemporaryDir dir;
        writeFile(dir.path() + "/a.txt", text);
        QCOMPARE(getFileCode(dir.path() + "/a.txt", settings), code);
        int lineBreakKind = LineBreak::CrLf;
        bool bom = false;
        const uchar *data = reinterpret_cast<const uchar *>(text.constData());
        QCOMPARE(autoDetectCodePastAscii(data, text.size(), 4096, &lineBreakKind, &bom, 2048),
                 autoDetectCode(data, 4096, &lineBreakKind, &bom, 2048));
    }

    void lineCountAcrossFolders()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "a/empty.txt", "");
        writeFile(d + "a/two.txt", "a\nb\n");
        writeFile(d + "b/crlf.txt", encode("1\r\n2\r\n3", "UTF-16LE", true));
        writeFile(d + "b/c/jis.txt", encode(QString::fromUtf8("日本\n語\n"), "ISO 2022-JP"));
        writeFile(d + "b/c/lone.txt", "a\rb\rc\n");
        for (int i = 0; i < 300; ++i)
            writeFile(d + QString("many/%1/f.txt").arg(i % 30) + QString::number(i), "x\n");
        writeFile(d + "a/skip.obj", "x\n");
        Search s;
        s.paths = QStringList{d + "a/", d + "b/", d + "many/"};
        s.mask = "*.txt*";
        s.linecount = true;
        const Outcome out = runSpool(s, settings);
        QVERIFY(out.ended && !out.aborted);
        QMap<QString, int> counts;
        for (const auto &c : out.lineCounts)
            counts[QString(c.first).remove(d)] += c.second;
        QCOMPARE(out.lineCounts.size(), 305);
        QCOMPARE(counts.value("a/empty.txt"), 1);
        QCOMPARE(counts.value("a/two.txt"), 3);
        QCOMPARE(counts.value("b/crlf.txt"), 3);
        QCOMPARE(counts.value("b/c/jis.txt"), 3);
        QCOMPARE(counts.value("b/c/lone.txt"), 4);
        QVERIFY(!counts.contains("a/skip.obj"));
        QVERIFY(out.results.isEmpty());
    }

    // The grouped text the front ends build from the counts as they arrive,
    // with the groups in folder order (the walkers list folders in any
    // order) and the fixture root cut from every path.
    static QString groupedText(const Outcome &out, const QString &root)
    {
        LineCountGroups groups;
        QStringList lines;
        for (const auto &c : out.lineCounts)
            lines += groups.add(QString(c.first).remove(root), c.second);
        lines += groups.finish(out.aborted);
        const QString total = lines.takeLast();
        QStringList blocks;
        QString block;
        for (const QString &l : qAsConst(lines)) {
            if (l == QLatin1String("---------------------------------------"))
                continue;
            block += l + QLatin1Char('\n');
            if (l.startsWith(QStringLiteral("合計 "))) {
                blocks.append(block);
                block.clear();
            }
        }
        blocks.sort();
        return blocks.join(QString()) + block + total + QLatin1Char('\n');
    }

    // Many loaders count the files of one folder at once, one of them a
    // long file: the counts still arrive folder by folder in the order the
    // folder was listed, so every folder makes one group with the subtotal
    // of all its files, as with a single loader and a single walker.
    void lineCountGroupsWithManyLoaders()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QByteArray longText;
        for (int i = 0; i < 200000; ++i)
            longText += "a line of the long file\n";
        for (int f = 0; f < 12; ++f) {
            const QString folder = d + QString("f%1/").arg(f, 2, 10, QLatin1Char('0'));
            writeFile(folder + "long.txt", longText);
            for (int i = 0; i < 60; ++i)
                writeFile(folder + QString("n%1.txt").arg(i), QByteArray(i % 7, '\n'));
            writeFile(folder + "bin.txt", QByteArray("x\0y\n", 4));
        }
        Search s;
        s.paths = QStringList{d};
        s.linecount = true;
        // Three threads: the walker, the loader beside it and one folder
        // walker, which lists the folders one after the other.
        const Outcome single = runEngine(s, settings, 3);
        QVERIFY(single.ended && !single.aborted);
        QCOMPARE(single.lineCounts.size(), 12 * 61);
        QCOMPARE(single.errors.size(), 12);
        const QString expected = groupedText(single, d);
        QCOMPARE(expected.count(QStringLiteral("合計 ")), 12);
        for (int round = 0; round < 3; ++round) {
            const Outcome many = runEngine(s, settings, 16);
            QVERIFY(many.ended && !many.aborted);
            QCOMPARE(groupedText(many, d), expected);
            QCOMPARE(sortedText(many.errors, d), sortedText(single.errors, d));
        }
    }

    // Two links back to the root and one to a folder outside: the walk ends,
    // the outside folder is still searched through its link.
    void linkCycleEnds()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "root/f.txt", "hit\n");
        writeFile(d + "root/sub/g.txt", "hit\n");
        writeFile(d + "outside/h.txt", "hit\n");
        QVERIFY(QFile::link(d + "root", d + "root/up"));
        QVERIFY(QFile::link(d + "root", d + "root/sub/back"));
        QVERIFY(QFile::link(d + "outside", d + "root/sub/out"));
        Search s;
        s.paths = QStringList{d + "root/"};
        s.keyword1 = "hit";
        // The shorter limit makes a walk caught in the links fail after 20 seconds instead of a
        // minute. The exact result below also shows that f.txt and g.txt are found once each and
        // not again through up or back.
        const Outcome out = runSpool(s, settings, {}, 20000);
        QVERIFY(out.ended && !out.aborted);
        QCOMPARE(render(out.results, d + "root/"), QString("::f.txt\n      1:    1:hit\n"
                                                           "::sub/g.txt\n      1:    1:hit\n"
                                                           "::sub/out/h.txt\n      1:    1:hit\n"));
    }

    // The abort comes from the walk's report of a fifo in one of the folders,
    // on the walking thread itself, so it always lands inside the walk. Loaders run beside
    // the walk, so a few files may be done by then: the end says aborted,
    // each file's block is whole, no file arrives after the end, the counts
    // are those of the files shown, and only the files in hand are finished.
    void abortDuringWalk()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 20; ++j)
                writeFile(d + QString("d%1/e%2/f%3.txt").arg(i % 4).arg(i).arg(j), "x\n");
        QVERIFY(::mkfifo(QFile::encodeName(d + "d2/e30/fifo.txt").constData(), 0600) == 0);
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = "x";
        std::atomic<int> scannedAtAbort{-1};
        const Outcome out = runEngine(s, settings, 0, 60000, [&](TextGrepCore *engine) {
            QObject::connect(
                engine, &TextGrepCore::ErrorMsg, engine,
                [engine, &scannedAtAbort] {
                    scannedAtAbort.store(engine->scannedFileCount());
                    engine->abort();
                },
                Qt::DirectConnection);
        });
        QVERIFY(out.ended);
        QVERIFY(out.aborted);
        QCOMPARE(out.lateFiles, 0);
        QCOMPARE(out.results.size(), 2 * out.hitFiles);
        for (int k = 0; k < out.results.size(); k += 2) {
            QVERIFY(out.results.at(k).startsWith("::" + d));
            QCOMPARE(out.results.at(k + 1), QString("      1:    1:x"));
        }
        QVERIFY(out.hitFiles <= out.filesScanned);
        QVERIFY(scannedAtAbort.load() >= 0);
        QVERIFY2(out.filesScanned <= scannedAtAbort.load() + TextGrepCore::poolSize(),
                 qPrintable(QString("%1 after %2").arg(out.filesScanned).arg(scannedAtAbort.load())));
        QVERIFY(out.filesScanned < 800);
    }

    void abortDuringLoading()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        QByteArray big;
        for (int i = 0; i < 40000; ++i)
            big += "a line of text that a regexp with operators must test\n";
        const int files = 200;
        for (int i = 0; i < files; ++i)
            writeFile(d + QString("f%1.txt").arg(i), big);
        ScanSettings st = settings;
        st.bigsize = 4;
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = "t[aeiou]x+q";
        s.flg = SearchFlag::Regexp;
        int seen = 0;
        const Outcome out = runSpool(s, st, [&](SearchSession *session) {
            (void)QTest::qWaitFor([&] { return session->progress().filesScanned >= 1; }, 20000);
            seen = session->progress().filesScanned;
            session->abort();
        });
        QVERIFY(out.ended);
        QVERIFY(out.aborted);
        QVERIFY(seen >= 1);
        // Each loader finishes the file in hand and at most one more.
        QVERIFY2(out.filesScanned <= seen + 2 * TextGrepCore::poolSize(),
                 qPrintable(QString("%1 after %2").arg(out.filesScanned).arg(seen)));
        QVERIFY(out.filesScanned < files);
    }

    void abortAtRandomMomentsNeverHangs()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        for (int i = 0; i < 60; ++i)
            for (int j = 0; j < 10; ++j)
                writeFile(d + QString("d%1/e%2/f%3.txt").arg(i % 6).arg(i).arg(j),
                          QByteArray(2000, 'a') + "\nhit\n");
        QRandomGenerator rng(7);
        QElapsedTimer clock;
        clock.start();
        int rounds = 0, abortedRounds = 0;
        while (rounds < 150 && clock.elapsed() < 12000) {
            Search s;
            s.paths = QStringList{d};
            s.keyword1 = "hit";
            s.linecount = rounds % 5 == 4;
            const int delayUs = rng.bounded(15000);
            const Outcome out = runSpool(
                s, settings,
                [&](SearchSession *session) {
                    QThread::usleep(ulong(delayUs));
                    session->abort();
                },
                20000);
            QVERIFY2(out.ended, qPrintable(QString("round %1 hung").arg(rounds)));
            if (!out.aborted && !s.linecount)
                QCOMPARE(out.hitFiles, 600);
            // Stopped or not, the counts a summary gives are those of the
            // lines the reader was given.
            if (!s.linecount) {
                const int fileLines = int(std::count_if(out.results.begin(), out.results.end(),
                                                        [](const QString &l) { return l.startsWith("::"); }));
                QCOMPARE(fileLines, out.hitFiles);
                QCOMPARE(out.results.size() - fileLines, out.hitLines);
            }
            abortedRounds += out.aborted;
            ++rounds;
        }
        QVERIFY(rounds >= 20);
        QVERIFY(abortedRounds >= 1);
    }
};

// Creates an application object without a GUI, which gives the test thread the event loop that the
// queued signals and qWaitFor depend on. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
