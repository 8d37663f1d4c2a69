// The search's pool is sized from the processors the process may run on,
// not from the machine's: the test narrows its own thread's affinity (which
// the threads it starts inherit) as taskset does for a whole process.
#include <QtTest>

#include <QThreadPool>

#include <sched.h>

#include "engine/textgrepcore.h"
#include "platform/cpuaffinity.h"

class TestAffinity : public QObject
{
    Q_OBJECT

    cpu_set_t original;
    QVector<int> allowed; // the processors of the original mask

private slots:
    void initTestCase()
    {
        CPU_ZERO(&original);
        QCOMPARE(sched_getaffinity(0, sizeof original, &original), 0);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &original))
                allowed.append(cpu);
        QCOMPARE(CpuAffinity::usableProcessors(), allowed.size());
    }

    void cleanup() { QCOMPARE(sched_setaffinity(0, sizeof original, &original), 0); }

    void poolFollowsTheAffinity_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("pool");
        QTest::newRow("one processor: the least pool") << 1 << 9;
        QTest::newRow("two processors") << 2 << 9;
        QTest::newRow("eight processors") << 8 << 9;
        QTest::newRow("twelve processors: one each and the walker") << 12 << 13;
    }

    void poolFollowsTheAffinity()
    {
        QFETCH(int, processors);
        QFETCH(int, pool);
        if (allowed.size() < processors)
            QSKIP("this machine lets the test run on fewer processors");
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int k = 0; k < processors; ++k)
            CPU_SET(allowed.at(k), &narrowed);
        QCOMPARE(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        QCOMPARE(CpuAffinity::usableProcessors(), processors);
        QCOMPARE(TextGrepCore::poolSize(), pool);
        TextGrepCore engine{ScanSettings()};
        QCOMPARE(engine.findChild<QThreadPool *>()->maxThreadCount(), pool);
    }
};

QTEST_GUILESS_MAIN(TestAffinity)
#include "tst_affinity.moc"
