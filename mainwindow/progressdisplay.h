#ifndef PROGRESSDISPLAY_H
#define PROGRESSDISPLAY_H

#include <QHash>
#include <QString>

class QLabel;
class QLayout;
class QProgressBar;
class QWidget;
struct SearchProgress;

// What the window shows of a running search: the folder, file and spool
// counters as three progress bars, the per-thread file counts and the file
// being scanned in the status bar. Main thread only.
class ProgressDisplay
{
public:
    // Creates the three bars (hidden) as children of window and adds them to
    // layout; threadLabel receives the thread counts.
    ProgressDisplay(QWidget *window, QLayout *layout, QLabel *threadLabel);

    // A search starts: the bars show, the spool peak starts again.
    void begin();
    // One progress tick: the queue lengths and the spool against its peak.
    void update(const SearchProgress &progress);
    // The end-of-search pass: the spool bar counts the lines written so far.
    void beginEndPass();
    void showEndPass(int written);
    // One line with the number of threads and the files they scanned; the
    // count of each thread in the line's tooltip.
    void showThreadCounts(const QHash<int, int> &threadCounts);
    // The search is over: the bars hide.
    void end();

private:
    QProgressBar *dirBar = nullptr;
    QProgressBar *fileBar = nullptr;
    QProgressBar *spoolBar = nullptr;
    QLabel *threadLabel;
    int spoolPeak = -1;
};

#endif
