#ifndef SEARCHFORM_H
#define SEARCHFORM_H

#include <QString>
#include <QStringList>

#include "engine/searchlog.h"
#include "engine/searchrequest.h"

class SearchToggles;

namespace Ui {
class MainWindow;
}

// The search form: the keyword, path and mask fields, the keyword-2 and
// keyword-3 conditions, the check boxes and the three toggles. The one
// place that reads the form into a search and writes a log's inputs back
// into it; the rest of the window asks it. Main thread only.
class SearchForm
{
public:
    // The form read as one search: the request the engine runs (without the
    // settings copy and the mode, which are the caller's) and the header its
    // log records, with the two conditions the summary names.
    struct Reading
    {
        SearchRequest request;
        SearchLog header;           // no version, extension or body
        bool keyword2Shown = false; // keyword 2's button and group box both on
        bool keyword3Shown = false; // the exclusion group box on
    };

    // The words the views mark: keyword 1 and, while its condition is on,
    // keyword 2, with the toggles they are read with.
    struct Marks
    {
        QString keyword1;
        QString keyword2;
        int flags = 0;
    };

    SearchForm(Ui::MainWindow *ui, SearchToggles *toggles);

    QString keyword1() const;
    QString pathText() const;
    QString mask() const;
    bool warningsShown() const;

    Reading read() const;
    Marks marks() const;
    int toggleFlags() const;

    // Shows a log's inputs: keyword 1 always; the rest unless only keyword 1
    // is wanted; the path field unless keepPaths. The keyword-2 button goes
    // on for a log with keyword 2 or the exclusion on, and the condition
    // boxes are shown with it.
    void show(const SearchLog &log, bool keyword1Only, bool keepPaths);
    // The start's inputs over the log's: the path field holds the start
    // paths (up to a file list), a mask other than "*.*" and a keyword
    // replace the log's.
    void showStart(const QStringList &paths, const QString &mask, const QString &keyword1);
    void setKeyword1(const QString &text);
    void setKeyword2(const QString &text);
    void setPathText(const QString &text);
    void setMask(const QString &text);
    void setToggleFlags(int flags);
    void setNamesOnly(bool on);
    // The keyword-2 button off, before a log is read.
    void clearKeyword2Button();

private:
    // The search paths as the path field lists them (duplicates dropped, a
    // folder with its final "/", nothing after a file list).
    QStringList paths() const;
    // Keyword 2 and 3 as a search takes them: empty while the condition is off.
    QString keyword2() const;
    QString keyword3() const;
    bool keyword2Shown() const;
    bool keyword3Shown() const;

    Ui::MainWindow *ui;
    SearchToggles *toggles;
};

#endif
