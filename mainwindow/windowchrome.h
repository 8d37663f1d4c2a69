#ifndef WINDOWCHROME_H
#define WINDOWCHROME_H

#include <QList>
#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QString;
class QToolButton;

// The window's actions, its three menus and the tool buttons in the menu
// bar's corner. It owns what it builds: a rebuild (after the settings
// changed) replaces the whole set and leaves exactly one. The back button's
// drop-down menu is made once and kept across rebuilds. What the user picks
// comes out as the signals below. Main thread only.
class WindowChrome : public QObject
{
    Q_OBJECT
public:
    explicit WindowChrome(QMainWindow *window);
    ~WindowChrome() override;

    // Builds the actions, menus and corner buttons, deleting an earlier set.
    void build();
    void rebuild() { build(); }

    void setHistoryButtons(bool backEnabled, bool forwardEnabled);
    // 置換 and its corner button; kept across rebuilds.
    void setReplaceEnabled(bool enabled);
    // Opens a help page with the desktop's viewer, or in the program's own
    // help window when the desktop has none.
    void showHelp(const QString &path);
    QMenu *backMenu() const { return historyMenu; }

signals:
    void exitRequested();
    void openLogRequested();
    void lineCountRequested();
    void replaceRequested();
    void undoReplaceRequested();
    void exportRequested();
    void saveSearchRequested();
    // The saved-search menu is about to open: its entries are the slot's to fill.
    void savedSearchesWanted(QMenu *menu);
    void helpRequested();
    void regexpHelpRequested();
    void versionRequested();
    void backRequested();
    void forwardRequested();
    void optionsRequested();
    void findRequested();
    void findNextRequested();
    void findPrevRequested();
    void backMenuAboutToShow();
    void backMenuTriggered(QAction *action);

private:
    void tearDown();
    void buildActionsAndMenus();
    void buildCornerButtons();

    QMainWindow *window;
    QMenu *historyMenu;
    QList<QAction *> actions;
    QList<QMenu *> menus;
    QToolButton *arrowBackBtn = nullptr;
    QToolButton *arrowForwardBtn = nullptr;
    QAction *replaceAction = nullptr;
    QToolButton *replaceButton = nullptr;
    bool replaceEnabled = false;
};

#endif
