// Whole words found without an expression on each candidate line: a
// whole-word regexp without operators is found as text with its ends checked
// directly (the hits are the ones the expression gives), and a plain word's
// ends beside ASCII bytes are judged in the raw bytes.
#include <QtTest>

#include <QTemporaryDir>

#include "engine/filematches.h"
#include "engine/onefilescan.h"
#include "engine/searchplan.h"
#include "tests/engine/searchharness.h"

class TestWholeLiteral : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ScanSettings settings;

    // "start:length" of keyword 1's hit on the file's second line, or "".
    QString hitOf(const QString &keyword, const QString &line, int flg, const char *codec)
    {
        const SearchPlan plan(QStringList(), QStringLiteral("*"), keyword, QString(), QString(), 0, flg, true,
                              true, false, settings);
        const QString path = dir.path() + "/x.txt";
        writeFile(path, encode("first line\n" + line + "\n", codec, true));
        OneFileScan scan(plan);
        const ScanOutcome outcome = scan.scan(path);
        QString found;
        if (outcome.kind == ScanOutcome::Found && !outcome.file->matches.isEmpty()) {
            const LineMatch &m = outcome.file->matches.first();
            found = QStringLiteral("%1:%2").arg(m.start()).arg(m.length());
        }
        delete outcome.file;
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        settings.bigsize = 8;
    }

    // Each row through the text search and through the expression (an
    // empty group keeps the keyword on the expression's path), in UTF-8
    // (candidate lines from the bytes) and UTF-16 (decoded text); a mark
    // keeps the short files from being read in another encoding.
    void sameHitAsTheExpression_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("hit");
        struct Row
        {
            const char *name, *keyword, *line;
            bool ignoreCase;
            const char *hit;
        };
        const Row rows[] = {
            {"between spaces", "size", "a size b", false, "2:4"},
            {"at the line's ends", "size", "size", false, "0:4"},
            {"inside a word", "size", "sizes resize", false, ""},
            {"the next occurrence", "size", "sizes size", false, "6:4"},
            {"beside punctuation and digits", "size", "(size)1size", false, "1:4"},
            {"an underscore is a word character", "size", "_size size_", false, ""},
            {"overlapping occurrences", "aa", "aaa aa", false, "4:2"},
            {"a keyword ending in a non-word character", "size(", "size(x) sizes(", false, "0:5"},
            {"a keyword starting with a non-word character", "-x", "a-x b -x", false, "1:2"},
            {"any case", "Size", "a SIZE b", true, "2:4"},
            {"case kept", "Size", "a SIZE b", false, ""},
            {"a latin letter outside ASCII is a word character", "caf", "café caf", false, "5:3"},
            {"after a latin letter outside ASCII", "size", "ésize size", false, "6:4"},
            {"a combining mark is no word character", "e", "e\u0301 x", false, "0:1"},
            {"Japanese word in a sentence", "テスト", "これはテストです", false, "3:3"},
            {"Japanese word in a compound", "テスト", "テストケース", false, ""},
            {"Japanese word, the next candidate", "テスト", "テストケースとテスト", false, "7:3"},
            {"latin word before kana", "test", "testのテスト", false, "0:4"},
            {"latin word after kana", "test", "のtest", false, "1:4"},
            {"full-width letters", "ＡＢＣ", "xＡＢＣy ＡＢＣ", false, "6:3"},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.keyword) << QString::fromUtf8(r.line) << r.ignoreCase
                                  << QString::fromLatin1(r.hit);
    }
    void sameHitAsTheExpression()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, line);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, hit);
        const int flg
            = SearchFlag::Regexp | SearchFlag::WholeWord | (ignoreCase ? SearchFlag::IgnoreCase : 0);
        for (const char *codec : {"UTF-8", "UTF-16LE"}) {
            QCOMPARE(hitOf(QRegularExpression::escape(keyword), line, flg, codec), hit);
            QCOMPARE(hitOf(QRegularExpression::escape(keyword) + "(?:)", line, flg, codec), hit);
        }
    }

    // A plain whole word's occurrences whose ends lie beside ASCII bytes
    // are judged in the raw bytes (UTF-8, EUC-JP), the others on the
    // decoded line (Shift-JIS, whose second bytes may look like ASCII, is
    // judged there always): the hit is the decoded line's either way.
    void plainWordJudgedInTheBytes_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("hit");
        struct Row
        {
            const char *name, *keyword, *line;
            bool ignoreCase;
            const char *hit;
        };
        const Row rows[] = {
            {"between spaces", "size", "a size b", false, "2:4"},
            {"inside words only", "size", "sizes resize", false, ""},
            {"reported at the first occurrence", "size", "resize size", false, "2:4"},
            {"the whole line", "size", "size", false, "0:4"},
            {"before a CRLF", "size", "a size\r", false, "2:4"},
            {"a non-word keyword at the line's start", "--", "--y", false, "0:2"},
            {"a non-word keyword between word characters", "--", "a--b", false, "1:2"},
            {"a non-word keyword among non-word characters", "--", "x --- y", false, ""},
            {"any case", "size", "a SIZE b", true, "2:4"},
            {"beside Japanese text", "size", "日本size語", false, "2:4"},
            {"beside Japanese text, then a word", "size", "日本語sizes size", false, "3:4"},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.keyword) << QString::fromUtf8(r.line) << r.ignoreCase
                                  << QString::fromLatin1(r.hit);
    }
    void plainWordJudgedInTheBytes()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, line);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, hit);
        const int flg = SearchFlag::WholeWord | (ignoreCase ? SearchFlag::IgnoreCase : 0);
        const SearchPlan plan(QStringList(), QStringLiteral("*"), keyword, QString(), QString(), 0, flg, true,
                              true, false, settings);
        const QList<QPair<const char *, int>> encodings{
            {"UTF-8", CodeSet::Utf8}, {"EUC-JP", CodeSet::EucJp}, {"Shift-JIS", CodeSet::ShiftJis}};
        for (const auto &e : encodings) {
            const QString path = dir.path() + "/w.txt";
            // Japanese text first, so that the short file is read in its
            // own encoding.
            writeFile(path, encode(QString::fromUtf8("日本語のテキストです\n") + line + "\nend\n", e.first));
            OneFileScan scan(plan);
            const ScanOutcome outcome = scan.scan(path);
            QCOMPARE(outcome.kind, ScanOutcome::Found);
            QCOMPARE(outcome.file->record.encoding.codeSet, e.second);
            QString found;
            if (!outcome.file->matches.isEmpty()) {
                QCOMPARE(outcome.file->matches.size(), 1);
                found = QStringLiteral("%1:%2")
                            .arg(outcome.file->matches.first().start())
                            .arg(outcome.file->matches.first().length());
            }
            delete outcome.file;
            QVERIFY2(found == hit, qPrintable(QStringLiteral("%1: %2").arg(e.first, found)));
        }
    }
};

QTEST_GUILESS_MAIN(TestWholeLiteral)
#include "tst_wholeliteral.moc"
