#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/textfixtures.h"

// A hit found through a fold is exported as the file holds it: the line's
// own text, and the match's start and length over its original characters
// (ｶﾞｲﾄﾞ found by ガイド is five code points), by morfind-grep's --tsv and
// --json, which write the window's export records.
class tst_FoldedExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void foldedHitKeepsTheOriginalText_data();
    void foldedHitKeepsTheOriginalText();

private:
    QTemporaryDir program; // a portable copy of morfind-grep
    QTemporaryDir tmp;
};

void tst_FoldedExport::initTestCase()
{
    const QString built = qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind-grep";
    QVERIFY(QFile::copy(built, program.filePath("morfind-grep")));
    QFile marker(program.filePath("portable"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    // アリンガ / まずｶﾞｲﾄﾞの説明 in Shift-JIS, CRLF
    writeNative(QFile::encodeName(tmp.filePath("a.txt")),
                QByteArray::fromHex("8341838a8393834b0d0a82dc82b8b6deb2c4de82cc90e096be0d0a"));
}

void tst_FoldedExport::foldedHitKeepsTheOriginalText_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected"); // "D" stands for the folder

    const QString tsv = "path\tencoding\tlinebreak\tline\toffset\tcolumn\tstart\tlength\ttext\n"
                        "D/a.txt\tShift-JIS\tCRLF\t2\t10\t5\t2\t5\tまずｶﾞｲﾄﾞの説明\n";
    const QString json
        = "{\"type\":\"begin\",\"path\":\"D/a.txt\",\"encoding\":\"Shift-JIS\",\"linebreak\":\"CRLF\"}\n"
          "{\"type\":\"match\",\"path\":\"D/a.txt\",\"encoding\":\"Shift-JIS\",\"linebreak\":\"CRLF\",\"line\":2,"
          "\"offset\":10,\"column\":5,\"start\":2,\"length\":5,\"text\":\"まずｶﾞｲﾄﾞの説明\"}\n"
          "{\"type\":\"end\",\"path\":\"D/a.txt\",\"matches\":1}\n"
          "{\"type\":\"summary\",\"files\":1,\"scanned\":1,\"matches\":1,\"binary\":0,\"errors\":0,"
          "\"aborted\":false}\n";
    QTest::newRow("plain, tsv") << QStringList{"--tsv", "--fold-width", "ガイド"} << tsv;
    QTest::newRow("plain, json") << QStringList{"--json", "--fold-width", "ガイド"} << json;
    QTest::newRow("expression, tsv") << QStringList{"--tsv", "--fold-width", "-E", "(?<=ず)ガ.ド"} << tsv;
    QTest::newRow("expression, json") << QStringList{"--json", "--fold-width", "-E", "(?<=ず)ガ.ド"} << json;
    QTest::newRow("kana and width, json")
        << QStringList{"--json", "--fold-width", "--fold-kana", "がいど"} << json;
}

void tst_FoldedExport::foldedHitKeepsTheOriginalText()
{
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program.filePath("morfind-grep"), options << tmp.path());
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             expected.replace(QLatin1String("D/"), tmp.path() + '/'));
    QCOMPARE(p.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_FoldedExport)
#include "tst_foldedexport.moc"
