// Keyword 1 against one line of text, through the one-file scan in every
// encoding the corpus has: whole words beside Japanese text, and the
// regular-expression forms a user of Japanese text reaches for (script
// classes, lazy repeats, look-behind, inline options).
#include <QtTest>

#include <QTemporaryDir>

#include "engine/filematches.h"
#include "engine/onefilescan.h"
#include "engine/searchplan.h"
#include "engine/searchtypes.h"
#include "tests/engine/searchharness.h"

class TestJapaneseWord : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ScanSettings settings;

private slots:
    void initTestCase() { settings.bigsize = 8; }

    // hit: "column:length" of the hit (column in characters, from 0), or ""
    // when the line is not found.
    void hitInEveryEncoding_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("flg");
        QTest::addColumn<QString>("hit");
        const int word = SearchFlag::WholeWord;
        const int re = SearchFlag::Regexp;
        const int reWord = re | word;
        const int reCase = re | SearchFlag::IgnoreCase;
        struct Row
        {
            const char *name, *keyword, *line;
            int flg;
            const char *hit;
        };
        const Row rows[] = {
            {"word inside a sentence", "テスト", "これはテストです", word, "3:3"},
            {"word inside a compound", "テスト", "テストケース", word, ""},
            {"word after a latin word", "テスト", "testのテスト", word, "5:3"},
            {"latin word before kana", "test", "testのテスト", word, "0:4"},
            {"latin word between spaces", "test", "a test b", word, "2:4"},
            {"latin word inside a latin word", "test", "a tests b", word, ""},
            {"kanji word", "検索", "日本語の検索ツール", word, "4:2"},
            {"kanji inside a compound", "日本", "日本語の検索ツール", word, ""},
            {"regexp word inside a sentence", "テス.", "これはテストです", reWord, "3:3"},
            {"regexp word inside a compound", "テス.", "テストケース", reWord, ""},
            {"regexp word tries the next candidate", "テスト", "テストケースとテスト", reWord, "7:3"},
            {"regexp latin word before kana", "te.t", "testのテスト", reWord, "0:4"},
            {"regexp latin word between spaces", "t\\w+", "a test b", reWord, "2:4"},
            {"script class", "\\p{Han}+", "abc日本語def", re, "3:3"},
            {"hiragana class", "\\p{Hiragana}+", "カタカナとひらがな", re, "4:5"},
            {"katakana class", "\\p{Katakana}+", "ひらがなカタカナ", re, "4:4"},
            {"lazy repeat", "a.*?b", "xaXbYb", re, "1:3"},
            {"greedy repeat", "a.*b", "xaXbYb", re, "1:5"},
            {"look-behind", "(?<=価格:)\\d+", "価格:120円", re, "3:3"},
            {"look-behind that fails", "(?<=値段:)\\d+", "価格:120円", re, ""},
            {"inline option", "(?i)tokyo", "東京 TOKYO", re, "3:5"},
            {"inline option wins over the case rule", "(?-i)tokyo", "東京 TOKYO", reCase, ""},
            {"posix class", "[[:digit:]]+円", "価格:120円", re, "3:4"},
            {"dot stays in its line", "価格.*円", "価格:\n120円", re, ""},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.keyword) << QString::fromUtf8(r.line) << r.flg
                                  << QString::fromLatin1(r.hit);
    }
    void hitInEveryEncoding()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, line);
        QFETCH(int, flg);
        QFETCH(QString, hit);
        const SearchPlan plan(QStringList(), QStringLiteral("*"), keyword, QString(), QString(), 0, flg, true,
                              true, false, settings);
        const char *encodings[] = {"UTF-8", "Shift-JIS", "EUC-JP", "ISO 2022-JP", "UTF-16LE"};
        for (const char *codec : encodings) {
            const QString path = dir.path() + "/" + QString::fromLatin1(codec).remove(' ') + ".txt";
            writeFile(path, encode("first line\n" + line + "\n", codec, QByteArray(codec) == "UTF-16LE"));
            OneFileScan scan(plan);
            const ScanOutcome outcome = scan.scan(path);
            QString found;
            QCOMPARE(outcome.kind, ScanOutcome::Found); // files without hits are listed too
            if (!outcome.file->matches.isEmpty()) {
                QCOMPARE(outcome.file->matches.size(), 1);
                const LineMatch &m = outcome.file->matches.first();
                QCOMPARE(m.line(), 2);
                found = QStringLiteral("%1:%2").arg(m.start()).arg(m.length());
            }
            delete outcome.file;
            QVERIFY2(found == hit, qPrintable(QStringLiteral("%1: %2").arg(codec, found)));
        }
    }
};

QTEST_GUILESS_MAIN(TestJapaneseWord)
#include "tst_japaneseword.moc"
