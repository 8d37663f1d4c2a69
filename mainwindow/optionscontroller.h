#ifndef OPTIONSCONTROLLER_H
#define OPTIONSCONTROLLER_H

#include <QObject>
#include <QString>
#include <QTimer>

class MainWindow;
class SearchController;
class StatusNotice;

// The window's side of the options dialog. After an accepted dialog it
// writes the settings file and replaces the views, actions, menus and corner
// buttons with ones built from the new settings, so that fonts, tab width
// and view colours apply at once; the result view shows the last search
// again, marked. A search that runs meanwhile keeps the settings copied at
// its start and goes on writing into the old result view: the rebuild waits
// for its end, so that no line of it is lost. The new result view is left
// where the old one stood once the log is in it. Main thread only.
class OptionsController : public QObject
{
    Q_OBJECT
public:
    // All three outlive the controller.
    OptionsController(MainWindow *window, SearchController *search, const StatusNotice *status,
                      const QString &appDir);

    // The options button.
    void popup();

private slots:
    // Rebuilds unless a search is running; called again when it ends.
    void applyWhenIdle();

private:
    // Waits for the log to be loaded into the new result view, then puts
    // its scroll position and cursor back.
    void restoreWhereShown();

    MainWindow *window;
    SearchController *search;
    const StatusNotice *status;
    QString appDir;
    bool pending = false;
    // The old result view's scroll position and cursor.
    int shownAt = 0;
    int cursorAt = 0;
    QTimer restoreTimer;
};

#endif
