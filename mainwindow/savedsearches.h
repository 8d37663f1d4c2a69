#ifndef SAVEDSEARCHES_H
#define SAVEDSEARCHES_H

#include <QObject>
#include <QString>
#include <QVector>

#include "engine/searchlog.h"

class QMainWindow;
class QMenu;
class SearchController;
class SearchForm;
class StatusNotice;

// Named searches: 検索条件を保存 keeps every input and toggle of the form
// under a name the user gives, 保存した検索条件 lists them and runs the one
// chosen again, after its paths are checked. They live in savedsearch.ini
// in the settings folder, read and written through IniCopy (the program's
// own-file readers), one array entry per search, newest last. Main thread
// only.
class SavedSearches : public QObject
{
    Q_OBJECT
public:
    // One saved search: the form's inputs as a log header records them, and
    // the names-only check box, which a log does not.
    struct Entry
    {
        QString name;
        SearchLog inputs; // no version, extension or body
        bool namesOnly = false;
    };

    struct Parts
    {
        QMainWindow *window;
        SearchForm *form;
        SearchController *search;
        const StatusNotice *status;
        QString file; // savedsearch.ini with its folder
    };
    explicit SavedSearches(const Parts &parts);

    static QVector<Entry> read(const QString &file);
    static bool write(const QString &file, const QVector<Entry> &entries);

    // Asks for a name and saves the form under it; a saved search of the
    // same name is replaced.
    void requestSave();
    // Fills menu with one entry per saved search, each running it.
    void fillMenu(QMenu *menu);
    // Shows the saved search in the form and starts it; a search path that
    // is gone stops it with a status message and a beep.
    void run(const QString &name);

private:
    // The first search path of the entry that does not exist, or nothing.
    static QString missingPath(const Entry &entry);

    Parts parts;
};

#endif
