// The bound on the result text a search holds ahead of its reader: every
// line arrives as without it, whichever way the lines are counted and read,
// the held lines stay within the bound while the reader waits, and a search
// whose loaders wait for room still stops at once.
#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "engine/resultbudget.h"
#include "searchharness.h"

namespace {

constexpr int fileCount = 60;
constexpr int hitsPerFile = 300;

struct BoundRun
{
    QVector<QString> lines;
    bool ended = false;
    bool aborted = false;
    int hitFiles = 0;
    int hitLines = 0;
    int mostSpooled = 0; // the most lines the spool held while the reader waited
};

// A search read as the front ends read it: lines taken as the search runs,
// after a first wait of waitMs in which the reader takes nothing; abortAfter
// (when set) aborts at the end of that wait instead of reading.
BoundRun runBounded(const Search &s, const ScanSettings &settings, qint64 bound, bool untilTaken, int waitMs,
                    bool abortAfter = false)
{
    BoundRun run;
    SearchSession session;
    session.setResultBound(bound, untilTaken);
    QObject::connect(&session, &SearchSession::finished, [&](bool aborted) {
        run.ended = true;
        run.aborted = aborted;
    });
    if (!session.start(toRequest(s, settings)))
        return run;
    QElapsedTimer clock;
    clock.start();
    while (!run.ended && clock.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        run.mostSpooled = qMax(run.mostSpooled, session.progress().spooled);
    }
    if (abortAfter)
        session.abort();
    while (!run.ended && clock.elapsed() < 60000) {
        if (!abortAfter) {
            if (s.keepMatches) {
                QVector<FileMatches> found;
                session.takeMatches(&found);
                for (const FileMatches &file : qAsConst(found))
                    run.lines += file.resultLines().toVector();
            } else {
                session.takeResults(&run.lines);
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    session.takeResults(&run.lines);
    const SearchProgress p = session.progress();
    run.hitFiles = p.hitFiles;
    run.hitLines = p.hitLines;
    return run;
}

} // namespace

class TestResultBound : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString root;
    ScanSettings settings;

private slots:
    void initTestCase()
    {
        root = dir.path() + "/";
        QByteArray text;
        for (int i = 0; i < hitsPerFile; ++i)
            text += "a hit on a line of its own, number " + QByteArray::number(i) + "\n";
        for (int i = 0; i < fileCount; ++i)
            writeFile(root + QString("d%1/f%2.txt").arg(i % 5).arg(i), text);
    }

    void everyLineArrivesUnderTheBound_data()
    {
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<bool>("untilTaken");
        QTest::addColumn<bool>("keepMatches");
        // 4 KiB is less than one file's lines: the files go one at a time.
        QTest::newRow("lines, held until the spool has them") << qint64(4096) << false << false;
        QTest::newRow("lines, held until taken") << qint64(4096) << true << false;
        QTest::newRow("values, held until taken") << qint64(4096) << true << true;
        QTest::newRow("lines, a bound of a few files") << qint64(200000) << true << false;
    }

    void everyLineArrivesUnderTheBound()
    {
        QFETCH(qint64, bound);
        QFETCH(bool, untilTaken);
        QFETCH(bool, keepMatches);
        Search s;
        s.paths = QStringList{root};
        s.keyword1 = "hit";
        s.keepMatches = keepMatches;
        const BoundRun free = runBounded(s, settings, 0, false, 0);
        QVERIFY(free.ended && !free.aborted);
        QCOMPARE(free.hitLines, fileCount * hitsPerFile);
        const BoundRun bounded = runBounded(s, settings, bound, untilTaken, 150);
        QVERIFY(bounded.ended && !bounded.aborted);
        QCOMPARE(render(bounded.lines, root), render(free.lines, root));
        QCOMPARE(bounded.hitFiles, fileCount);
        QCOMPARE(bounded.hitLines, fileCount * hitsPerFile);
        // While the reader took nothing, the spool held at most what the
        // bound lets through (a file larger than the bound goes alone).
        if (untilTaken) {
            const qint64 perFile = hitsPerFile * ResultBudget::lineCost(40);
            const int mostLines = int(qMax<qint64>(1, bound / perFile) + 1) * (hitsPerFile + 1);
            QVERIFY2(bounded.mostSpooled <= mostLines,
                     qPrintable(QString("%1 lines spooled").arg(bounded.mostSpooled)));
        }
    }

    // The reader takes nothing and the loaders wait for room; an abort ends
    // the search, and the counts are those of the lines it was given.
    void abortWakesLoadersWaitingForRoom()
    {
        Search s;
        s.paths = QStringList{root};
        s.keyword1 = "hit";
        const BoundRun run = runBounded(s, settings, 4096, true, 200, true);
        QVERIFY(run.ended);
        QVERIFY(run.aborted);
        QVERIFY(run.hitFiles < fileCount);
        QCOMPARE(run.lines.size(), run.hitFiles + run.hitLines);
    }
};

QTEST_GUILESS_MAIN(TestResultBound)
#include "tst_resultbound.moc"
