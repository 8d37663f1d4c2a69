// Regular expressions searched over whole blocks: which patterns may be, and
// that a search gives the same hit lines whether a pattern's candidate lines
// come from the block search or from matching every line, in every encoding,
// with folds, keyword-2 windows, several blocks and long lines.
#include <QtTest>

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextCodec>

#include "engine/blockregexp.h"
#include "engine/filematches.h"
#include "engine/onefilescan.h"
#include "engine/searchplan.h"
#include "engine/textfold.h"
#include "tests/engine/searchharness.h"

namespace {

// An empty look-ahead changes no match and keeps a pattern off the block
// search: the same pattern run line by line.
QString linePathForm(const QString &pattern)
{
    return pattern + QStringLiteral("(?=)");
}

struct Encoding
{
    const char *codec;
    bool bom;
};

const Encoding encodings[]
    = {{"UTF-8", false},       {"UTF-8", true},    {"Shift-JIS", false}, {"EUC-JP", false},
       {"ISO-2022-JP", false}, {"UTF-16LE", true}, {"UTF-16BE", true},   {"UTF-32LE", true}};

} // namespace

class TestBlockRegexp : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ScanSettings settings;

    // The hit lines of one search of a file holding bytes.
    QString hitsOf(const QByteArray &bytes, const QString &k1, int flg, const QString &k2 = {},
                   int plusline = 0)
    {
        const QString path = dir.path() + "/x.txt";
        writeFile(path, bytes);
        SearchPlan plan(QStringList(), QStringLiteral("*"), k1, k2, QString(), plusline, flg, false, true,
                        false, settings);
        OneFileScan scan(plan);
        const ScanOutcome outcome = scan.scan(path);
        QString text;
        if (outcome.kind == ScanOutcome::Found) {
            for (const LineMatch &m : outcome.file->matches)
                text += m.resultLine() + QLatin1Char('\n');
            delete outcome.file;
        } else if (outcome.kind != ScanOutcome::Nothing) {
            text = QStringLiteral("outcome %1: %2").arg(int(outcome.kind)).arg(outcome.text);
        }
        return text;
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("morfind.engine.debug=false"));
        QVERIFY(dir.isValid());
        settings.bigsize = 16;
    }

    // What the conservative reading of a pattern lets onto the block search.
    void patternsKeptOnTheirLines_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("block");
        const QList<QPair<const char *, bool>> rows{
            {"malloc|calloc|realloc", true},
            {"^#include\\s+<[a-z]+\\.h>$", true},
            {"[^x]*foo\\s\\S", true},
            {"\\bsize\\b|\\Blen", true},
            {"(?i)abc(?s:.)(?x) d", true},
            {"(?<name>a)\\k<name>(?P<n2>b)(?P=n2)\\g{-1}\\1", true},
            {"(?|(a)|(b))(?#note)c", true},
            {"\\p{Han}+\\R?\\v\\h\\n\\x{3042}+", true},
            {"\\x{3042}{2}+", false},
            {"a{2,}+", false},
            {"\\Aint", false},
            {"end\\z", false},
            {"end\\Z", false},
            {"\\Gab", false},
            {"a\\Kb", false},
            {"foo(?=x)", false},
            {"foo(?!\\s)", false},
            {"(?<=x)foo", false},
            {"(?<!\\s)foo", false},
            {"(?>a\\s*)b", false},
            {"a*+b", false},
            {"(ab)++", false},
            {"a?+b", false},
            {"(a)(?1)", false},
            {"(?R)?x", false},
            {"(?&name)", false},
            {"(?P>name)", false},
            {"(a)\\g<1>", false},
            {"(?(1)a|b)", false},
            {"(*FIRSTLINE)a", false},
            {"(?m)^a", false},
            {"(?-m)^a", false},
            {"(?^)a", false},
            {"a\\", false},
        };
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromUtf8(row.first) << row.second;
    }
    void patternsKeptOnTheirLines()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, block);
        QCOMPARE(BlockRegexp::keepsLineMeaning(pattern), block);
        if (block)
            QVERIFY(!BlockRegexp::keepsLineMeaning(linePathForm(pattern)));
    }

    // The same hit lines through the block search and line by line, in each
    // encoding the text can be written in. The rows kept on their lines hold
    // a hit that a match over the block would lose (an alternative keeps
    // them from the search of a required text).
    void sameHitsThroughBlockAndLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("k1");
        QTest::addColumn<int>("flg");
        QTest::addColumn<QString>("k2");
        QTest::addColumn<int>("plusline");
        QTest::addColumn<QString>("hits");
        const int rx = SearchFlag::Regexp;
        QTest::newRow("alternation") << "p = malloc(n);\nfree(p);\nq = realloc(q, m);\n"
                                     << "malloc|calloc|realloc" << rx << "" << 0
                                     << "      1:    5:p = malloc(n);\n      3:    5:q = realloc(q, m);\n";
        QTest::newRow("a class or space never joins two lines")
            << "ab\ncd\nb c\n"
            << "b\\sc|b[^x]c" << rx << "" << 0 << "      3:    1:b c\n";
        QTest::newRow("a break matched in the block only nominates")
            << "ab\ncd\nx\ny\nb c\n"
            << "b\\vc|x\\Ry|b\\hc" << rx << "" << 0 << "      5:    1:b c\n";
        QTest::newRow("anchors hold at each line") << "x foo\nfoo x\nfoo\n"
                                                   << "^foo$|^x$" << rx << "" << 0 << "      3:    1:foo\n";
        QTest::newRow("a match running over many lines")
            << "aaa\nbbb\nccc foo\nfoo\n"
            << "[^x]*foo" << rx << "" << 0 << "      3:    1:ccc foo\n      4:    1:foo\n";
        QTest::newRow("dot-all nominates more, finds the same")
            << "a\nb\naxb\n"
            << "(?s)a.b" << rx << "" << 0 << "      3:    1:axb\n";
        QTest::newRow("ignore case") << "Error: x\nerror\nnone\n"
                                     << "ERROR|WARN" << int(rx | SearchFlag::IgnoreCase) << "" << 0
                                     << "      1:    1:Error: x\n      2:    1:error\n";
        QTest::newRow("ignore case: a sign that folds to an ASCII letter")
            << QString::fromUtf8("x \u212Aelvin\nohm\n") << "kelvin|OHM" << int(rx | SearchFlag::IgnoreCase)
            << "" << 0 << QString::fromUtf8("      1:    3:x \u212Aelvin\n      2:    1:ohm\n");
        QTest::newRow("Japanese classes")
            << QString::fromUtf8("これは検索です\nかな\n日本語の\n") << "\\p{Han}+(です|の)$" << rx << "" << 0
            << QString::fromUtf8("      1:    7:これは検索です\n"
                                 "      3:    1:日本語の\n");
        QTest::newRow("whole word") << "xmalloc calloc\nmallocx\nmalloc\n"
                                    << "malloc|calloc" << int(rx | SearchFlag::WholeWord) << "" << 0
                                    << "      1:    9:xmalloc calloc\n      3:    1:malloc\n";
        QTest::newRow("Japanese whole word")
            << QString::fromUtf8("これはテストです\nテストケース\n") << QString::fromUtf8("テス?ト|ケー?ス")
            << int(rx | SearchFlag::WholeWord) << "" << 0
            << QString::fromUtf8("      1:    7:これはテストです\n");
        QTest::newRow("width and kana folds")
            << QString::fromUtf8("x ｶﾞｲﾄﾞ y\nabc\nがいど\n") << QString::fromUtf8("ガイ(ド|ダ)")
            << int(rx | SearchFlag::FoldWidth | SearchFlag::FoldKana) << "" << 0
            << QString::fromUtf8("      1:    3:x ｶﾞｲﾄﾞ y\n"
                                 "      3:    1:がいど\n");
        QTest::newRow("keyword 2 in the window")
            << "k1 a\nz\nk2\nk1 b\nz\nz\nz\nk2\n"
            << "k1 [ab]|zzz" << rx << "k2" << 2 << "      1:    1:k1 a\n";
        QTest::newRow("CRLF and lone CR breaks")
            << "foo\r\nbar\rfoo bar\r\n"
            << "^bar|o b" << rx << "" << 0 << "      2:    1:bar\n      3:    3:foo bar\n";
        QTest::newRow("look-ahead at the line's end")
            << "foo\nfoox\n"
            << "foo(?!\\s)|zzz" << rx << "" << 0 << "      1:    1:foo\n      2:    1:foox\n";
        QTest::newRow("look-behind at the line's start")
            << "x\nfoo\n"
            << "(?<!\\s)foo|zzz" << rx << "" << 0 << "      2:    1:foo\n";
        QTest::newRow("subject start")
            << "int a\nint b\n"
            << "\\Aint|zzz" << rx << "" << 0 << "      1:    1:int a\n      2:    1:int b\n";
        QTest::newRow("subject end")
            << "the end\nend\n"
            << "end\\z|end\\Z" << rx << "" << 0 << "      1:    5:the end\n      2:    1:end\n";
        QTest::newRow("search start") << "x ab\nab\n"
                                      << "\\Gab|zzz" << rx << "" << 0 << "      2:    1:ab\n";
        QTest::newRow("kept start") << "a\n\nxyz\n"
                                    << "a\\s*\\Kb?|zzz" << rx << "" << 0 << "      1:    2:a\n";
        QTest::newRow("atomic group") << "a \nb\n"
                                      << "(?>a\\s*)$" << rx << "" << 0 << "      1:    1:a \n";
        QTest::newRow("possessive quantifier") << "a \nx\n"
                                               << "a\\s*+\\B|zzz" << rx << "" << 0 << "      1:    1:a \n";
        QTest::newRow("multi-line mode turned off") << "a\nb\n"
                                                    << "(?-m)^b" << rx << "" << 0 << "      2:    1:b\n";
    }
    void sameHitsThroughBlockAndLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, k1);
        QFETCH(int, flg);
        QFETCH(QString, k2);
        QFETCH(int, plusline);
        QFETCH(QString, hits);
        for (const Encoding &e : encodings) {
            QTextCodec *codec = QTextCodec::codecForName(e.codec);
            const QByteArray bytes = encode(text, e.codec, e.bom);
            // A text the encoding cannot hold (half-width kana in
            // ISO-2022-JP) is not written in it.
            if (codec->toUnicode(bytes) != (e.bom ? QChar(0xFEFF) + text : text))
                continue;
            QCOMPARE(hitsOf(bytes, k1, flg, k2, plusline), hits);
            QCOMPARE(hitsOf(bytes, linePathForm(k1), flg, k2, plusline), hits);
        }
    }

    // A file read in several blocks, with a line longer than a block: line
    // numbers and columns run on over the blocks, and the long line is
    // judged as a whole.
    void blocksOfALargeFile()
    {
        QByteArray bytes;
        for (int i = 1; i <= 30000; ++i)
            bytes += (i % 10000 == 0 ? QByteArray("  realloc(p)")
                                     : QByteArray("filler line ") + QByteArray::number(i))
                     + '\n';
        bytes += QByteArray(1 << 21, 'y') + " calloc\nlast calloc\n";
        const QString expected = "  10000:    3:  realloc(p)\n  20000:    3:  realloc(p)\n"
                                 "  30000:    3:  realloc(p)\n";
        for (const QString &k1 :
             {QStringLiteral("malloc|calloc|realloc"), linePathForm("malloc|calloc|realloc")}) {
            const QString hits = hitsOf(bytes, k1, SearchFlag::Regexp);
            QVERIFY2(hits.startsWith(expected), qPrintable(hits.left(300)));
            const QStringList lines = hits.split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 5);
            QVERIFY(lines.at(3).startsWith(QStringLiteral("  30001:2097154:")));
            QCOMPARE(lines.at(4), QStringLiteral("  30002:    6:last calloc"));
        }
    }

    // A tree of files in each encoding through the engine, on two loaders
    // and on many: the alternation's hits are the same in all of them.
    void alternationThroughTheEngine()
    {
        QTemporaryDir tree;
        const QString root = tree.path() + "/";
        const QString text
            = QString::fromUtf8("日本語のテキストです\np = malloc(n);\nfree(p);\nこれは calloc です\n");
        const QList<QPair<const char *, const char *>> files{
            {"a-utf8.txt", "UTF-8"},      {"b-sjis.txt", "Shift-JIS"}, {"c-euc.txt", "EUC-JP"},
            {"d-jis.txt", "ISO-2022-JP"}, {"e-utf16.txt", "UTF-16LE"}, {"f-utf32.txt", "UTF-32BE"}};
        QString expected;
        for (const auto &f : files) {
            const bool mark = QByteArray(f.second).startsWith("UTF-");
            writeFile(root + f.first, encode(text, f.second, mark));
            expected += QString::fromUtf8("::%1\n"
                                          "      2:    5:p = malloc(n);\n"
                                          "      4:    8:これは calloc です\n")
                            .arg(QString::fromLatin1(f.first));
        }
        Search s;
        s.paths = QStringList{root};
        for (const QString &k1 :
             {QStringLiteral("malloc|calloc|realloc"), linePathForm("malloc|calloc|realloc")}) {
            s.keyword1 = k1;
            s.flg = SearchFlag::Regexp;
            for (const int threads : {2, 0}) {
                const Outcome out = runEngine(s, ScanSettings(), threads);
                QVERIFY(out.ended && !out.aborted);
                QCOMPARE(out.filesScanned, 6);
                QCOMPARE(render(out.results, root), expected);
            }
        }
    }

    // The engine's step limit on a block gives up the block search, not its
    // lines: each line is then matched on its own.
    void stepLimitFallsBackToLines()
    {
        const QByteArray bytes = QByteArray(200000, 'a') + "\nax\nay\n";
        QCOMPARE(hitsOf(bytes, "(a*)*[xy]", SearchFlag::Regexp),
                 QString("      2:    1:ax\n      3:    1:ay\n"));
    }
};

QTEST_GUILESS_MAIN(TestBlockRegexp)
#include "tst_blockregexp.moc"
