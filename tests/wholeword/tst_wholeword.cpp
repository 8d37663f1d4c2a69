#include <QtTest>

#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/wholeword.h"
#include "searchharness.h"
#include "views/findregexp.h"

// A whole word with a regular expression: the boundaries hold for the whole
// pattern, alternatives included, in the engine, in the marks and in the
// check of the pattern before a search.
class TestWholeWord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("morfind.engine.debug=false")); }

    void wrappedPatternReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inner"); // null: not a wrapped pattern
        QTest::newRow("alternatives") << WholeWord::wrap("malloc|calloc") << "malloc|calloc";
        QTest::newRow("groups of its own") << WholeWord::wrap("(a)(b)") << "(a)(b)";
        QTest::newRow("parenthesis in a class") << WholeWord::wrap("[)]x") << "[)]x";
        QTest::newRow("bracket first in a class") << WholeWord::wrap("[])]") << "[])]";
        QTest::newRow("escaped parenthesis") << WholeWord::wrap("a\\)") << "a\\)";
        QTest::newRow("reserved word form") << "\\bfoo\\b" << QString();
        QTest::newRow("two groups") << "\\b(?:a)|(?:b)\\b" << QString();
        QTest::newRow("bare") << "foo" << QString();
    }
    void wrappedPatternReadsBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, inner);
        QCOMPARE(WholeWord::unwrap(text), inner);
        QCOMPARE(WholeWord::unwrap(text).isNull(), inner.isNull());
    }

    // Also a pattern whose prefilter literal comes from inside the group:
    // a wrong literal would drop the lines that hold a match.
    void everyAlternativeIsAWholeWord_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("expected");
        const QString lines = "xcalloc\nmallocx\ncalloc(1)\nfoo malloc\nx Malloc\n";
        const int word = SearchFlag::WholeWord | SearchFlag::Regexp;
        QTest::newRow("alternatives") << "malloc|calloc" << word
                                      << "::f.txt\n"
                                         "      3:    1:calloc(1)\n"
                                         "      4:    5:foo malloc\n";
        QTest::newRow("alternatives, any case") << "malloc|calloc" << (word | SearchFlag::IgnoreCase)
                                                << "::f.txt\n"
                                                   "      3:    1:calloc(1)\n"
                                                   "      4:    5:foo malloc\n"
                                                   "      5:    3:x Malloc\n";
        QTest::newRow("operators") << "c?all?oc" << word
                                   << "::f.txt\n"
                                      "      3:    1:calloc(1)\n";
        QTest::newRow("literal inside the group") << "m+alloc" << word
                                                  << "::f.txt\n"
                                                     "      4:    5:foo malloc\n";
    }
    void everyAlternativeIsAWholeWord()
    {
        QFETCH(QString, keyword);
        QFETCH(int, flags);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        writeFile(d + "f.txt", "xcalloc\nmallocx\ncalloc(1)\nfoo malloc\nx Malloc\n");
        Search s;
        s.paths = QStringList{d};
        s.keyword1 = keyword;
        s.flg = flags;
        for (const int threads : {2, 0}) {
            const Outcome out = runEngine(s, ScanSettings(), threads);
            QVERIFY(out.ended && !out.aborted);
            QCOMPARE(render(out.results, d), expected);
        }
    }

    void marksHoldForEveryAlternative_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regexp");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("at");
        QTest::newRow("alternatives") << "malloc|calloc" << true << "xcalloc mallocx calloc" << 16;
        QTest::newRow("none whole") << "malloc|calloc" << true << "xcalloc mallocx" << -1;
        QTest::newRow("plain text with operators") << "a|b" << false << "xa|b a|b" << 5;
    }
    void marksHoldForEveryAlternative()
    {
        QFETCH(QString, text);
        QFETCH(bool, regexp);
        QFETCH(QString, line);
        QFETCH(int, at);
        int length = 0;
        QCOMPARE(makeFindRegExp(text, FindOptions{false, true, regexp}).indexIn(line, 0, &length), at);
    }

    // The front end checks the pattern it runs: "?" cannot be repeated in
    // the group either, and the message names the pattern checked.
    void frontEndChecksThePatternItRuns()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + "/f.txt", "calloc\n");
        QProcess p;
        p.start(qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind-grep", {"-w", "-E", "?", dir.path()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(
            QString::fromUtf8(p.readAllStandardError()),
            QString("morfind-grep: invalid regular expression '\\b(?:?)\\b': quantifier does not follow a "
                    "repeatable item (offset 5)\n"));
        p.start(qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind-grep",
                {"-w", "-E", "malloc|calloc", dir.path()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWholeWord)

#include "tst_wholeword.moc"
