// With ローマ字 on, the status bar says at the end of the search what
// keyword 1 was searched as.
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "tests/windowtest.h"

class tst_RomajiShow : public WindowTestCase
{
    Q_OBJECT

    static QString hits(MainWindow &w)
    {
        QStringList lines;
        for (const QString &line : w.results()->toPlainText().split('\n'))
            if (line.startsWith("  "))
                lines << line;
        return lines.join('\n');
    }

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void statusBarSaysWhatRomajiWasSearchedAs_data();
    void statusBarSaysWhatRomajiWasSearchedAs();
};

void tst_RomajiShow::statusBarSaysWhatRomajiWasSearchedAs_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("hits");
    QTest::newRow("expression shown whole")
        << "kensaku"
        << "ローマ字 kensaku → (?:ケンサク|憲[冊作]|研削|検索|献策|建策|羂索|けんさく|ｋｅｎｓａｋｕ|kensaku)"
        << "      1:    1:検索ツール\n"
           "      3:    5:全文けんさく";
    QTest::newRow("a long expression cut")
        << "kanji"
        << "ローマ字 kanji → (?:橇|カンジ|韓人|肝[腎心]|甘受|貫[首主]|缶ジュース|慣熟|観(?:者|自在)|間(?:[順者]|充織)|"
           "患者|閑(?:[人寂所]|日月|事業)|…"
        << "      2:    1:漢字の表";
    QTest::newRow("no reading in the dictionary")
        << "検索"
        << "ローマ字「検索」: 辞書に読みがないため、入力のまま検索しました"
        << "      1:    1:検索ツール";
    QTest::newRow("typed characters of an expression searched as typed")
        << "a(b"
        << "ローマ字 a(b → (?:ア\\([ボベブビバ]|あ\\([ぼべぶびば]|ａ（ｂ|a\\(b)"
        << "      4:    1:a(b) を呼ぶ";
}

void tst_RomajiShow::statusBarSaysWhatRomajiWasSearchedAs()
{
    QFETCH(QString, keyword);
    QFETCH(QString, status);
    QFETCH(QString, hits);
    writeFile(root + "/a.txt", QString("検索ツール\n漢字の表\n全文けんさく\na(b) を呼ぶ\n").toUtf8());
    auto w = makeWindow();
    auto *button = child<QPushButton>(*w, "btn_romaji");
    if (!button->isEnabled())
        QSKIP(qPrintable(button->toolTip()));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    search(*w, keyword, root, "*.txt");
    QTRY_VERIFY_WITH_TIMEOUT(!w->isHandlingLogs(), 30000);
    QCOMPARE(w->statusBar()->currentMessage(), status);
    QCOMPARE(tst_RomajiShow::hits(*w), hits);
}

QTEST_MAIN(tst_RomajiShow)
#include "tst_romajishow.moc"
