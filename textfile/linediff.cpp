#include "linediff.h"

// Pairs of equal lines, oldLines[first] == newLines[second], in increasing
// order: a longest common subsequence of oldLines[oldBegin, oldEnd) and
// newLines[newBegin, newEnd), found by Myers' greedy O((N + M) D) method.
// False when more than maxEdits lines would have to be inserted or deleted;
// the caller then takes the whole range as changed.
bool LineDiff::commonLines(const QStringList &oldLines, int oldBegin, int oldEnd, const QStringList &newLines,
                           int newBegin, int newEnd, int maxEdits, QVector<QPair<int, int>> *pairs)
{
    const int n = oldEnd - oldBegin;
    const int m = newEnd - newBegin;
    const int limit = qMin(n + m, maxEdits);
    const int offset = limit + 1;
    // v[offset + k]: the furthest old index reached on diagonal k (old - new).
    QVector<int> v(2 * limit + 3, 0);
    QVector<QVector<int>> trace;
    for (int d = 0; d <= limit; ++d) {
        trace.append(v);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                   : v[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && oldLines.at(oldBegin + x) == newLines.at(newBegin + y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x < n || y < m)
                continue;
            // Walk back through the recorded fronts, collecting the snakes.
            QVector<QPair<int, int>> reversed;
            for (int back = d; back >= 0; --back) {
                const QVector<int> &front = trace.at(back);
                const int kk = x - y;
                int previousX = 0;
                int previousY = 0;
                if (back > 0) {
                    const bool down
                        = kk == -back || (kk != back && front[offset + kk - 1] < front[offset + kk + 1]);
                    const int previousK = down ? kk + 1 : kk - 1;
                    previousX = front[offset + previousK];
                    previousY = previousX - previousK;
                }
                while (x > previousX && y > previousY) {
                    --x;
                    --y;
                    reversed.append(qMakePair(oldBegin + x, newBegin + y));
                }
                x = previousX;
                y = previousY;
            }
            pairs->reserve(pairs->size() + reversed.size());
            for (int i = reversed.size() - 1; i >= 0; --i)
                pairs->append(reversed.at(i));
            return true;
        }
    }
    return false;
}

QVector<qint8> LineDiff::breaksAfterEdit(const QStringList &oldLines, const QVector<qint8> &oldBreaks,
                                         const QStringList &newLines, int newBreak)
{
    const int n = oldLines.size();
    const int m = newLines.size();
    auto breakOf = [&](int oldIndex) -> qint8 {
        return oldIndex < oldBreaks.size() ? oldBreaks.at(oldIndex) : qint8(newBreak);
    };

    int prefix = 0;
    while (prefix < n && prefix < m && oldLines.at(prefix) == newLines.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix
           && oldLines.at(n - 1 - suffix) == newLines.at(m - 1 - suffix))
        ++suffix;

    QVector<QPair<int, int>> pairs;
    for (int i = 0; i < prefix; ++i)
        pairs.append(qMakePair(i, i));
    if (n - suffix > prefix && m - suffix > prefix)
        commonLines(oldLines, prefix, n - suffix, newLines, prefix, m - suffix, maxDiffEdits, &pairs);
    for (int i = suffix; i > 0; --i)
        pairs.append(qMakePair(n - i, m - i));
    pairs.append(qMakePair(n, m)); // closes the last stretch

    QVector<qint8> breaks(qMax(0, m - 1), qint8(newBreak));
    auto setBreak = [&](int newIndex, int oldIndex) {
        if (newIndex < breaks.size())
            breaks[newIndex] = breakOf(oldIndex);
    };
    int oldPos = 0;
    int newPos = 0;
    for (const QPair<int, int> &pair : pairs) {
        // The changed stretch old [oldPos, pair.first) -> new [newPos, pair.second).
        const int oldCount = pair.first - oldPos;
        const int newCount = pair.second - newPos;
        for (int k = 0; k < qMin(oldCount, newCount); ++k)
            setBreak(pair.second - 1 - k, pair.first - 1 - k);
        if (pair.first < n)
            setBreak(pair.second, pair.first);
        oldPos = pair.first + 1;
        newPos = pair.second + 1;
    }
    return breaks;
}
