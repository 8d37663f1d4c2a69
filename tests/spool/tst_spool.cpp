#include <QtTest>

#include <QLoggingCategory>
#include <QTemporaryDir>

#include "engine/filematches.h"
#include "engine/signalspool.h"
#include "tests/engine/searchharness.h"

class TestSpool : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Ends in a slash, so the tests append file names to it directly.
    QString root;
    ScanSettings settings;

    // A session that runs its searches through a spool on its own thread,
    // as every front end runs them.
    struct Running
    {
        SearchSession session;
        ScanSettings settings;
        Collector collector;

        Running(const ScanSettings &settings)
            : settings(settings)
        {
            QObject::connect(&session, &SearchSession::finished, &collector, &Collector::end);
            QObject::connect(&session, &SearchSession::lineCountFinished, &collector, &Collector::end);
            QObject::connect(&session, &SearchSession::lineCountAt, &collector, &Collector::count);
        }
        bool start(const Search &s)
        {
            collector.out = Outcome();
            return session.start(toRequest(s, settings));
        }
        bool run(const Search &s)
        {
            return start(s) && QTest::qWaitFor([&] { return collector.out.ended; }, 30000);
        }
        int spooled() const { return session.progress().spooled; }
    };

    // A spool on the test thread, its scan called directly: the order of an
    // abort and the scan's start is then the test's to choose.
    struct Direct
    {
        SignalSpool spool;
        Collector collector;

        Direct(const ScanSettings &settings)
        {
            spool.setScanSettings(settings);
            QObject::connect(&spool, &SignalSpool::finished, &collector, &Collector::end);
            QObject::connect(&spool, &SignalSpool::lcntFinished, &collector, &Collector::end);
            QObject::connect(&spool, &SignalSpool::lineCountsWaiting, &collector, [this] {
                QVector<QPair<QString, int>> counts;
                spool.takeLineCounts(&counts);
                for (const auto &count : qAsConst(counts))
                    collector.count(count.first, count.second);
            });
        }
        bool run(const Search &s)
        {
            collector.out = Outcome();
            spool.scan(s.paths, s.mask, s.keyword1, s.keyword2, s.keyword3, s.plusline, s.flg, s.fnameflg,
                       s.subdir, s.linecount);
            return QTest::qWaitFor([&] { return collector.out.ended; }, 30000);
        }
    };

    Search search(const QString &keyword) const
    {
        Search s;
        s.paths = QStringList{root};
        s.keyword1 = keyword;
        return s;
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("morfind.engine.debug=false"));
        root = dir.path() + "/";
        QByteArray many;
        // 249 hits plus one header line for the file make the 250 results expected below.
        for (int i = 1; i <= 249; ++i)
            many += "hit " + QByteArray::number(i) + "\n";
        writeFile(root + "many.txt", many);
        writeFile(root + "none.txt", "nothing here\n");
        // The length is explicit because a plain C string would end at the first zero byte.
        writeFile(root + "bin.dat", QByteArray("hit\0\0\0\0", 8));
    }

    void takeResultsInPortions_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<QList<int>>("portions");
        QTest::addColumn<bool>("keepMatches");
        // The text is the same whether the spool keeps the values or not.
        for (const bool keep : {false, true}) {
            const char *kept = keep ? ", values kept" : "";
            QTest::addRow("at most 100 per take%s", kept) << 100 << QList<int>{100, 100, 50, 0} << keep;
            QTest::addRow("0 takes all%s", kept) << 0 << QList<int>{250, 0} << keep;
            QTest::addRow("a negative limit takes all%s", kept) << -1 << QList<int>{250, 0} << keep;
            QTest::addRow("a limit above the buffer%s", kept) << 1000 << QList<int>{250, 0} << keep;
        }
    }
    void takeResultsInPortions()
    {
        QFETCH(int, max);
        QFETCH(QList<int>, portions);
        QFETCH(bool, keepMatches);
        Running r(settings);
        Search s = search("hit");
        s.keepMatches = keepMatches;
        QVERIFY(r.run(s));
        const SearchProgress p = r.session.progress();
        QCOMPARE(p.spooled, 250);
        QCOMPARE(p.hitLines, 249);
        QCOMPARE(p.hitFiles, 1);
        QVector<QString> out{"kept"};
        for (int n : portions) {
            const int before = r.spooled();
            QCOMPARE(r.session.takeResults(&out, max), n);
            QCOMPARE(r.spooled(), before - n);
        }
        QCOMPARE(out.size(), 251);
        QCOMPARE(out.at(0), QString("kept"));
        QCOMPARE(out.at(1), "::" + root + "many.txt");
        for (int i = 1; i <= 249; ++i)
            QCOMPARE(out.at(i + 1), QString("  %1:    1:hit %2").arg(i, 5).arg(i));
    }

    void filesByNameAddOnlyAHeader()
    {
        Running r(settings);
        Search s = search("nothing");
        s.keyword1 = "here";
        s.fnameflg = true;
        QVERIFY(r.run(s));
        QVector<QString> out;
        r.session.takeResults(&out);
        QCOMPARE(render(out, root), QString("::many.txt\n"
                                            "::none.txt\n"
                                            "      1:    9:nothing here\n"));
        const SearchProgress p = r.session.progress();
        QCOMPARE(p.hitFiles, 2);
        QCOMPARE(p.hitLines, 1);
        QCOMPARE(p.filesScanned, 2);
    }

    // The results as values: the files not yet begun as text, each with its
    // record and matches; a file begun as text is finished as text.
    void takeMatchesGivesTheFilesNotBegunAsText()
    {
        Running r(settings);
        Search s = search("nothing");
        s.keyword1 = "here";
        s.fnameflg = true;
        s.keepMatches = true;
        QVERIFY(r.run(s));
        QVector<FileMatches> files;
        QCOMPARE(r.session.takeMatches(&files), 2);
        QCOMPARE(r.spooled(), 0);
        std::sort(files.begin(), files.end(),
                  [](const FileMatches &a, const FileMatches &b) { return a.fileLine < b.fileLine; });
        QString shown;
        for (const FileMatches &f : files) {
            shown += f.resultLines().join('\n').replace(root, QString()) + '\n';
            QCOMPARE(f.record.size, QFileInfo(f.fileLine).size());
            for (const LineMatch &m : f.matches)
                shown += QStringLiteral("%1 %2+%3\n")
                             .arg(m.file().mid(root.size()))
                             .arg(m.start())
                             .arg(m.length());
        }
        QCOMPARE(shown, QString("::many.txt\n"
                                "::none.txt\n"
                                "      1:    9:nothing here\n"
                                "none.txt 8+4\n"));

        Search hits = search("hit");
        hits.keepMatches = true;
        QVERIFY(r.run(hits));
        QVector<QString> begun;
        QCOMPARE(r.session.takeResults(&begun, 10), 10);
        QCOMPARE(r.session.takeMatches(&files), 0);
        QCOMPARE(r.session.takeResults(&begun), 240);
        QCOMPARE(begun.last(), QString("    249:    1:hit 249"));

        // Without keepMatches only the text is kept.
        QVERIFY(r.run(search("hit")));
        QCOMPARE(r.session.takeMatches(&files), 0);
        QCOMPARE(r.spooled(), 250);
    }

    void copiesLeaveTheBuffersAlone()
    {
        ScanSettings st = settings;
        st.excusionfile = QStringList{"none"};
        Running r(st);
        QVERIFY(r.run(search("hit")));
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(r.session.errors(), QVector<QString>());
            QCOMPARE(r.session.warnings(), (QVector<QString>{"Warning exclution file:none.txt",
                                                             "Warning Binary file:" + root + "bin.dat"}));
        }
        QVERIFY(!r.session.threadCounts().isEmpty());
    }

    // The next search of a session starts from empty buffers, also after a
    // line count (whose engine is kept to the end).
    void aSecondSearchStartsAfresh()
    {
        Running r(settings);
        Search count = search("");
        count.linecount = true;
        QVERIFY(r.run(count));
        QCOMPARE(r.collector.out.lineCounts.size(), 2);
        QVERIFY(r.run(search("hit")));
        QCOMPARE(r.spooled(), 250);
        QCOMPARE(r.session.progress().filesScanned, 2);
    }

    // Regression: Escape pressed while the spool was still starting was lost,
    // and the search ran to its end. An abort before the first scan ends that
    // scan at once; an abort between two searches changes nothing.
    void abortBeforeTheSearchStartsEndsIt()
    {
        Direct r(settings);
        r.spool.abortSearch();
        QVERIFY(r.run(search("hit")));
        QCOMPARE(r.collector.out.aborted, true);
        QCOMPARE(r.spool.resultCount(), 0);
        QCOMPARE(r.spool.filesScanned(), 0);

        r.spool.abortSearch();
        QVERIFY(r.run(search("hit")));
        QCOMPARE(r.collector.out.aborted, false);
        QCOMPARE(r.spool.resultCount(), 250);
    }

    void abortBeforeALineCountEndsIt()
    {
        Direct r(settings);
        r.spool.abortSearch();
        Search count = search("");
        count.linecount = true;
        QVERIFY(r.run(count));
        QCOMPARE(r.collector.out.aborted, true);
        QCOMPARE(r.collector.out.lineCounts.size(), 0);
    }

    // An abort from the front end's thread while the spool deletes the
    // engine at the end of the search must never reach a deleted engine.
    void abortRacingTheEnd()
    {
        for (int i = 0; i < 30; ++i) {
            Running r(settings);
            QVERIFY(r.start(search("hit")));
            QElapsedTimer clock;
            clock.start();
            while (!r.collector.out.ended && clock.elapsed() < 30000) {
                r.session.abort();
                (void)r.session.progress();
                QCoreApplication::processEvents();
            }
            QVERIFY(r.collector.out.ended);
            r.session.abort();
        }
    }
};

QTEST_GUILESS_MAIN(TestSpool)
#include "tst_spool.moc"
