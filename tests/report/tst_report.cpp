#include "engine/linecountgroups.h"
#include "engine/searchreport.h"

#include <QLocale>
#include <QtTest>

// The summaries travel through the test table as QVariant, which needs this declaration at global
// scope. Arrival does without one, because Qt handles QPair and QVector of known types by itself.
Q_DECLARE_METATYPE(SearchSummary)

using Arrival = QPair<QString, int>;

// The report texts are compared as whole rendered blocks, joined with "\n",
// so a failure shows the lines that differ.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pathList_data();
    void pathList();
    void pathListFromArguments();
    void runTime_data();
    void runTime();
    void summaryLines_data();
    void summaryLines();
    void blocks_data();
    void blocks();
    void threadCountText();
    void lineCountGroups_data();
    void lineCountGroups();
    void lineCountGroupsClear();
};

// Runs once, before the first test function. The default locale is shared by the whole process,
// and expected texts such as "34,567" depend on it.
void TestReport::initTestCase()
{
    // Digit grouping must be predictable for the localised numbers.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestReport::pathList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("slash appended") << "/src" << QStringList{"/src/"};
    QTest::newRow("slash kept") << "/src/" << QStringList{"/src/"};
    QTest::newRow("empty lines skipped") << "\n/a\n\n/b/\n" << QStringList{"/a/", "/b/"};
    QTest::newRow("same path with and without slash is one entry")
        << "/a\n/a/\n/b\n/a" << QStringList{"/a/", "/b/"};
    QTest::newRow("file list ends the list")
        << "/a\n@/lists/l.ini\n/b" << QStringList{"/a/", "@/lists/l.ini"};
    QTest::newRow("file list first gets no slash") << "@/lists/l.ini\n/a" << QStringList{"@/lists/l.ini"};
    QTest::newRow("file list already in the list still ends it")
        << "/a\n/a\n@x.ini\n@x.ini\n/c" << QStringList{"/a/", "@x.ini"};
    QTest::newRow("blank part is a path") << " \n/a" << QStringList{" /", "/a/"};
    QTest::newRow("nothing") << "" << QStringList{};
    QTest::newRow("only line breaks") << "\n\n" << QStringList{};
}

void TestReport::pathList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(SearchReport::pathList(text), expected);
}

void TestReport::pathListFromArguments()
{
    // The overload for a ready-made list follows the same rules: the empty argument is skipped,
    // "/a/" repeats the normalised "/a", and "/c" is dropped because it comes after the file list.
    const QStringList args{"/a", "", "/a/", "/b", "@l.ini", "/c"};
    QCOMPARE(SearchReport::pathList(args), (QStringList{"/a/", "/b/", "@l.ini"}));
}

// Up to and including 60000 ms the time is shown in seconds with two decimals; above that it is
// split into minutes and whole seconds. The rows sit on both sides of that limit.
void TestReport::runTime_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << "処理時間: 0.00 秒";
    QTest::newRow("rounded to two decimals") << qint64(1234) << "処理時間: 1.23 秒";
    QTest::newRow("just under a minute") << qint64(59994) << "処理時間: 59.99 秒";
    QTest::newRow("exactly a minute stays in seconds") << qint64(60000) << "処理時間: 60.00 秒";
    QTest::newRow("just over a minute") << qint64(60001) << "処理時間: 1 分 0 秒";
    QTest::newRow("61.5 s truncates") << qint64(61500) << "処理時間: 1 分 1 秒";
    // 119999 ms is cut to 119 whole seconds, then split into 1 minute and 59 seconds. Rounding
    // first would give 120 seconds and thus 2 minutes.
    QTest::newRow("seconds truncated, not rounded") << qint64(119999) << "処理時間: 1 分 59 秒";
    QTest::newRow("an hour") << qint64(3600000) << "処理時間: 60 分 0 秒";
}

void TestReport::runTime()
{
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QCOMPARE(SearchReport::runTime(ms), expected);
}

void TestReport::summaryLines_data()
{
    QTest::addColumn<SearchSummary>("summary");
    QTest::addColumn<QString>("expected");

    SearchSummary plain;
    plain.hitFiles = 12;
    plain.filesScanned = 34567;
    plain.hitLines = 1234567;
    plain.elapsedMs = 2500;
    QTest::newRow("completed, no conditions")
        << plain
        << QString::fromUtf8("-------------------------------------------------\n"
                             "該当ファイル数 12 / 34,567\n"
                             "該当行数 1,234,567\n"
                             "処理時間: 2.50 秒\n");

    SearchSummary cond = plain;
    cond.aborted = true;
    cond.showKeyword2 = true;
    cond.keyword2 = "bar";
    cond.plusline = 10;
    cond.showKeyword3 = true;
    cond.keyword3 = "baz";
    cond.elapsedMs = 75000;
    QTest::newRow("aborted, both conditions")
        << cond
        << QString::fromUtf8("/////////////////////// 中止しました ///////////////////////////\n"
                             "追加条件：「bar」が 10 行以内にある場合\n"
                             "追加条件：「baz」を含まない行のみ\n"
                             "該当ファイル数 12 / 34,567\n"
                             "該当行数 1,234,567\n"
                             "処理時間: 1 分 15 秒\n");

    // The window shows the exclusion line whenever its group is on, even
    // with an empty keyword.
    SearchSummary emptyExcl;
    emptyExcl.showKeyword3 = true;
    QTest::newRow("exclusion on with empty keyword")
        << emptyExcl
        << QString::fromUtf8("-------------------------------------------------\n"
                             "追加条件：「」を含まない行のみ\n"
                             "該当ファイル数 0 / 0\n"
                             "該当行数 0\n"
                             "処理時間: 0.00 秒\n");

    // A stop leaves fewer lines in view than were found: the summary says
    // both; the binary files skipped are counted on a line of their own.
    SearchSummary stopped = plain;
    stopped.aborted = true;
    stopped.shownHitLines = 139767;
    stopped.shownHitFiles = 3;
    stopped.binaryFiles = 978;
    QTest::newRow("stopped with lines unshown, binary files skipped")
        << stopped
        << QString::fromUtf8("/////////////////////// 中止しました ///////////////////////////\n"
                             "該当ファイル数 12 / 34,567\n"
                             "該当行数 1,234,567（表示 139,767 行: 中止のため残りは表示していません）\n"
                             "バイナリファイル 978 件をスキップしました\n"
                             "処理時間: 2.50 秒\n");
    SearchSummary allShown = plain;
    allShown.aborted = true;
    allShown.shownHitLines = plain.hitLines;
    allShown.shownHitFiles = plain.hitFiles;
    QTest::newRow("stopped with every line shown")
        << allShown
        << QString::fromUtf8("/////////////////////// 中止しました ///////////////////////////\n"
                             "該当ファイル数 12 / 34,567\n"
                             "該当行数 1,234,567\n"
                             "処理時間: 2.50 秒\n");
    SearchSummary namesOnly;
    namesOnly.aborted = true;
    namesOnly.hitFiles = 2500;
    namesOnly.filesScanned = 9000;
    namesOnly.shownHitFiles = 100;
    namesOnly.shownHitLines = 0;
    QTest::newRow("file names only, stopped")
        << namesOnly
        << QString::fromUtf8("/////////////////////// 中止しました ///////////////////////////\n"
                             "該当ファイル数 2,500 / 9,000（表示 100 件: 中止のため残りは表示していません）\n"
                             "該当行数 0\n"
                             "処理時間: 0.00 秒\n");

    SearchSummary percent;
    percent.showKeyword2 = true;
    percent.keyword2 = "%2%1";
    percent.plusline = 3;
    QTest::newRow("percent markers in keyword 2 stay as typed")
        << percent
        << QString::fromUtf8("-------------------------------------------------\n"
                             "追加条件：「%2%1」が 3 行以内にある場合\n"
                             "該当ファイル数 0 / 0\n"
                             "該当行数 0\n"
                             "処理時間: 0.00 秒\n");
}

void TestReport::summaryLines()
{
    QFETCH(SearchSummary, summary);
    QFETCH(QString, expected);
    QCOMPARE(SearchReport::summaryLines(summary).join('\n'), expected);
}

void TestReport::blocks_data()
{
    QTest::addColumn<QVector<QString>>("lines");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("errors");

    QTest::newRow("empty gives nothing") << QVector<QString>() << QString() << QString();
    // Both functions get the same lines and differ just in the heading. The wording is compared
    // letter for letter, spelling included.
    QTest::newRow("heading then lines")
        << QVector<QString>{"Warning exclution folder:/a/.git/", "Error GetFileCode:/a/x"}
        << QString::fromUtf8("---------- Warning skip foler or file ------------\n"
                             "Warning exclution folder:/a/.git/\n"
                             "Error GetFileCode:/a/x")
        << QString::fromUtf8("---------- Read Error File ------------\n"
                             "Warning exclution folder:/a/.git/\n"
                             "Error GetFileCode:/a/x");
}

void TestReport::blocks()
{
    QFETCH(QVector<QString>, lines);
    QFETCH(QString, skipped);
    QFETCH(QString, errors);
    const QStringList s = SearchReport::skippedBlock(lines);
    const QStringList e = SearchReport::readErrorBlock(lines);
    // An empty list and a list holding one empty string both join to "", so the texts alone could
    // not show that no heading entry was made.
    QCOMPARE(s.isEmpty(), lines.isEmpty());
    QCOMPARE(s.join('\n'), skipped);
    QCOMPARE(e.join('\n'), errors);
}

void TestReport::threadCountText()
{
    QCOMPARE(SearchReport::threadCountText({}), QString::fromUtf8("スレッド処理数\n"));

    // Entries follow the table's own order, numbered from 1.
    QHash<int, int> counts{{42, 7}, {123456, 1500}, {9, 0}};
    // QHash promises no order, so the expected text is built by walking the same table instead of
    // being written out.
    QString expected = QString::fromUtf8("スレッド処理数\n");
    int k = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it, ++k) {
        // Ids are padded with zeros to five digits, so 42 becomes 00042, while the longer 123456
        // stays whole. The counts get no digit grouping: 1500 stays 1500.
        const QString id = it.key() == 42 ? "00042" : it.key() == 9 ? "00009" : "123456";
        expected += QString("  ID %1: %2 %3 \n").arg(k).arg(id).arg(it.value());
    }
    QCOMPARE(SearchReport::threadCountText(counts), expected);
}

void TestReport::lineCountGroups_data()
{
    QTest::addColumn<QVector<Arrival>>("arrivals");
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<QString>("expected");

    const QVector<Arrival> abz{{"/t/a/x", 3}, {"/t/a/y", 1200}, {"/t/b/z", 5}};
    QTest::newRow("two folders completed")
        << abz << false
        << QString::fromUtf8("      3 /t/a/x\n"
                             "  1,200 /t/a/y\n"
                             "---------------------------------------\n"
                             "合計 1,203\n\n"
                             "      5 /t/b/z\n"
                             "---------------------------------------\n"
                             "合計 5\n\n"
                             "-------------------------------------------------\n"
                             "合計行数 1,208  該当ファイル数 3");
    QTest::newRow("two folders aborted")
        << abz << true
        << QString::fromUtf8("      3 /t/a/x\n"
                             "  1,200 /t/a/y\n"
                             "---------------------------------------\n"
                             "合計 1,203\n\n"
                             "      5 /t/b/z\n"
                             "/////////////////////// 中止しました ///////////////////////////\n"
                             "合計行数 1,208  該当ファイル数 3");
    QTest::newRow("folder seen again starts a new group")
        << QVector<Arrival>{{"/a/1", 1}, {"/b/2", 2}, {"/a/3", 4}} << false
        << QString::fromUtf8("      1 /a/1\n"
                             "---------------------------------------\n"
                             "合計 1\n\n"
                             "      2 /b/2\n"
                             "---------------------------------------\n"
                             "合計 2\n\n"
                             "      4 /a/3\n"
                             "---------------------------------------\n"
                             "合計 4\n\n"
                             "-------------------------------------------------\n"
                             "合計行数 7  該当ファイル数 3");
    QTest::newRow("wide count widens the field, file count not grouped")
        << QVector<Arrival>{{"/a/big", 12345678}} << false
        << QString::fromUtf8("12,345,678 /a/big\n"
                             "---------------------------------------\n"
                             "合計 12,345,678\n\n"
                             "-------------------------------------------------\n"
                             "合計行数 12,345,678  該当ファイル数 1");
    QTest::newRow("nothing counted")
        << QVector<Arrival>{} << false
        << QString::fromUtf8("合計 0\n\n"
                             "-------------------------------------------------\n"
                             "合計行数 0  該当ファイル数 0");
    QTest::newRow("nothing counted, aborted")
        << QVector<Arrival>{} << true
        << QString::fromUtf8("/////////////////////// 中止しました ///////////////////////////\n"
                             "合計行数 0  該当ファイル数 0");
}

void TestReport::lineCountGroups()
{
    QFETCH(QVector<Arrival>, arrivals);
    QFETCH(bool, aborted);
    QFETCH(QString, expected);

    LineCountGroups groups;
    QStringList out;
    // The stream operator appends the lines of the returned list one by one, so the closing lines
    // of a finished folder land before the line of the file that caused them.
    for (const Arrival &a : arrivals)
        out << groups.add(a.first, a.second);
    out << groups.finish(aborted);
    QCOMPARE(out.join('\n'), expected);
}

void TestReport::lineCountGroupsClear()
{
    LineCountGroups groups;
    groups.add("/a/x", 2);
    groups.add("/a/y", 2);
    QCOMPARE(groups.totalLines(), qint64(4));
    QCOMPARE(groups.fileCount(), 2);
    groups.clear();
    // After clear the next file opens a fresh first group: no stale close.
    QCOMPARE(groups.add("/b/z", 1), QStringList{"      1 /b/z"});
    // Totals left over from before clear would show here as 5 lines in 3 files.
    QCOMPARE(groups.finish(false).last(), QString::fromUtf8("合計行数 1  該当ファイル数 1"));
}

// Needs no display, as the tested code deals in text alone. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
