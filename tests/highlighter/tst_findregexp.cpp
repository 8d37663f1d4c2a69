#include <QtTest>

#include "platform/wholeword.h"
#include "views/findregexp.h"

namespace {

// A fold that drops every '-': the folded text is shorter, so matches are
// mapped back to the original characters.
QString dropHyphens(const QString &text, QVector<int> *map)
{
    QString folded;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('-'))
            continue;
        folded += text.at(i);
        map->append(i);
    }
    map->append(text.size());
    return folded;
}

// "start+length" of each match, found by forEachMatch or by a loop of
// indexIn as the views used to find them.
QString byLoop(const FindRegExp &rx, const QString &text)
{
    QStringList out;
    int n = 0;
    for (int i = rx.indexIn(text, 0, &n); i >= 0; i = rx.indexIn(text, i + qMax(n, 1), &n)) {
        out << QStringLiteral("%1+%2").arg(i).arg(n);
        if (i + n >= text.length())
            break;
    }
    return out.join(QLatin1Char(' '));
}

QString byForEach(const FindRegExp &rx, const QString &text)
{
    QStringList out;
    rx.forEachMatch(text,
                    [&out](int start, int length) { out << QStringLiteral("%1+%2").arg(start).arg(length); });
    return out.join(QLatin1Char(' '));
}

} // namespace

// The marks of a line are found in one pass over it; they are the matches a
// search from each match's end finds, for every kind of pattern.
class TestFindRegExp : public QObject
{
    Q_OBJECT

private slots:
    void allMatchesOfALine_data();
    void allMatchesOfALine();
};

void TestFindRegExp::allMatchesOfALine_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("caseless");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("folded");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("matches");

    QTest::newRow("plain word") << "ab" << false << false << false << "ab xab abab"
                                << "0+2 4+2 7+2 9+2";
    QTest::newRow("caseless") << "ab" << true << false << false << "AB aB"
                              << "0+2 3+2";
    QTest::newRow("empty matches move on by one") << "x*" << false << false << false << "axxb"
                                                  << "0+0 1+2 3+0 4+0";
    QTest::newRow("match at the end") << "b$" << false << false << false << "abab"
                                      << "3+1";
    QTest::newRow("whole word") << WholeWord::wrap("ab") << false << true << false << "ab abc _ab ab"
                                << "0+2 11+2";
    // The dictionary ends a word between 東京 and 都 or へ.
    QTest::newRow("whole word beside Japanese")
        << WholeWord::wrap(QString::fromUtf8("東京")) << false << true << false
        << QString::fromUtf8("東京都 東京 東京へ") << QString::fromUtf8("0+2 4+2 7+2");
    QTest::newRow("folded, shorter text") << "abc" << false << false << true << "a-bc abc ab-c"
                                          << "0+4 5+3 9+4";
    QTest::newRow("surrogate pair")
        << "b" << false << false << false << QString::fromUtf8("😀b😀b") << "2+1 5+1";
    QTest::newRow("lone surrogate: no marks")
        << "b" << false << false << false << QStringLiteral("b") + QChar(0xD800) + QStringLiteral("b") << "";
    QTest::newRow("no match") << "zz" << false << false << false << "abc"
                              << "";
    QTest::newRow("empty text") << "a*" << false << false << false << ""
                                << "0+0";
}

void TestFindRegExp::allMatchesOfALine()
{
    QFETCH(QString, pattern);
    QFETCH(bool, caseless);
    QFETCH(bool, wholeWord);
    QFETCH(bool, folded);
    QFETCH(QString, text);
    QFETCH(QString, matches);

    FindRegExp rx(pattern, caseless ? Qt::CaseInsensitive : Qt::CaseSensitive, wholeWord);
    if (folded)
        rx.setFold(dropHyphens, 1);
    QCOMPARE(byForEach(rx, text), matches);
    QCOMPARE(byLoop(rx, text), matches);
}

QTEST_GUILESS_MAIN(TestFindRegExp)
#include "tst_findregexp.moc"
