// The queues and the outbox a search shares between its threads, driven
// from one thread: the order files leave in, the tickets of the takes, the
// give-back, and the order line counts are posted in.
#include <QtTest>

#include <thread>

#include "engine/filequeue.h"
#include "engine/folderqueue.h"
#include "engine/outbox.h"

namespace {

QStringList names(int from, int to)
{
    QStringList out;
    for (int i = from; i < to; ++i)
        out << QStringLiteral("f%1").arg(i);
    return out;
}

QString shown(const FileQueue::Take &take)
{
    return QStringLiteral("#%1 of %2: %3").arg(take.ticket).arg(take.queued).arg(take.paths.join(' '));
}

// The search still going: takes wait for their permits.
const std::atomic<bool> running{false};

ScanOutcome counted(const QString &path, int lines)
{
    ScanOutcome outcome;
    outcome.kind = ScanOutcome::LineCount;
    outcome.text = path;
    outcome.lines = lines;
    return outcome;
}

} // namespace

class TestQueues : public QObject
{
    Q_OBJECT

private slots:
    // A long queue is taken a few files at a time, a short one a file at a
    // time; files given back are taken next, in their order; the tickets
    // number the takes in queue order; the search's end gives an empty take.
    void fileQueueTakesInOrderWithTickets()
    {
        FileQueue queue;
        queue.queue(names(0, 17));
        QStringList takes;
        const FileQueue::Take first = queue.take(1, running);
        takes << shown(first);
        queue.giveBack(first.paths.mid(3));
        for (int k = 0; k < 4; ++k)
            takes << shown(queue.take(4, running));
        takes << shown(queue.take(1, running));
        const std::atomic<bool> done{true};
        takes << shown(queue.take(1, done));
        QCOMPARE(takes.join('\n'), QString("#0 of 17: f0 f1 f2 f3 f4 f5 f6 f7\n"
                                           "#8 of 14: f3 f4 f5 f6\n"
                                           "#12 of 10: f7 f8 f9\n"
                                           "#15 of 7: f10 f11\n"
                                           "#17 of 5: f12 f13\n"
                                           "#19 of 3: f14 f15 f16\n"
                                           "#22 of 0: "));
        QCOMPARE(queue.size(), 0);
    }

    // Taking a folder makes its walker busy until it queues what it found;
    // a wake-up takes nothing, and a cleared queue has no links left to decide.
    void folderQueueCountsBusyWalkers()
    {
        FolderQueue queue;
        queue.queue(QStringLiteral("a/"), nullptr);
        const FolderQueue::Taken taken = queue.take(running);
        QCOMPARE(taken.dir, QString("a/"));
        QCOMPARE(taken.queued, 1);
        FolderQueue::State state = queue.state();
        QCOMPARE(state.busy, 1);
        QCOMPARE(state.queued, 0);
        const auto above = std::make_shared<DirAncestor>(1, 2, nullptr);
        queue.queueListed({QStringLiteral("a/b/"), QStringLiteral("a/c/")}, above);
        state = queue.state();
        QCOMPARE(state.busy, 0);
        QCOMPARE(state.queued, 2);
        QCOMPARE(state.permits, 2);
        const FolderQueue::Taken next = queue.take(running);
        QCOMPARE(next.dir, QString("a/b/"));
        QCOMPARE(next.above, DirAncestor::Ptr(above));
        queue.linkRule().defer(QStringLiteral("/nowhere/l/"), 1, 2);
        queue.clear();
        queue.wake(1);
        const FolderQueue::Taken none = queue.take(running);
        QVERIFY(none.dir.isEmpty());
        QCOMPARE(none.queued, 0);
        QCOMPARE(queue.state().busy, 0);
        QCOMPARE(queue.linkRule().nextRound().follow, QStringList());
    }

    // A worker that reaches a queue after the search's last wake-up gives
    // up once the search is done instead of waiting for a permit forever
    // (a walker started by the spreading just as the wind-down ended kept
    // the search from ending).
    void takesGiveUpOnceTheSearchIsDone()
    {
        const std::atomic<bool> done{true};
        FolderQueue folders;
        const FolderQueue::Taken noFolder = folders.take(done);
        QVERIFY(noFolder.dir.isEmpty());
        QCOMPARE(noFolder.queued, 0);
        QCOMPARE(folders.state().busy, 0);
        FileQueue files;
        const FileQueue::Take noFile = files.take(1, done);
        QCOMPARE(noFile.queued, 0);
        QVERIFY(noFile.paths.isEmpty());
        // A permit that is there is still taken.
        files.queue(QStringLiteral("f"));
        QCOMPARE(files.take(1, done).paths, QStringList{QStringLiteral("f")});
    }

    // A loader waiting for files wakes for a batch queued by a walker, and
    // at once for an abort, after which nothing is handed out; the next
    // search starts from a clear queue.
    void waitingLoadersWakeForFilesAndAborts()
    {
        FileQueue queue;
        FileQueue::Take first;
        std::thread loader([&] { first = queue.take(1, running); });
        queue.queue(names(0, 3));
        loader.join();
        QCOMPARE(shown(first), QString("#0 of 3: f0 f1 f2"));
        FileQueue::Take afterAbort;
        std::thread waiting([&] { afterAbort = queue.take(1, running); });
        queue.drain();
        waiting.join();
        queue.queue(names(3, 5));
        QCOMPARE(shown(afterAbort), QString("#0 of 0: "));
        QCOMPARE(shown(queue.take(1, running)), QString("#0 of 0: "));
        queue.clear();
        queue.queue(names(5, 6));
        QCOMPARE(shown(queue.take(1, running)), QString("#0 of 1: f5"));
    }

    // Line counts leave in the order of their tickets whichever loader
    // delivers first; other results leave in the order they were posted.
    void outboxPostsCountsInTicketOrder()
    {
        Outbox outbox;
        ScanOutcome skipped;
        skipped.kind = ScanOutcome::Error;
        skipped.text = QStringLiteral("Error Open:c");
        outbox.deliverCounts(2, {skipped, counted("d", 4)});
        outbox.deliverCounts(5, {counted("f", 6)});
        QVERIFY(outbox.takeAll().isEmpty());
        outbox.deliverCounts(0, {counted("a", 1), counted("b", 2)});
        outbox.post(ScanOutcome());
        outbox.deliverCounts(4, {counted("e", 5)});
        QString order;
        for (const ScanOutcome &out : outbox.takeAll())
            order += QStringLiteral("%1 %2\n").arg(out.text).arg(out.lines);
        QCOMPARE(order, QString("a 1\n"
                                "b 2\n"
                                "Error Open:c 0\n"
                                "d 4\n"
                                "e 5\n"
                                "f 6\n"));
    }
};

QTEST_GUILESS_MAIN(TestQueues)
#include "tst_queues.moc"
