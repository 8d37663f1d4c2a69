// A whole-word regexp without operators is found as text with its ends
// checked directly; the hits are the ones the expression gives.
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
};

QTEST_GUILESS_MAIN(TestWholeLiteral)
#include "tst_wholeliteral.moc"
