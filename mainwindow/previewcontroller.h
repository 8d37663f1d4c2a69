#ifndef PREVIEWCONTROLLER_H
#define PREVIEWCONTROLLER_H

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "textfile/savejournal.h"
#include "textfile/textfile.h"

class EncodingStatus;
class QFileSystemWatcher;
class QMenu;
class QTimer;
class QStatusBar;
class Prompter;
class QWidget;
class StatusNotice;
class ViewHost;

// What the preview knows about the file it shows.
struct PreviewState
{
    bool enabled = false; // previewFile() does nothing while false
    int block = -1;       // result-view line last previewed, from 1; -1 = none
    int line = 1;         // hit line and column of that line, 1 when it holds none
    int column = 1;
    QString path;       // file in the preview; empty = none (or: reload it)
    TextFileState file; // how it was loaded: what a save writes back
};

// The preview of the hit under the result view's cursor, the question about
// unsaved edits and the save of an edited preview, which first asks when the
// file changed on disk since it was loaded; a watch on the previewed file,
// which reloads an unedited preview when another program changes it; the
// report of saves a crash interrupted; the previewed file's encoding (and
// whether the preview is edited) in a permanent field of the status bar, and
// the encoding the user chooses for a file in the preview's context menu.
// Main thread only.
class PreviewController : public QObject
{
    Q_OBJECT
public:
    // bar receives the encoding field. The markers of saves go in the
    // program's data folder (AppDirs); the saves that a crash interrupted are reported
    // once the event loop runs.
    PreviewController(ViewHost *views, Prompter *prompter, const StatusNotice *status, QStatusBar *bar);
    ~PreviewController() override;

    // Follows the result view's cursor: loads the hit's file when it is
    // another one and puts the preview's cursor on the hit line.
    void previewFile();
    // The question about an edited preview: true means go on.
    bool checkUnsaved();
    // Writes the preview back to its file; false when nothing was written.
    // A refusal says in the status bar which file was not saved. When the
    // file changed on disk since it was loaded, asks first: overwrite it,
    // reload it (after a second question, losing the edit) or cancel.
    bool save();
    // Reports the saves a crash interrupted (of path only, unless it is
    // empty) and offers to put back the ".bak" of one that was changing the
    // file.
    void reportInterruptedSaves(const QString &path = QString());
    // Reads the previewed file again in encoding, which from now on holds
    // for that file until the window closes: further previews of it and a
    // save use it. An edited preview is asked about first; Cancel keeps it.
    void reopenAs(const TextEncoding &encoding);
    // Ctrl+S anywhere in window: saves an edited preview, and says so when
    // there is no file or no change to save.
    void installSaveKey(QWidget *window);
    void saveByKey();

    // A search or a loaded log: the next cursor move previews again.
    void restart();
    // A new search: the previous search's file leaves the preview, which
    // stays empty until the next preview step. An edited preview stays as
    // it is, so its edit can still be saved; the next preview step reloads
    // the file even when the path is the same.
    void clearForNewSearch();
    // A loaded log: the next preview step reloads its file even when the
    // path is the same; what the preview shows stays until then.
    void forgetPath() { current.path.clear(); }
    // The views were rebuilt: nothing is previewed until the next restart().
    void disable();

    const PreviewState &state() const { return current; }

signals:
    // A preview step ended: the preview's search-word marks are due.
    void previewed();

private:
    // The preview's context menu: the encodings to open the file again in.
    void addEncodingMenu(QMenu *menu);
    // The file read in the encoding chosen for it, else in the detected one.
    TextFileState loadFile(const QString &path) const;
    void moveCursorToLine(int line);
    // Puts the file into the preview and watches it; the cursor goes to line.
    void showFile(const TextFileState &file, int line);
    // The question before a save over a file changed on disk: true to
    // overwrite it. A reload chosen here reloads the preview.
    bool overwriteChangedFile();
    void reload(const QString &message);
    // The watch's report, a short while after the last change.
    void onWatchedChange();
    void watch(const QString &path);

    ViewHost *views;
    Prompter *prompter;
    const StatusNotice *status;
    std::unique_ptr<EncodingStatus> encodingField;
    PreviewState current;
    QString location; // the status text naming the previewed file and line
    QFileSystemWatcher *watcher;
    QTimer *changeDelay; // coalesces a writer's bursts of changes
    SaveJournal journal;
    // The encodings the user chose, by the file's absolute clean path.
    QHash<QString, TextEncoding> chosenEncodings;
};

#endif
