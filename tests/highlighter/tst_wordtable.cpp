#include <QtTest>

#include <QMap>
#include <QRandomGenerator>
#include <QRegExp>

#include "platform/wholeword.h"
#include "views/highlightrule.h"
#include "views/wordtable.h"

namespace {

HighlightRule rule(const QRegExp &pattern)
{
    HighlightRule r;
    r.pattern = pattern;
    return r;
}

QRegExp plain(const QString &pattern)
{
    return QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp);
}

// "start+length" of each match of the rule in text, as the highlighter
// paints them.
QString matches(const HighlightRule &r, const QString &text, const WordTable &words)
{
    QStringList out;
    r.forEachMatch(text, words,
                   [&out](int start, int length) { out << QStringLiteral("%1+%2").arg(start).arg(length); });
    return out.join(QLatin1Char(' '));
}

} // namespace

// The word table stands in for the patterns of whole-word rules: the rules
// it takes must match exactly where their patterns match, and every other
// rule must be left to its pattern.
class TestWordTable : public QObject
{
    Q_OBJECT

private slots:
    void takesOnlyPlainWholeWords_data();
    void takesOnlyPlainWholeWords();
    void wordsMatchLikeTheirPatterns();
};

void TestWordTable::takesOnlyPlainWholeWords_data()
{
    QTest::addColumn<QRegExp>("pattern");
    QTest::addColumn<bool>("searchWord");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a word") << plain("\\bint\\b") << false << true;
    QTest::newRow("underscores and digits") << plain("\\b_x1\\b") << false << true;
    QTest::newRow("Japanese word") << plain(QString::fromUtf8("\\b日本\\b")) << false << true;
    QTest::newRow("a search's whole word") << plain(WholeWord::wrap("int")) << false << true;
    QTest::newRow("an operator inside") << plain("\\bin+t\\b") << false << false;
    QTest::newRow("a blank inside") << plain("\\bis not\\b") << false << false;
    QTest::newRow("no boundary at the end") << plain("\\bint") << false << false;
    QTest::newRow("one character") << plain("\\bx\\b") << false << true;
    QTest::newRow("empty word") << plain("\\b\\b") << false << false;
    QTest::newRow("caseless") << QRegExp("\\bint\\b", Qt::CaseInsensitive) << false << false;
    QTest::newRow("wildcard syntax")
        << QRegExp("\\bint\\b", Qt::CaseSensitive, QRegExp::Wildcard) << false << false;
    QTest::newRow("search word") << plain("\\bint\\b") << true << false;
}

void TestWordTable::takesOnlyPlainWholeWords()
{
    QFETCH(QRegExp, pattern);
    QFETCH(bool, searchWord);
    QFETCH(bool, taken);

    QMap<QString, HighlightRule> rules;
    rules.insert("a", rule(pattern));
    rules["a"].searchWord = searchWord;
    WordTable words;
    words.build(rules);
    QCOMPARE(rules["a"].word >= 0, taken);
}

// On random lines of word characters (letters, digits, underscores, marks,
// wide letters) and others, each rule the table takes, and a second rule of
// the same word, marks what its pattern marks.
void TestWordTable::wordsMatchLikeTheirPatterns()
{
    const QStringList pieces = {"foo",
                                "foo_1",
                                "_",
                                "1",
                                QString::fromUtf8("日本"),
                                QString::fromUtf8("é"),
                                QString::fromUtf8("e\u0301"),
                                " ",
                                ".",
                                "-",
                                "\t",
                                QString::fromUtf8("、")};
    QMap<QString, HighlightRule> rules;
    rules.insert("KeyWord_0", rule(plain("\\bfoo\\b")));
    rules.insert("KeyWord_1", rule(plain("\\bfoo_1\\b")));
    rules.insert("Reserve_0", rule(plain(QString::fromUtf8("\\b日本\\b"))));
    rules.insert("Reserve_1", rule(plain("\\bfoo\\b")));
    rules.insert("Reserve_2", rule(plain("\\be\\b")));
    WordTable words;
    words.build(rules);
    QCOMPARE(rules["KeyWord_0"].word, rules["Reserve_1"].word);
    for (const HighlightRule &r : qAsConst(rules))
        QVERIFY(r.word >= 0);

    QRandomGenerator random(7);
    int found = 0;
    for (int line = 0; line < 500; ++line) {
        QString text;
        for (int i = int(random.bounded(12)); i > 0; --i)
            text += pieces.at(int(random.bounded(pieces.size())));
        words.find(text);
        for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
            HighlightRule byPattern = it.value();
            byPattern.word = -1;
            const QString want = matches(byPattern, text, words);
            found += want.isEmpty() ? 0 : 1;
            QCOMPARE(matches(it.value(), text, words), want);
        }
    }
    QVERIFY(found > 100);
}

QTEST_GUILESS_MAIN(TestWordTable)
#include "tst_wordtable.moc"
