#ifndef LINEDIFF_H
#define LINEDIFF_H

#include <QPair>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// Maps an edited text back onto the lines it was loaded as, so that a save
// can give every line the user did not touch the line break it had in the
// file: the unchanged first and last lines are trimmed, and a Myers diff
// matches the lines in between. Pure computation on the lists it is given;
// any thread.
class LineDiff
{
public:
    // The break after each line of newLines. A line the diff matches with an
    // unchanged old line keeps that line's break; within a stretch of changed
    // lines the breaks are handed out from the end of the stretch, so joining
    // two lines keeps the second one's break and splitting a line gives the
    // new break to the first part; lines beyond the old ones get newBreak, as
    // does an old last line (which had none) that now has lines after it.
    // oldBreaks[i] ends oldLines[i], so it has one entry fewer than oldLines;
    // the result likewise has one fewer than newLines.
    static QVector<qint8> breaksAfterEdit(const QStringList &oldLines, const QVector<qint8> &oldBreaks,
                                          const QStringList &newLines, int newBreak);

private:
    // More edits than this between two saves are taken as one changed
    // stretch between the unchanged first and last lines; it bounds the
    // diff's memory (twice the limit squared integers) and time.
    static constexpr int maxDiffEdits = 1000;

    static bool commonLines(const QStringList &oldLines, int oldBegin, int oldEnd,
                            const QStringList &newLines, int newBegin, int newEnd, int maxEdits,
                            QVector<QPair<int, int>> *pairs);
};

#endif
