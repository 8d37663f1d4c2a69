// morfind-grep --romaji says on standard error what keyword 1 is searched
// as.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/migemoquery.h"

class tst_RomajiCli : public QObject
{
    Q_OBJECT

    QTemporaryDir tree;

private slots:
    void initTestCase()
    {
        if (!MigemoQuery::available())
            QSKIP(qPrintable(MigemoQuery::unavailableReason()));
        QVERIFY(tree.isValid());
        QFile file(tree.filePath("a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString("検索ツール（試用）\n全文けんさく\n").toUtf8());
    }

    void standardErrorSaysWhatWasSearched_data();
    void standardErrorSaysWhatWasSearched();
};

void tst_RomajiCli::standardErrorSaysWhatWasSearched_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("hitLines");
    QTest::addColumn<QString>("stderrText");
    QTest::newRow("the whole expression")
        << QStringList{"--romaji", "kensaku"} << 0 << 2
        << "morfind-grep: --romaji kensaku → "
           "(?:ケンサク|憲[冊作]|研削|検索|献策|建策|羂索|けんさく|ｋｅｎｓａｋｕ|kensaku)\n";
    // The expression is searched, not the text typed, which is no valid
    // expression.
    QTest::newRow("typed text that is no expression")
        << QStringList{"--romaji", "-E", "("} << 0 << 1 << "morfind-grep: --romaji ( → [［【『〔（\\(]\n";
    QTest::newRow("no reading")
        << QStringList{"--romaji", "検索"} << 0 << 1
        << "morfind-grep: --romaji 検索: no reading in the dictionary, searched as typed\n";
    QTest::newRow("typed characters of an expression searched as typed")
        << QStringList{"--romaji", "a(b"} << 1 << 0
        << "morfind-grep: --romaji a(b → (?:ア\\([ボベブビバ]|あ\\([ぼべぶびば]|ａ（ｂ|a\\(b)\n";
    QTest::newRow("without romaji nothing is said") << QStringList{"kensaku"} << 1 << 0 << QString();
}

void tst_RomajiCli::standardErrorSaysWhatWasSearched()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(int, hitLines);
    QFETCH(QString, stderrText);
    QProcess p;
    p.start(qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind-grep", args << tree.path());
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), stderrText);
    QCOMPARE(p.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).count("\n  "), hitLines);
}

QTEST_GUILESS_MAIN(tst_RomajiCli)
#include "tst_romajicli.moc"
