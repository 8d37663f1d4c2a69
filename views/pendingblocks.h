#ifndef PENDINGBLOCKS_H
#define PENDINGBLOCKS_H

class QTextBlock;
class QTextDocument;

// Which blocks of a document wait for their highlighting. A waiting block
// has no user data (a block the highlighter has coloured has its comment
// stacks); the first block that may still wait is kept, so that the search
// for waiting blocks starts there. Main thread only, like the document.
class PendingBlocks
{
public:
    bool any() const { return from >= 0; }
    // Number of the first block that may still wait; -1 when none waits.
    int first() const { return from; }
    void clear() { from = -1; }

    // Every block of doc waits.
    void markAll(QTextDocument *doc);
    // The blocks of a change at position at that added charsAdded
    // characters wait. Only the first and the last block of the range can
    // be blocks that were there before; the ones between are new.
    void markChange(QTextDocument *doc, int at, int charsAdded);
    // Moves the first waiting block past the blocks coloured since.
    void advance(QTextDocument *doc);
    bool isPending(const QTextBlock &block) const;

private:
    int from = -1;
};

#endif
