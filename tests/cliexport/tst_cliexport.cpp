#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "tests/textfixtures.h"

namespace {

struct RunResult
{
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class tst_CliExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void recordsOfOneFile_data();
    void recordsOfOneFile();
    void noHitGivesOnlyTheSummaryAndExitOne();
    void optionsThatAddTextAreRefused_data();
    void optionsThatAddTextAreRefused();

private:
    RunResult run(const QStringList &args);
    QString write(const QByteArray &name, const QByteArray &bytes);

    QTemporaryDir program; // a portable copy of morfind-grep
    QTemporaryDir tmp;
    int folders = 0;
    QVector<QByteArray> written; // native names, which QDir may not remove
};

void tst_CliExport::initTestCase()
{
    const QString built = qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind-grep";
    QVERIFY(QFile::copy(built, program.filePath("morfind-grep")));
    QFile marker(program.filePath("portable"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

void tst_CliExport::cleanupTestCase()
{
    for (const QByteArray &path : qAsConst(written))
        ::unlink(path.constData());
}

RunResult tst_CliExport::run(const QStringList &args)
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

// Writes the file under the name's bytes in a new folder of its own;
// returns the folder's path (plain ASCII, shown as it is).
QString tst_CliExport::write(const QByteArray &name, const QByteArray &bytes)
{
    const QString folder = tmp.filePath(QString::number(++folders));
    if (!QDir().mkpath(folder))
        return QString();
    written.append(QFile::encodeName(folder) + '/' + name);
    writeNative(written.constLast(), bytes);
    return folder;
}

void tst_CliExport::recordsOfOneFile_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected"); // "D" stands for the folder

    const QByteArray utf8 = QStringLiteral("alpha\tkey \"q\"\\x\n\U0001D11E key here\n").toUtf8();
    QTest::newRow("UTF-8, tsv") << QByteArray("a.txt") << utf8 << "--tsv"
                                << "path\tencoding\tlinebreak\tline\toffset\tcolumn\tstart\tlength\ttext\n"
                                   "D/a.txt\tUTF-8\tLF\t1\t0\t9\t6\t3\talpha\\tkey \"q\"\\\\x\n"
                                   "D/a.txt\tUTF-8\tLF\t2\t16\t6\t2\t3\t\U0001D11E key here\n";
    QTest::newRow("UTF-8, json")
        << QByteArray("a.txt") << utf8 << "--json"
        << "{\"type\":\"begin\",\"path\":\"D/a.txt\",\"encoding\":\"UTF-8\",\"linebreak\":\"LF\"}\n"
           "{\"type\":\"match\",\"path\":\"D/a.txt\",\"encoding\":\"UTF-8\",\"linebreak\":\"LF\",\"line\":1,"
           "\"offset\":0,\"column\":9,\"start\":6,\"length\":3,\"text\":\"alpha\\tkey \\\"q\\\"\\\\x\"}\n"
           "{\"type\":\"match\",\"path\":\"D/a.txt\",\"encoding\":\"UTF-8\",\"linebreak\":\"LF\",\"line\":2,"
           "\"offset\":16,\"column\":6,\"start\":2,\"length\":3,\"text\":\"\U0001D11E key here\"}\n"
           "{\"type\":\"end\",\"path\":\"D/a.txt\",\"matches\":2}\n"
           "{\"type\":\"summary\",\"files\":1,\"scanned\":1,\"matches\":2,\"binary\":0,\"errors\":0,"
           "\"aborted\":false}\n";

    const QByteArray utf16 = encodedBy("UTF-16LE", QStringLiteral("\uFEFFx\r\n一 key 二\r\n"));
    QTest::newRow("UTF-16, tsv") << QByteArray("u16.txt") << utf16 << "--tsv"
                                 << "path\tencoding\tlinebreak\tline\toffset\tcolumn\tstart\tlength\ttext\n"
                                    "D/u16.txt\tUTF-16LE BOM\tCRLF\t2\t8\t4\t2\t3\t一 key 二\n";
    QTest::newRow("UTF-16, json")
        << QByteArray("u16.txt") << utf16 << "--json"
        << "{\"type\":\"begin\",\"path\":\"D/u16.txt\",\"encoding\":\"UTF-16LE BOM\",\"linebreak\":\"CRLF\"}\n"
           "{\"type\":\"match\",\"path\":\"D/u16.txt\",\"encoding\":\"UTF-16LE BOM\",\"linebreak\":\"CRLF\","
           "\"line\":2,\"offset\":8,\"column\":4,\"start\":2,\"length\":3,\"text\":\"一 key 二\"}\n"
           "{\"type\":\"end\",\"path\":\"D/u16.txt\",\"matches\":1}\n"
           "{\"type\":\"summary\",\"files\":1,\"scanned\":1,\"matches\":1,\"binary\":0,\"errors\":0,"
           "\"aborted\":false}\n";

    const QByteArray sjis = "no key\r\n";
    QTest::newRow("name not UTF-8, tsv")
        << QByteArray("k\xe9y.txt") << sjis << "--tsv"
        << "path\tencoding\tlinebreak\tline\toffset\tcolumn\tstart\tlength\ttext\n"
           "D/k\\xe9y.txt\tShift-JIS\tCRLF\t1\t0\t4\t3\t3\tno key\n";
    QTest::newRow("name not UTF-8, json")
        << QByteArray("k\xe9y.txt") << sjis << "--json"
        << "{\"type\":\"begin\",\"path\":\"D/k\\\\xe9y.txt\",\"encoding\":\"Shift-JIS\",\"linebreak\":\"CRLF\"}\n"
           "{\"type\":\"match\",\"path\":\"D/k\\\\xe9y.txt\",\"encoding\":\"Shift-JIS\",\"linebreak\":\"CRLF\","
           "\"line\":1,\"offset\":0,\"column\":4,\"start\":3,\"length\":3,\"text\":\"no key\"}\n"
           "{\"type\":\"end\",\"path\":\"D/k\\\\xe9y.txt\",\"matches\":1}\n"
           "{\"type\":\"summary\",\"files\":1,\"scanned\":1,\"matches\":1,\"binary\":0,\"errors\":0,"
           "\"aborted\":false}\n";
}

void tst_CliExport::recordsOfOneFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, option);
    QFETCH(QString, expected);
    const QString folder = write(name, bytes);
    const RunResult r = run({option, "key", folder});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, expected.replace(QLatin1String("D/"), folder + '/'));
    QCOMPARE(r.code, 0);
}

void tst_CliExport::noHitGivesOnlyTheSummaryAndExitOne()
{
    const QString folder = write("a.txt", "nothing here\n");
    const RunResult json = run({"--json", "absent", folder});
    QCOMPARE(json.out, QStringLiteral("{\"type\":\"summary\",\"files\":0,\"scanned\":1,\"matches\":0,"
                                      "\"binary\":0,\"errors\":0,\"aborted\":false}\n"));
    QCOMPARE(json.code, 1);
    const RunResult tsv = run({"--tsv", "absent", folder});
    QCOMPARE(tsv.out,
             QStringLiteral("path\tencoding\tlinebreak\tline\toffset\tcolumn\tstart\tlength\ttext\n"));
    QCOMPARE(tsv.code, 1);
}

void tst_CliExport::optionsThatAddTextAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("both forms") << QStringList{"--tsv", "--json"} << "--tsv and --json cannot go together";
    QTest::newRow("summary") << QStringList{"--json", "--summary"} << "--json cannot go with --summary";
    QTest::newRow("warnings") << QStringList{"--tsv", "--warnings"} << "--tsv cannot go with --warnings";
    QTest::newRow("replace") << QStringList{"--json", "--replace", "x"} << "--json cannot go with --replace";
    QTest::newRow("count-lines")
        << QStringList{"--tsv", "--count-lines"} << "--tsv cannot go with --count-lines";
}

void tst_CliExport::optionsThatAddTextAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const RunResult r = run(args + QStringList{"key", tmp.path()});
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.code, 2);
}

QTEST_GUILESS_MAIN(tst_CliExport)
#include "tst_cliexport.moc"
