#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/textfixtures.h"

// morfind-grep's replace with a fold on: the diff shows and --write changes
// exactly the characters the search found through the fold, in each file's
// own encoding.
class tst_CliReplaceFold : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void widthFoldedHitsAreReplacedWholeInEveryEncoding();

private:
    int run(const QStringList &args, QString *out, QString *err);

    QTemporaryDir program; // a portable copy of morfind-grep: its journals stay here
    QTemporaryDir tmp;
};

void tst_CliReplaceFold::initTestCase()
{
    const QString built = qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind-grep";
    QVERIFY(QFile::copy(built, program.filePath("morfind-grep")));
    QFile marker(program.filePath("portable"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

int tst_CliReplaceFold::run(const QStringList &args, QString *out, QString *err)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program.filePath("morfind-grep"), args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void tst_CliReplaceFold::widthFoldedHitsAreReplacedWholeInEveryEncoding()
{
    const QDir files(tmp.path());
    QVERIFY(files.mkpath("sub"));
    const struct
    {
        const char *name;
        QByteArray before, after;
    } trees[] = {
        {"a.txt",
         // ｶﾞｲﾄﾞの説明 / なし / ガイドの例 in Shift-JIS, CRLF
         QByteArray::fromHex("b6deb2c4de82cc90e096be0d0a82c882b50d0a834b8343836882cc97e10d0a"),
         QByteArray::fromHex("88c493e082cc90e096be0d0a82c882b50d0a88c493e082cc97e10d0a")},
        {"sub/b.txt", QByteArray::fromHex("fffe76ff9eff72ff84ff9eff0a00ac30a430c930"),
         QByteArray::fromHex("fffe486885510a0048688551")},
        {"sub/c.txt", "x \xef\xbd\xb6\xef\xbe\x9e\xef\xbd\xb2\xef\xbe\x84\xef\xbe\x9e y\nno\n",
         "x \xe6\xa1\x88\xe5\x86\x85 y\nno\n"},
    };
    for (const auto &f : trees)
        writeNative(QFile::encodeName(files.filePath(f.name)), f.before);
    const QString a = files.filePath("a.txt");
    const QString b = files.filePath("sub/b.txt");
    const QString c = files.filePath("sub/c.txt");

    QString out, err;
    QCOMPARE(run({"--replace", "案内", "--fold-width", "ガイド", files.path()}, &out, &err), 0);
    QCOMPARE(err, QString());
    QCOMPARE(out, "--- " + a + "\t(Shift-JIS · CRLF)\n+++ " + a
                      + "\t(Shift-JIS · CRLF)\n"
                        "@@ -1,3 +1,3 @@\n"
                        "-ｶﾞｲﾄﾞの説明\n"
                        "+案内の説明\n"
                        " なし\n"
                        "-ガイドの例\n"
                        "+案内の例\n"
                        "--- "
                      + b + "\t(UTF-16LE BOM · LF)\n+++ " + b
                      + "\t(UTF-16LE BOM · LF)\n"
                        "@@ -1,2 +1,2 @@\n"
                        "-ｶﾞｲﾄﾞ\n"
                        "-ガイド\n"
                        "\\ No newline at end of file\n"
                        "+案内\n"
                        "+案内\n"
                        "\\ No newline at end of file\n"
                        "--- "
                      + c + "\t(UTF-8 · LF)\n+++ " + c
                      + "\t(UTF-8 · LF)\n"
                        "@@ -1,2 +1,2 @@\n"
                        "-x ｶﾞｲﾄﾞ y\n"
                        "+x 案内 y\n"
                        " no\n");
    for (const auto &f : trees)
        QCOMPARE(readNative(QFile::encodeName(files.filePath(f.name))), f.before);

    QCOMPARE(run({"--replace", "案内", "--write", "--fold-width", "ガイド", files.path()}, &out, &err), 0);
    QCOMPARE(err, QString());
    for (const auto &f : trees)
        QCOMPARE(readNative(QFile::encodeName(files.filePath(f.name))), f.after);
}

QTEST_GUILESS_MAIN(tst_CliReplaceFold)
#include "tst_clireplacefold.moc"
