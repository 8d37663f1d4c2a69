#ifndef RESULTHISTORY_H
#define RESULTHISTORY_H

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <memory>

#include "engine/searchlog.h"

class PreviewController;
class QAction;
class QMainWindow;
class QMenu;
class ResultLogLoader;
class QTextDocument;
class QThread;
class SearchController;
class SearchForm;
class StatusNotice;
class ViewHost;
class WindowChrome;

// The logs of finished searches and the steps through them: after each
// search the standing log (shown again at the next start) and a history log
// named after the finish time are written; the back and forward buttons,
// the back menu and the log chooser load them back, inputs and results.
// A large log is written on a thread of its own and shown a portion at a
// time (ResultLogLoader), so the window stays responsive; a log longer than
// ResultLogLoader::partLines lines is shown a part at a time, the next part
// from the result view's context menu. Main thread only, but for the
// writer thread noted below.
class ResultHistory : public QObject
{
    Q_OBJECT
public:
    // What the history works with; all of it outlives the history.
    struct Parts
    {
        QMainWindow *window;
        SearchForm *form;
        ViewHost *views;
        WindowChrome *chrome;
        SearchController *search;
        PreviewController *preview;
        const StatusNotice *status;
        QString dataDir; // the logs' folder, with a trailing "/"
        QString logDir;  // without one
        QString version;
    };

    explicit ResultHistory(const Parts &parts);
    // Waits for the logs being written. A log whose text is still being
    // taken is dropped: finishCapture() first, while the views exist.
    ~ResultHistory() override;

    // Remembers the path text, mask, keyword 1 and the toggles as the window
    // shows them now: the forward reset gives them back.
    void takeStartSnapshot();

    // Writes both logs of the search that has just ended, then rebuilds the
    // history. The inputs are taken now, the result text a portion per turn
    // of the event loop; the files are written on a thread.
    void saveSearchLogs();
    // The result view is about to change: the text of a log being taken is
    // taken to its end first.
    void finishCapture();
    // Loads a log into the inputs and the result view, and names its search
    // in the title; false when it cannot be read. With keyword1Only (a start
    // that searches at once) only keyword 1 and the results are taken. The
    // first portion of the results is shown before this returns, the rest
    // follows from the event loop.
    bool loadLog(const QString &path, bool keyword1Only);
    // The standing log again, after the views were rebuilt.
    void reloadStandingLog();
    // Lists the history logs newest first into the history and the back
    // menu, deletes those beyond the newest logmax, and goes to position 0.
    void makeBackMenu();
    // The back menu's entry of the log at path; empty when it cannot be read.
    QString logMenuText(const QString &path) const;

    void arrowBack();
    void arrowForward();
    void openLogfile(QAction *action);
    void openFile();
    void historyBackMenuPopup();

    // Enables the back and forward buttons from the position.
    void updateButtons();
    // A search starts: the position goes back to the newest log and a log
    // still being shown stops.
    void searchStarted();
    // Stops showing the rest of a log (the window closes, the views go).
    void stopLoading();

    bool isLoading() const;
    bool isWriting() const { return capturing || writer != nullptr; }
    const QStringList &logHistory() const { return history; }
    int logHistoryPos() const { return position; }

signals:
    // A log was loaded, or the chooser was accepted: the result view's
    // search-word marks are due.
    void loaded();

private:
    bool refuseWhileSearching();
    void loadAt(int index);
    void forwardReset();
    QString nextHistoryLogPath() const;
    // A part of a long log is shown: the status bar says so and the result
    // view's context menu offers the rest.
    void logPaused();
    void addContinueEntry(QMenu *menu);
    // Takes the result text for a while (until the end when all is set);
    // starts the writer when the text is complete.
    void captureSome(bool all);
    void startWriter();
    void logsWritten();

    Parts parts;
    QStringList history;
    int position = 0;
    QString maskSuffix;

    // The forward reset's inputs.
    QString startPathText;
    QString startMask;
    QString startKeyword1;
    int startFlags = 0;

    std::unique_ptr<ResultLogLoader> loader; // the log being shown; null when none

    // The log being taken from the window: its inputs, the text so far and
    // the number of the next block of the result view to take (a number,
    // not a block: an edit between two turns may remove blocks).
    bool capturing = false;
    SearchLog capture;
    QDateTime captureFinished; // the search's finish time names its log
    QString statusAtSave;      // the status bar's message when the save began
    QPointer<QTextDocument> captureDocument;
    int captureNext = 0;
    QTimer captureTimer;

    QThread *writer = nullptr; // writes the two logs; null when idle
    int writes = 0;            // writers started, to tell their ends apart
    QString standingPath;
    QString historyPath;
    // Written by the writer thread before it ends, read after its finished().
    std::atomic<bool> standingWritten{false};
    std::atomic<bool> historyWritten{false};
};

#endif
