#include "commenttracker.h"

#include "commentscanner.h"

int CommentTracker::blockState(int depth, bool alternate)
{
    if (alternate)
        return -2 - depth;
    return depth == 0 ? -1 : depth;
}

void CommentTracker::scan(const QString &text, int blockNumber, CommentScanner &scanner,
                          const std::function<void(int start, int length)> &paint)
{
    const int b = blockNumber + 1;
    // A block that begins inside a comment is comment from its first
    // character, also when it holds an opening delimiter before the close.
    bool continuing = !open.isEmpty();

    int s = scanner.commentStart(0);
    int from = 0;
    if (open.isEmpty() && s >= 0)
        from = s + scanner.startLength();

    int e = scanner.commentEnd(from);
    if (s >= 0 && e < 0)
        open.push_back(b);
    else if (e >= 0 && s > e)
        s = -1;

    for (;;) {
        if (open.isEmpty() && s < 0)
            break;
        const int r = s >= 0 && !continuing ? s : 0;
        continuing = false;
        e = scanner.commentEnd(from);
        int next = r;
        int start = 0;
        int length = 0;
        if (e >= 0 || !open.isEmpty()) {
            if (e < 0) {
                start = r;
                length = text.length() - r;
                next = r + scanner.startLength();
            } else {
                const int endLength = scanner.endLength();
                if (!open.isEmpty())
                    open.pop_back();
                if (open.isEmpty()) {
                    length = e - r + endLength;
                    start = r > e ? from : r;
                } else {
                    start = r;
                    length = text.length() - r;
                }
                next = e + endLength;
                from = next;
            }
            if (length > 0)
                paint(start, length);
        }

        if (open.isEmpty()) {
            s = scanner.commentStart(next);
            if (s < 0)
                break;
            open.push_back(b);
            from = s + scanner.startLength();
            continue;
        }
        if (e < 0)
            break;
    }
}
