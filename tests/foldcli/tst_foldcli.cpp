// morfind-grep's fold options: the variant pairs on by default and turned
// off, kana and width folds, on one Shift-JIS and one EUC-JP file.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

class TestFoldCli : public QObject
{
    Q_OBJECT

    QTemporaryDir tree;

    // The result text of morfind-grep with args on the tree, the tree's
    // path cut from it.
    QString grep(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("MORFIND_BIN_DIR") + QStringLiteral("/morfind-grep"),
                args + QStringList{tree.path()});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return QStringLiteral("timed out");
        }
        QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (QString &l : lines)
            l.replace(tree.path(), QString());
        lines.sort();
        return lines.join('\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tree.isValid());
        QFile sjis(tree.filePath("sjis.txt")), euc(tree.filePath("euc.txt"));
        QVERIFY(sjis.open(QIODevice::WriteOnly) && euc.open(QIODevice::WriteOnly));
        // "10〜20 ｶﾞｲﾄﾞ" and "がいど 5〜9" in each file's own bytes.
        sjis.write("10\x81\x60\x32\x30 \xb6\xde\xb2\xc4\xde\r\n");
        euc.write("\xa4\xac\xa4\xa4\xa4\xc9 5\xa1\xc1\x39\n");
    }

    void foldOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("result");
        QTest::newRow("wave dash finds both files")
            << QStringList{"〜"}
            << QStringLiteral(
                   "      1:    3:10～20 ｶﾞｲﾄﾞ\n      1:    9:がいど 5～9\n::/euc.txt\n::/sjis.txt");
        QTest::newRow("variants apart") << QStringList{"--no-fold-variants", "\u301C"} << QString();
        QTest::newRow("width") << QStringList{"--fold-width", "ガイド"}
                               << QStringLiteral("      1:    8:10～20 ｶﾞｲﾄﾞ\n::/sjis.txt");
        QTest::newRow("kana and width")
            << QStringList{"--fold-kana", "--fold-width", "ガイド"}
            << QStringLiteral(
                   "      1:    1:がいど 5～9\n      1:    8:10～20 ｶﾞｲﾄﾞ\n::/euc.txt\n::/sjis.txt");
        QTest::newRow("no fold") << QStringList{"ガイド"} << QString();
        QTest::newRow("romaji")
            << QStringList{"--romaji", "gaido"}
            << QStringLiteral(
                   "      1:    1:がいど 5～9\n      1:    8:10～20 ｶﾞｲﾄﾞ\n::/euc.txt\n::/sjis.txt");
    }
    void foldOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, result);
        QCOMPARE(grep(args), result);
    }
};

QTEST_GUILESS_MAIN(TestFoldCli)
#include "tst_foldcli.moc"
