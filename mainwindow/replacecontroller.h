#ifndef REPLACECONTROLLER_H
#define REPLACECONTROLLER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include "engine/filematches.h"
#include "engine/searchrequest.h"

class PreviewController;
class Prompter;
class QMainWindow;
class SearchController;
class SearchForm;
class StatusNotice;
class ViewHost;

// The window's replace in files: 置換 runs the search of what the result
// view shows again (the window's own last search, or the inputs of a log
// loaded since), offers its hits in the replace dialog, writes the checked
// ones through Replacer with a journal, shows what was done at the end of
// the result view and asks for the search logs; 置換を元に戻す undoes the
// last replace. At the start, a replace a crash interrupted is offered for
// undoing. Main thread only.
class ReplaceController : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QMainWindow *window;
        SearchController *search;
        const SearchForm *form;
        ViewHost *views;
        PreviewController *preview;
        Prompter *prompter;
        const StatusNotice *status;
        QString dataDir; // the program's data folder: the journals go below it
        int keep;        // journals kept (replacemax)
    };
    explicit ReplaceController(const Parts &parts);
    ~ReplaceController() override;

    void requestReplace();
    void requestUndo();
    // Asks about each interrupted replace: undo it, or keep what it wrote.
    void reportInterrupted();

    // The result view shows the window's own finished search: set when a
    // search ends, cleared when another text takes its place.
    void searchShown(bool shown) { ownSearch = shown; }

signals:
    // A replace was written and its summary shown: the logs are due.
    void replaced();

private:
    void showLines(const QStringList &lines);
    void reloadPreview();

    Parts parts;
    bool ownSearch = false;
    bool running = false;
    QString lastJournal;
};

#endif
