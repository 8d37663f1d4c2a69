#include <QtTest>

#include "engine/matchexport.h"

Q_DECLARE_METATYPE(FileMatches)

namespace {

// A UTF-8 file under a name that is not UTF-8 and holds a backslash, as the
// scan shows it, with the encoding after the tab; its one line has a tab, a
// quote, a backslash, a control character and a character outside the basic
// plane before the hit.
FileMatches oddFile()
{
    FileMatches file;
    file.fileLine = QStringLiteral("/d/k\\xe9y\\\\b.txt\tUTF-8 · LF");
    file.record.encoding.codeSet = CodeSet::Utf8;
    file.record.encoding.lineBreak = LineBreak::Lf;
    const QString text = QStringLiteral("a\tb \"q\" \\ \x01 \U0001D11E key");
    file.matches.append(LineMatch(7, text.indexOf("key"), 3, 17, text));
    file.matches.last().setOffset(120);
    // A line whose offset the scan could not tell.
    file.matches.append(LineMatch(9, 0, 3, 1, QStringLiteral("key")));
    return file;
}

FileMatches utf16File()
{
    FileMatches file;
    file.fileLine = QStringLiteral("/d/u16.txt");
    file.record.encoding.codeSet = CodeSet::Utf16Le;
    file.record.encoding.bom = true;
    file.record.encoding.lineBreak = LineBreak::CrLf;
    file.matches.append(LineMatch(2, 2, 2, 5, QStringLiteral("一二キー三")));
    file.matches.last().setOffset(10);
    return file;
}

} // namespace

class tst_MatchExport : public QObject
{
    Q_OBJECT

private slots:
    void recordsOfAFile_data();
    void recordsOfAFile();
    void aFileListedByNameOnlyHasNoTsvRowsAndAnEmptyJsonBlock();
    void headAndTailFrameTheRecords();
    void codePointsCountASurrogatePairOnce_data();
    void codePointsCountASurrogatePairOnce();
};

void tst_MatchExport::recordsOfAFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<FileMatches>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tsv, escapes") << int(MatchExport::Tsv) << oddFile()
                                  << QStringLiteral("/d/k\\xe9y\\\\b.txt\tUTF-8\tLF\t7\t120\t17\t14\t3\t"
                                                    "a\\tb \"q\" \\\\ \x01 \U0001D11E key\n"
                                                    "/d/k\\xe9y\\\\b.txt\tUTF-8\tLF\t9\t\t1\t0\t3\tkey\n");
    QTest::newRow("json, escapes")
        << int(MatchExport::JsonLines) << oddFile()
        << QStringLiteral(
               "{\"type\":\"begin\",\"path\":\"/d/k\\\\xe9y\\\\\\\\b.txt\",\"encoding\":\"UTF-8\","
               "\"linebreak\":\"LF\"}\n"
               "{\"type\":\"match\",\"path\":\"/d/k\\\\xe9y\\\\\\\\b.txt\",\"encoding\":\"UTF-8\","
               "\"linebreak\":\"LF\",\"line\":7,\"offset\":120,\"column\":17,\"start\":14,\"length\":3,"
               "\"text\":\"a\\tb \\\"q\\\" \\\\ \\u0001 \U0001D11E key\"}\n"
               "{\"type\":\"match\",\"path\":\"/d/k\\\\xe9y\\\\\\\\b.txt\",\"encoding\":\"UTF-8\","
               "\"linebreak\":\"LF\",\"line\":9,\"offset\":null,\"column\":1,\"start\":0,\"length\":3,\"text\":\"key\"}\n"
               "{\"type\":\"end\",\"path\":\"/d/k\\\\xe9y\\\\\\\\b.txt\",\"matches\":2}\n");
    QTest::newRow("tsv, UTF-16")
        << int(MatchExport::Tsv) << utf16File()
        << QStringLiteral("/d/u16.txt\tUTF-16LE BOM\tCRLF\t2\t10\t5\t2\t2\t一二キー三\n");
    QTest::newRow("json, UTF-16")
        << int(MatchExport::JsonLines) << utf16File()
        << QStringLiteral(
               "{\"type\":\"begin\",\"path\":\"/d/u16.txt\",\"encoding\":\"UTF-16LE BOM\","
               "\"linebreak\":\"CRLF\"}\n"
               "{\"type\":\"match\",\"path\":\"/d/u16.txt\",\"encoding\":\"UTF-16LE BOM\","
               "\"linebreak\":\"CRLF\",\"line\":2,\"offset\":10,\"column\":5,\"start\":2,\"length\":2,"
               "\"text\":\"一二キー三\"}\n"
               "{\"type\":\"end\",\"path\":\"/d/u16.txt\",\"matches\":1}\n");
}

void tst_MatchExport::recordsOfAFile()
{
    QFETCH(int, format);
    QFETCH(FileMatches, file);
    QFETCH(QString, expected);
    const QStringList records = MatchExport::fileRecords(MatchExport::Format(format), file);
    QCOMPARE(records.join('\n') + '\n', expected);
}

void tst_MatchExport::aFileListedByNameOnlyHasNoTsvRowsAndAnEmptyJsonBlock()
{
    FileMatches file;
    file.fileLine = QStringLiteral("/d/none.txt");
    file.record.encoding.codeSet = CodeSet::EucJp;
    file.record.encoding.lineBreak = LineBreak::Cr;
    QCOMPARE(MatchExport::fileRecords(MatchExport::Tsv, file), QStringList());
    QCOMPARE(MatchExport::fileRecords(MatchExport::JsonLines, file).join('\n'),
             QStringLiteral("{\"type\":\"begin\",\"path\":\"/d/none.txt\",\"encoding\":\"EUC-JP\","
                            "\"linebreak\":\"CR\"}\n"
                            "{\"type\":\"end\",\"path\":\"/d/none.txt\",\"matches\":0}"));
}

void tst_MatchExport::headAndTailFrameTheRecords()
{
    MatchExport::Totals totals;
    totals.hitFiles = 2;
    totals.filesScanned = 5;
    totals.hitLines = 3;
    totals.binaryFiles = 1;
    totals.readErrors = 1;
    totals.aborted = true;
    QCOMPARE(MatchExport::head(MatchExport::Tsv),
             QStringList{"path\tencoding\tlinebreak\tline\toffset\tcolumn\tstart\tlength\ttext"});
    QCOMPARE(MatchExport::tail(MatchExport::Tsv, totals), QStringList());
    QCOMPARE(MatchExport::head(MatchExport::JsonLines), QStringList());
    QCOMPARE(MatchExport::tail(MatchExport::JsonLines, totals),
             QStringList{"{\"type\":\"summary\",\"files\":2,\"scanned\":5,\"matches\":3,\"binary\":1,"
                         "\"errors\":1,\"aborted\":true}"});
}

void tst_MatchExport::codePointsCountASurrogatePairOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("points");
    const QString pair = QStringLiteral("x\U0001D11Ey");
    QTest::newRow("before the pair") << pair << 1 << 1;
    QTest::newRow("after the pair") << pair << 3 << 2;
    QTest::newRow("inside the pair") << pair << 2 << 2;
    QTest::newRow("past the end") << pair << 99 << 3;
    QTest::newRow("lone high surrogate") << QString(QChar(0xD834)) + "a" << 2 << 2;
}

void tst_MatchExport::codePointsCountASurrogatePairOnce()
{
    QFETCH(QString, text);
    QFETCH(int, units);
    QFETCH(int, points);
    QCOMPARE(MatchExport::codePoints(text, units), points);
}

QTEST_GUILESS_MAIN(tst_MatchExport)
#include "tst_matchexport.moc"
