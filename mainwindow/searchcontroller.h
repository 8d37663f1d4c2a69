#ifndef SEARCHCONTROLLER_H
#define SEARCHCONTROLLER_H

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include "engine/linecountgroups.h"
#include "engine/searchrequest.h"
#include "mainwindow/searchform.h"

class InputHistories;
class PreviewController;
class ProgressDisplay;
class Prompter;
class QMainWindow;
class SearchSession;
class StatusNotice;
class ViewHost;

namespace Ui {
class MainWindow;
}

// The window's side of a search and a line count: checks the inputs the
// form reads, keeps the search it runs, runs it on a SearchSession, polls it every
// 150 ms into the result view and the progress display, stops it, and at the
// end writes the rest of the lines and the closing block. Main thread only;
// the session's signals arrive here queued.
class SearchController : public QObject
{
    Q_OBJECT
public:
    // What the controller works with; all of it outlives the controller.
    struct Parts
    {
        QMainWindow *window;
        Ui::MainWindow *ui; // the search button
        const SearchForm *form;
        ViewHost *views;
        ProgressDisplay *progress;
        InputHistories *histories;
        PreviewController *preview;
        Prompter *prompter;
        const StatusNotice *status;
        QString appDir;
    };

    SearchController(const Parts &parts, const QStringList &startPaths, const QString &startMask);
    ~SearchController() override;

    // The search button: stops a running search, else checks the inputs
    // and starts one.
    void requestSearch();
    // The line-count action.
    void requestLineCount();
    // The stop button and Escape: stops the running search and its display
    // at once. The lines not shown by then are not shown; the summary says
    // how many were found and how many are in view.
    void stop();
    // The window closes: the writing of the last lines stops there.
    void stopEndPass();
    // The window goes away: a running search is aborted and awaited within
    // the session's bound; the writing of the last lines stops.
    void shutdown();

    // A search or line count is running (until its end has been written).
    bool isSearching() const { return searching; }
    // From a start until the end has been written: a request is ignored.
    bool isBusy() const { return busy; }

    // The search last started as it ran, whatever the form shows since: its
    // request and the header its log records. Before the first search, the
    // start paths and mask.
    const SearchForm::Reading &lastRun() const { return ran; }
    const QStringList &searchPaths() const { return ran.request.paths; }
    const QDateTime &finishTime() const { return finished; }
    // The window's title while a search's results are shown.
    static QString titleFor(const QString &keyword1);

    // The session's reports, forwarded by the window's slots of the same
    // meaning.
    void onTick();
    void onSearchFinished(bool aborted);
    void onLineCountAt(const QString &filename, int count);
    void onLineCountFinished(bool aborted);

signals:
    // A search or line count is about to clear the result view.
    void aboutToStart();
    // A search or line count starts (the result history goes back to its
    // newest entry).
    void started();
    // A search starts: both views' search-word marks are due.
    void marksWanted();
    // A search or line count has ended and its last lines are written.
    void ended();
    // A search (not a line count) has written its end: its logs are due.
    void searchEnded();

private:
    bool checkPathAndMask(const SearchRequest &request);
    bool checkSearchPaths(const QStringList &list);
    bool checkPattern(const QString &keyword, const QString &which);
    bool checkRomaji(const SearchRequest &request);
    void start(const SearchForm::Reading &reading);
    // Appends lines to the result view without triggering the preview.
    void appendLines(const QVector<QString> &lines, int from, int to);
    void appendLines(const QStringList &lines);
    // Counts the hit and file lines [from, to) of lines as shown.
    void countShown(const QVector<QString> &lines, int from, int to);
    // A mask that selected no file and looks like a list is hinted at.
    void hintAtMask(int filesSelected);
    // The end of a search: the view shows its start, the first hit, instead
    // of the end of the blocks below the summary.
    void showFirstHit();
    // Writes the lines the session still holds in portions of a few ms
    // each, letting the event loop run between them; false when stop() cut
    // it short.
    bool writeRemainingLines();
    // The common end of both modes: the closing lines, then the window back
    // to idle.
    void finish(const QStringList &closingLines);

    Parts parts;
    SearchSession *session;
    QTimer progressTimer;
    QElapsedTimer searchClock;
    QDateTime finished;

    SearchForm::Reading ran;
    // What romaji keyword 1 of the search is searched as, for the status
    // bar at its end (migemo's expression cut to romajiShownLength); empty
    // without romaji.
    static constexpr int romajiShownLength = 80;
    QString romajiNote;
    bool searching = false;
    bool busy = false;
    bool lineCountMode = false;
    bool endPassRunning = false;
    // Set by stop() (and by the window's close during the end-of-search
    // pass): no more lines go into the view.
    bool displayStopped = false;
    int shownHitLines = 0;
    int shownFiles = 0;
    QVector<QString> drained;
    // Filled by the line-count handlers; like every member, main thread only.
    LineCountGroups lineCounts;
};

#endif
