#ifndef KEYFILTER_H
#define KEYFILTER_H

#include <QObject>

class GrepEditor;
class QCompleter;
class QMainWindow;
class QWidget;
class Prompter;
class SearchController;
class StatusNotice;
class ViewHost;

namespace Ui {
class MainWindow;
}

// The window's keys in its input fields and views: Return starts a search,
// Tab moves between the three main fields, Escape stops a search (or asks to
// close the window from keyword 1), Ctrl+K jumps between the fields and the
// results. Other keys and events pass on unchanged. Main thread only.
class KeyFilter : public QObject
{
    Q_OBJECT
public:
    KeyFilter(QMainWindow *window, Ui::MainWindow *ui, SearchController *search, ViewHost *views,
              Prompter *prompter, const StatusNotice *status);

    // Watches the five input fields.
    void watchInputs();
    // Watches the two views (again after each rebuild); an editor that does
    // not start from either is reported in the status bar.
    void watchViews(GrepEditor *results, GrepEditor *preview);
    // Return or Enter taken by a completion pop-up never reaches the field's
    // filter: the completer hands it straight to the line edit. For a field
    // whose line edit does not start the search itself, the pop-up is
    // watched and the search starts once the completer has filled the field.
    void watchPopup(QCompleter *completer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isInputField(QObject *watched) const;
    // Return, Enter or a double click that would open a hit in the editor
    // when none is configured: said in the status bar instead of silence.
    void reportMissingEditor(GrepEditor *view) const;
    void reportEditorFailure(const QString &message) const;

    QMainWindow *window;
    Ui::MainWindow *ui;
    SearchController *search;
    ViewHost *views;
    Prompter *prompter;
    const StatusNotice *status;
    QWidget *popup = nullptr;
};

#endif
