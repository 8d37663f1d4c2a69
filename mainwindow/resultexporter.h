#ifndef RESULTEXPORTER_H
#define RESULTEXPORTER_H

#include <QObject>
#include <QString>
#include <QVector>

#include "engine/filematches.h"
#include "engine/matchexport.h"
#include "engine/searchrequest.h"
#include "mainwindow/valuesearch.h"

class QMainWindow;
class SearchController;
class SearchForm;
class StatusNotice;

// 結果を書き出す: the result the view shows, written to a file the user
// names as TSV or JSON Lines records (MatchExport). The records come from
// match values, never from the view's text (which cuts long lines): the
// search of what the view shows (the window's own last search, or the
// inputs of a log loaded since) is run again on a session of its own and
// its files are written in path order. The file is written whole or not
// at all. Main thread only.
class ResultExporter : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QMainWindow *window;
        const SearchController *search;
        const SearchForm *form;
        const StatusNotice *status;
    };
    explicit ResultExporter(const Parts &parts);

    void requestExport();

    // The result view shows the window's own finished search: set when a
    // search ends, cleared when another text takes its place.
    void searchShown(bool shown) { ownSearch = shown; }

    // The format a file name asks for: JSON Lines for ".jsonl" or ".json",
    // TSV otherwise.
    static MatchExport::Format formatOf(const QString &fileName);

private:
    QString askFileName();
    static MatchExport::Totals totalsOf(const ValueSearch::Outcome &again);
    bool write(const QString &fileName, const QVector<FileMatches> &found, const MatchExport::Totals &totals,
               QString *error);

    Parts parts;
    bool ownSearch = false;
    bool running = false;
    QString lastFolder; // where the last export went: the next one starts there
};

#endif
