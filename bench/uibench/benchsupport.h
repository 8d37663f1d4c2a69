#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

#include <QString>
#include <QVector>
#include <functional>

// What the window benchmark's measurements share: the fixtures they search
// or show, the process's memory and the longest stall of the event loop.
// Main thread.
namespace BenchSupport {

// files × linesPerFile hit lines of "foo", each file in a folder of 100 files.
void makeTree(const QString &root, int files, int linesPerFile);
// count hit lines in the result format, a file line before every 100.
QVector<QString> resultLines(int count);
// A source file of about 1 MB (below the default size limit of 1 MiB):
// code, comments and literals, the word "foo" on every 10th line.
void makeSourceFile(const QString &path);

// Resident memory of this process in KiB, and its peak since the last
// resetPeak(), from /proc (0 elsewhere).
qint64 residentKiB();
qint64 peakResidentKiB();
void resetPeak();

struct Stall
{
    qint64 total = 0;  // from the start until done() holds
    qint64 maxGap = 0; // longest interval between two 1 ms timer calls
};

// Runs start, then the event loop until done(), with a 1 ms timer counting
// the longest time the loop was blocked (start's own run included).
Stall measureStall(const std::function<void()> &start, const std::function<bool()> &done);
// The event loop run for ms, as measureStall counts it: what start left
// for the loop (a relayout, a repaint) is in the figure.
Stall measureStallFor(const std::function<void()> &start, int ms);

} // namespace BenchSupport

#endif
