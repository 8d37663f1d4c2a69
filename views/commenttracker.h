#ifndef COMMENTTRACKER_H
#define COMMENTTRACKER_H

#include <QString>
#include <QTextBlockUserData>
#include <QVector>

#include <functional>

class CommentScanner;

// The multi-line comments of a document, block by block: which comments are
// still open when a block ends, and which runs of a block lie inside one.
// Comments may nest. Main thread only, like the highlighter that owns it.
class CommentTracker
{
public:
    // The comment stack a block was highlighted from and the one it ended
    // with. The next block starts from the end, so re-highlighting any block
    // after an edit gives what a pass from the first block gives; the start
    // tells whether a block is still up to date with the block above it.
    class BlockData : public QTextBlockUserData
    {
    public:
        BlockData(const QVector<int> &start, const QVector<int> &end)
            : start(start)
            , end(end)
        {
        }
        QVector<int> start;
        QVector<int> end;
    };

    // The block state for a comment depth. The toolkit highlights the block
    // below an edit only when the edited block's state changed, and a block
    // made by a split starts at the toolkit's default state: each depth
    // therefore has a second value, used when the state must change for the
    // block below to be highlighted again.
    static int blockState(int depth, bool alternate);

    // Block number + 1 of the block that opened each still-open comment,
    // innermost last.
    const QVector<int> &stack() const { return open; }
    void setStack(const QVector<int> &stack) { open = stack; }
    void clear() { open.clear(); }

    // Walks the comment delimiters of one block's text (scanner started on
    // it), from the stack the block above ended with to the one this block
    // ends with, and calls paint with each run that lies inside a comment.
    void scan(const QString &text, int blockNumber, CommentScanner &scanner,
              const std::function<void(int start, int length)> &paint);

private:
    QVector<int> open;
};

#endif
