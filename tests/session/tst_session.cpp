#include <QtTest>

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "engine/searchsession.h"
#include "tests/engine/searchharness.h"

// The search driver every front end uses: a search's results and end, a
// line count, abort, a refused second start, and the bounded shutdown.
class TestSession : public QObject
{
    Q_OBJECT

    QTemporaryDir smallDir, slowDir;
    QString small, slow; // tree roots, each ending in "/"

    SearchRequest request(const QString &root, const QString &keyword) const
    {
        SearchRequest r;
        r.paths = QStringList{root};
        r.mask = QStringLiteral("*.*");
        r.keyword1 = keyword;
        return r;
    }

    // Waits for the end of the session's search; false when it did not come.
    static bool waitForEnd(QSignalSpy &spy, int timeoutMs = 60000)
    {
        return QTest::qWaitFor([&] { return !spy.isEmpty(); }, timeoutMs);
    }

    static int threadCount()
    {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    }

    static QVector<QString> takeAll(SearchSession &session)
    {
        QVector<QString> out;
        session.takeResults(&out);
        return out;
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("morfind.engine.debug=false"));
        small = smallDir.path() + "/";
        writeFile(small + "a.txt", "one hit\nnone\nhit two hit\n");
        writeFile(small + "sub/b.txt", "no\nhit\n");
        writeFile(small + "c.txt", "nothing\n");

        // A search that takes seconds without piling up results: matching
        // the expression at every start of a long run of "a" is quadratic in
        // the run's length. Each file ends in one hit.
        slow = slowDir.path() + "/";
        const QByteArray run = QByteArray(500, 'a') + '\n';
        const QByteArray text = run.repeated(150) + "ax\n";
        for (int d = 0; d < 4; ++d)
            for (int f = 0; f < 16; ++f)
                writeFile(slow + QString("d%1/f%2.txt").arg(d).arg(f), text);
    }

    SearchRequest slowRequest() const
    {
        SearchRequest r = request(slow, QStringLiteral("(?:a|b)*(?:a|b)?(?:a|b)?[xy]"));
        r.flags = SearchFlag::Regexp;
        return r;
    }

    void searchReportsResultsAndItsEnd_data()
    {
        QTest::addColumn<bool>("namesOnly");
        QTest::addColumn<int>("hitFiles");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lines") << false << 2
                               << "::a.txt\n"
                                  "      1:    5:one hit\n"
                                  "      3:    1:hit two hit\n"
                                  "::sub/b.txt\n"
                                  "      2:    1:hit\n";
        // Name mode lists every file searched, each with its hits.
        QTest::newRow("file names") << true << 3
                                    << "::a.txt\n"
                                       "      1:    5:one hit\n"
                                       "      3:    1:hit two hit\n"
                                       "::c.txt\n"
                                       "::sub/b.txt\n"
                                       "      2:    1:hit\n";
    }
    void searchReportsResultsAndItsEnd()
    {
        QFETCH(bool, namesOnly);
        QFETCH(int, hitFiles);
        QFETCH(QString, expected);
        SearchSession session;
        QSignalSpy finished(&session, &SearchSession::finished);
        QSignalSpy countEnd(&session, &SearchSession::lineCountFinished);
        SearchRequest r = request(small, "hit");
        r.namesOnly = namesOnly;
        QVERIFY(session.start(r));
        QVERIFY(session.isRunning());
        QVERIFY(waitForEnd(finished));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(countEnd.isEmpty());
        QVERIFY(!session.isRunning());

        const SearchProgress p = session.progress();
        QCOMPARE(p.filesScanned, 3);
        QCOMPARE(p.hitFiles, hitFiles);
        QCOMPARE(p.hitLines, 3);
        QCOMPARE(p.spooled, hitFiles + 3);
        QCOMPARE(render(takeAll(session), small), expected);
        QCOMPARE(session.progress().spooled, 0);
    }

    void lineCountReportsEachFile()
    {
        SearchSession session;
        QSignalSpy counts(&session, &SearchSession::lineCountAt);
        QSignalSpy countEnd(&session, &SearchSession::lineCountFinished);
        QSignalSpy finished(&session, &SearchSession::finished);
        SearchRequest r = request(small, QString());
        r.lineCount = true;
        QVERIFY(session.start(r));
        QVERIFY(waitForEnd(countEnd));
        QCOMPARE(countEnd.at(0).at(0).toBool(), false);
        QVERIFY(finished.isEmpty());
        QStringList lines;
        for (const QList<QVariant> &c : qAsConst(counts))
            lines << c.at(0).toString() + " " + c.at(1).toString();
        // A last line break starts one more (empty) line.
        QCOMPARE(sortedText(lines, small), QString("a.txt 4\n"
                                                   "c.txt 2\n"
                                                   "sub/b.txt 3\n"));
    }

    // A portion is at most the limit; the results arrive in order.
    void resultsComeInPortions()
    {
        SearchSession session;
        QSignalSpy finished(&session, &SearchSession::finished);
        QVERIFY(session.start(request(small, "hit")));
        QVERIFY(waitForEnd(finished));
        QVector<QString> out;
        QCOMPARE(session.takeResults(&out, 2), 2);
        QCOMPARE(session.takeResults(&out, 2), 2);
        QCOMPARE(session.takeResults(&out, 2), 1);
        QCOMPARE(session.takeResults(&out, 2), 0);
        QCOMPARE(render(out, small), QString("::a.txt\n"
                                             "      1:    5:one hit\n"
                                             "      3:    1:hit two hit\n"
                                             "::sub/b.txt\n"
                                             "      2:    1:hit\n"));
    }

    void abortEndsTheSearch_data()
    {
        QTest::addColumn<bool>("waitForHits");
        QTest::newRow("at once") << false;
        QTest::newRow("after the first hits") << true;
    }
    // Stopped at once, the spool has not started its engine yet: the abort
    // must still reach the search.
    void abortEndsTheSearch()
    {
        QFETCH(bool, waitForHits);
        SearchSession session;
        QSignalSpy finished(&session, &SearchSession::finished);
        QVERIFY(session.start(slowRequest()));
        if (waitForHits)
            QVERIFY(QTest::qWaitFor([&] { return session.progress().hitLines > 0; }, 60000));
        session.abort();
        QVERIFY(waitForEnd(finished));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!session.isRunning());
        QVERIFY(session.progress().filesScanned < 64);
    }

    void secondStartWhileRunningIsRefused()
    {
        SearchSession session;
        QSignalSpy finished(&session, &SearchSession::finished);
        QVERIFY(session.start(slowRequest()));
        QVERIFY(!session.start(request(small, "hit")));
        QVERIFY(session.isRunning());
        session.abort();
        QVERIFY(waitForEnd(finished));
        QCOMPARE(finished.size(), 1);

        // Once ended, the next search starts from empty buffers.
        finished.clear();
        QVERIFY(session.start(request(small, "two")));
        QVERIFY(waitForEnd(finished));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(render(takeAll(session), small), QString("::a.txt\n"
                                                          "      3:    5:hit two hit\n"));
        QCOMPARE(session.progress().filesScanned, 3);
    }

    // Shut down in the middle of a long search: it ends well within the
    // bound, no end signal follows, and the session can search again.
    void shutdownDuringALongSearchIsBounded()
    {
        SearchSession session;
        QSignalSpy finished(&session, &SearchSession::finished);
        QVERIFY(session.start(slowRequest()));
        QVERIFY(QTest::qWaitFor([&] { return session.progress().hitLines > 0; }, 60000));
        QVERIFY(session.progress().filesScanned < 64);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(session.shutdown(5000));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!session.isRunning());
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QVERIFY(finished.isEmpty());

        QVERIFY(session.start(request(small, "two")));
        QVERIFY(waitForEnd(finished));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
    }

    // A search that does not end within the bound is left to end on its
    // own; the session is free at once and searches again.
    void shutdownBeyondTheBoundLeavesTheSearch()
    {
        // A thread just joined may still be listed for a moment.
        QTest::qWait(50);
        const int threadsBefore = threadCount();
        SearchSession session;
        QSignalSpy finished(&session, &SearchSession::finished);
        QVERIFY(session.start(slowRequest()));
        QVERIFY(QTest::qWaitFor([&] { return session.progress().hitLines > 0; }, 60000));
        QVERIFY(!session.shutdown(0));
        QVERIFY(!session.isRunning());
        QCOMPARE(session.progress().hitLines, 0);

        QVERIFY(session.start(request(small, "two")));
        QVERIFY(waitForEnd(finished));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(render(takeAll(session), small), QString("::a.txt\n"
                                                          "      3:    5:hit two hit\n"));
        // The abandoned search ends within a file's time, and its threads
        // with it.
        QVERIFY(session.shutdown());
        QVERIFY(QTest::qWaitFor([&] { return threadCount() == threadsBefore; }, 30000));
    }

    void shutdownWithoutASearch()
    {
        SearchSession session;
        QVERIFY(session.shutdown(0));
        QVERIFY(session.shutdown());
        session.abort();
        QVector<QString> out;
        QCOMPARE(session.takeResults(&out), 0);
    }

    // Destroyed during a search, as when the window closes: the destructor
    // shuts the search down without waiting for its natural end.
    void destructionDuringASearch()
    {
        for (int round = 0; round < 3; ++round) {
            auto *session = new SearchSession;
            QVERIFY(session->start(slowRequest()));
            if (round > 0)
                QVERIFY(QTest::qWaitFor([&] { return session->progress().hitLines > 0; }, 60000));
            QElapsedTimer clock;
            clock.start();
            delete session;
            QVERIFY2(clock.elapsed() < SearchSession::defaultShutdownMs,
                     qPrintable(QString::number(clock.elapsed())));
        }
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
