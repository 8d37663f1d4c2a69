#ifndef VALUESEARCH_H
#define VALUESEARCH_H

#include <QString>
#include <QVector>

#include "engine/filematches.h"
#include "engine/searchrequest.h"
#include "engine/searchsession.h"

class QWidget;

// A search run again on a session of its own with its hits kept as values,
// for the commands that act on what the engine has just found (the replace,
// the export) rather than on the view's text. Modal over the window while
// it runs, with 中止, so the window can neither search again nor close
// under it. Main thread.
class ValueSearch
{
public:
    struct Outcome
    {
        QVector<FileMatches> found; // sorted by their file lines
        SearchProgress progress;
        QVector<QString> errors;
        QVector<QString> warnings;
        bool started = false;
        bool aborted = true;
    };

    // label: what the progress box says while the search runs.
    static Outcome run(SearchRequest request, QWidget *window, const QString &label);
};

#endif
