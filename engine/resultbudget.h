#ifndef RESULTBUDGET_H
#define RESULTBUDGET_H

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>

struct FileMatches;

// How much result text the loaders of a search may hold ahead of its
// reader. A loader reserves a found file's cost before it posts the file and
// waits while the files reserved and not yet released would pass the limit;
// the reader releases what it has taken. Without the bound the loaders ran
// ahead of one slow writer and a search of millions of hits held them all.
// Costs are counted from the result lines the reader is given, so what is
// reserved for a file is exactly what its lines release. Owned by the spool,
// shared with the engine it starts; any thread.
class ResultBudget
{
public:
    // Spool thread, before a search starts: bytes at most (0: no bound).
    void setLimit(qint64 bytes);
    // Spool thread, before a search starts: nothing held.
    void reset();
    // Loader: waits until cost fits (a cost larger than the whole limit
    // waits until nothing else is held) or aborted is set, then holds it.
    void reserve(qint64 cost, const std::atomic<bool> &aborted);
    // Reader: what it has taken is no longer held.
    void release(qint64 cost);
    // An abort: waiting loaders look at their abort flag again.
    void wakeAll();
    qint64 held();

    // The cost of one result line of chars characters, and of a file's lines
    // (its file line "::" + fileLine and a hit line per match).
    static qint64 lineCost(int chars) { return 2 * qint64(chars) + perLine; }
    static qint64 fileCost(const FileMatches &file);

private:
    // A line's string header, allocation and slot in the reader's buffer.
    static constexpr qint64 perLine = 64;

    std::mutex mutex;              // guards the three below
    std::condition_variable freed; // waited on under mutex by the loaders
    qint64 limit = 0;
    qint64 inUse = 0;
    int waiting = 0;
};

#endif
