#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/textfixtures.h"

namespace {

struct RunResult
{
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class tst_CliReplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void replaceWithoutWritePrintsADiffAndWritesNothing();
    void writeReplacesAndUndoGivesTheBytesBack();
    void everyRefusedFileGetsAStderrLineAndExitTwo_data();
    void everyRefusedFileGetsAStderrLineAndExitTwo();
    void undoLeavesAFileEditedSince();
    void writeNeedsReplace();

private:
    RunResult run(const QStringList &args);
    QString file(const QString &name) const { return files.filePath(name); }
    QByteArray bytes(const QString &name) const { return readNative(QFile::encodeName(file(name))); }
    void write(const QString &name, const QByteArray &data)
    {
        writeNative(QFile::encodeName(file(name)), data);
    }
    QString journalOf(const RunResult &r) const;

    QTemporaryDir program; // a portable copy of morfind-grep: its journals stay here
    QTemporaryDir tmp;
    QDir files;
};

void tst_CliReplace::initTestCase()
{
    const QString built = qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind-grep";
    QVERIFY(QFile::copy(built, program.filePath("morfind-grep")));
    QFile marker(program.filePath("portable"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

void tst_CliReplace::init()
{
    QDir(tmp.filePath("files")).removeRecursively();
    QVERIFY(QDir(tmp.path()).mkpath("files"));
    files = QDir(tmp.filePath("files"));
}

RunResult tst_CliReplace::run(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program.filePath("morfind-grep"), args);
    RunResult r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString tst_CliReplace::journalOf(const RunResult &r) const
{
    for (const QString &line : r.out.split('\n')) {
        if (line.startsWith("journal: "))
            return line.mid(9);
    }
    return QString();
}

// The diff is UTF-8 whatever the file's encoding, which its header names;
// hits far apart get hunks of their own.
void tst_CliReplace::replaceWithoutWritePrintsADiffAndWritesNothing()
{
    const QByteArray sjis
        = encodedBy("Shift-JIS", "先頭 key\r\n" + longJapaneseText("\r\n") + "最後の行 key");
    const QByteArray utf16
        = QByteArray::fromHex("fffe") + encodedBy("UTF-16LE", "一行目\n二行目 key\n三行目\n");
    write("a.txt", sjis);
    write("b.txt", utf16);
    const RunResult r = run({"--replace", "置換", "key", files.path()});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QString a = file("a.txt");
    const QString b = file("b.txt");
    const QString search = " 検索ツールは Shift-JIS と UTF-8 のファイルを読みます。\n";
    const QString mixed = " 半角と全角が混じった行: abc ＡＢＣ 123\n";
    QCOMPARE(r.out, "--- " + a
                        + "\t(Shift-JIS · CRLF)\n"
                          "+++ "
                        + a
                        + "\t(Shift-JIS · CRLF)\n"
                          "@@ -1,4 +1,4 @@\n"
                          "-先頭 key\n"
                          "+先頭 置換\n"
                        + search + mixed + search + "@@ -79,4 +79,4 @@\n" + mixed + search + mixed
                        + "-最後の行 key\n"
                          "\\ No newline at end of file\n"
                          "+最後の行 置換\n"
                          "\\ No newline at end of file\n"
                          "--- "
                        + b
                        + "\t(UTF-16LE BOM · LF)\n"
                          "+++ "
                        + b
                        + "\t(UTF-16LE BOM · LF)\n"
                          "@@ -1,3 +1,3 @@\n"
                          " 一行目\n"
                          "-二行目 key\n"
                          "+二行目 置換\n"
                          " 三行目\n");
    QCOMPARE(bytes("a.txt"), sjis);
    QCOMPARE(bytes("b.txt"), utf16);
    QVERIFY(QDir(program.filePath("replaces")).entryList(QDir::Files).isEmpty());
}

void tst_CliReplace::writeReplacesAndUndoGivesTheBytesBack()
{
    const QString text = longJapaneseText("\r");
    const QByteArray euc = encodedBy("EUC-JP", text + "日付 2027-01-03\r日付 1999-12-31\r");
    write("a.txt", euc);
    write("b.txt", "no hit\n");
    const RunResult r
        = run({"--write", "--regexp", "--replace", "\\3.\\2.\\1", "(\\d+)-(\\d+)-(\\d+)", files.path()});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    const QString journal = journalOf(r);
    QCOMPARE(r.out, "1 files written, 2 lines replaced\njournal: " + journal + "\n");
    QVERIFY(journal.startsWith(program.filePath("replaces/replace-")));
    QCOMPARE(bytes("a.txt"), encodedBy("EUC-JP", text + "日付 03.01.2027\r日付 31.12.1999\r"));

    const RunResult undo = run({"--undo", journal});
    QCOMPARE(undo.err, QString());
    QCOMPARE(undo.out, "restored: " + file("a.txt") + "\n");
    QCOMPARE(undo.code, 0);
    QCOMPARE(bytes("a.txt"), euc);
}

void tst_CliReplace::everyRefusedFileGetsAStderrLineAndExitTwo_data()
{
    QTest::addColumn<bool>("writeFiles");
    QTest::newRow("diff") << false;
    QTest::newRow("write") << true;
}

void tst_CliReplace::everyRefusedFileGetsAStderrLineAndExitTwo()
{
    QFETCH(bool, writeFiles);
    const QByteArray sjis = encodedBy("Shift-JIS", longJapaneseText("\n"));
    write("a.txt", sjis);
    write("b.txt", "\xef\xbb\xbf"
                   "abc\n");
    QStringList args{"--replace", "😀", "abc", files.path()};
    if (writeFiles)
        args.prepend("--write");
    const RunResult r = run(args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err,
             "morfind-grep: " + file("a.txt")
                 + " の 2 行目の文字「😀」（U+1F600）は Shift-JIS で表せないため置換しませんでした。\n");
    QCOMPARE(bytes("a.txt"), sjis);
    QCOMPARE(bytes("b.txt"), QByteArray(writeFiles ? "\xef\xbb\xbf😀\n"
                                                   : "\xef\xbb\xbf"
                                                     "abc\n"));
}

void tst_CliReplace::undoLeavesAFileEditedSince()
{
    write("a.txt", "abc\n");
    const RunResult r = run({"--write", "--replace", "X", "abc", files.path()});
    QCOMPARE(r.code, 0);
    write("a.txt", "X and mine\n");
    const RunResult undo = run({"--undo", journalOf(r)});
    QCOMPARE(undo.code, 2);
    QCOMPARE(undo.err, "morfind-grep: changed since the replace, left alone: " + file("a.txt") + "\n");
    QCOMPARE(bytes("a.txt"), QByteArray("X and mine\n"));
}

void tst_CliReplace::writeNeedsReplace()
{
    write("a.txt", "abc\n");
    const RunResult r = run({"--write", "abc", files.path()});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err, QString("morfind-grep: --write needs --replace (see --help)\n"));
    QCOMPARE(bytes("a.txt"), QByteArray("abc\n"));
}

QTEST_GUILESS_MAIN(tst_CliReplace)
#include "tst_clireplace.moc"
