#ifndef FOLDERQUEUE_H
#define FOLDERQUEUE_H

#include <QPair>
#include <QSemaphore>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <mutex>

#include "engine/dirancestor.h"
#include "engine/linkrule.h"

// The folders of one search waiting to be listed, breadth first, each with
// the chain of folders above it; the walkers busy with a folder taken from
// it; and the links to folders the walk meets (LinkRule). Shared by
// the walker and the workers that list folders (pool threads). One permit of
// the semaphore per queued folder; the wind-down adds permits without
// folders to wake the walkers that wait.
class FolderQueue
{
public:
    // A folder taken from the queue; dir is empty when the permit woke the
    // walker without a folder.
    struct Taken
    {
        QString dir;
        DirAncestor::Ptr above;
        int queued = 0; // folders in the queue before the take
    };

    // What the walker samples at each look.
    struct State
    {
        int permits = 0;
        int queued = 0;
        int busy = 0;
    };

    // Engine thread, while no worker runs.
    void clear();
    // Any pool thread; the append and its permit go together. A folder
    // without ancestors (a search path, a listed folder of a file list, a
    // link followed) is searched under its own name.
    void queue(const QString &dir, const DirAncestor::Ptr &ancestors);
    // Listing worker: the folders found in one listed folder (one
    // release for all), and the walker that listed it idle, in one step.
    void queueListed(const QStringList &dirs, const DirAncestor::Ptr &ancestors);
    // Worker in a walker seat: waits for a permit and takes the next folder,
    // becoming busy in the same step when there is one. Returns no folder
    // once done is set and no permit comes: a walker that the spreading
    // started just as the wind-down's last round of permits went out must
    // not wait for a permit that never comes.
    Taken take(const std::atomic<bool> &done);
    // A loader between its files: takes the next folder, becoming busy with
    // it, when one is queued; never waits. False when none was (a permit
    // without a folder, a wake-up, is used up).
    bool tryTake(Taken *taken);
    int size();
    State state();
    // The walk's end and aborts: permits that wake waiting walkers, or take
    // every permit left.
    void wake(int n) { permits.release(n); }
    void drain();

    // Which links to folders are followed, a round of the walk at a time.
    LinkRule &linkRule() { return links; }

private:
    std::mutex mutex;                  // guards the three below and each release that goes with an append
    QStringList dirs;                  // entries end with "/"
    QList<DirAncestor::Ptr> ancestors; // the folders above each entry of dirs
    int busy = 0;                      // walkers between their take and their queueListed
    QSemaphore permits;
    LinkRule links; // its own mutex
};

// Takes every available permit, also while other threads acquire.
void drainPermits(QSemaphore &sem);
// Waits for one permit; false when done is set and none came.
bool acquireUnlessDone(QSemaphore &sem, const std::atomic<bool> &done);

#endif
