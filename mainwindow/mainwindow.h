#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include "engine/linecountgroups.h"

namespace Ui {
class MainWindow;
}

class GrepEditor;
class QAction;
class QComboBox;
class QCompleter;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QThread;
class QTimer;
class QToolButton;
class SignalSpool;

// The only top-level window: the input form, the result view and the preview
// in a splitter, menus and corner buttons, and the control of a running
// search. Every member runs on the main thread; a search's spool lives on
// spoolThread and is read only through its locked accessors.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(const QStringList &startPaths, const QString &startMask, const QString &startKeyword,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // What the views ask for: a picked word, the marks again, the first
    // search path of a second instance.
    void setKeyword1Text(const QString &text);
    void setKeyword2Text(const QString &text);
    void refreshFindMarks();
    QString firstSearchPath() const;

    // The search-word marks of one view from the keyword fields.
    void markResultView();
    void markPreview();

    // Writes the preview back to its file; false when nothing was written.
    bool savePreview();
    // The question about an edited preview: true means go on.
    bool checkUnsavedPreview();

    // Stops a running search; its end arrives later through the end slot.
    void stopSearch();

    bool isSearching() const { return searching; }
    bool hasSpool() const { return spool != nullptr; }
    GrepEditor *results() const { return resultView; }
    GrepEditor *preview() const { return previewView; }
    const QStringList &currentSearchPaths() const { return searchPaths; }
    const QString &previewedPath() const { return previewPath; }
    int previewedCodeSet() const { return previewCodeSet; }

protected:
    // Every question and message box of the window goes through here, so
    // that a test can answer it without a modal loop. The box is titled
    // "morfind".
    virtual QMessageBox::StandardButton askUser(QMessageBox::Icon icon, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void GrepDummy();
    void SetCompleter(QComboBox *le_keyword, QCompleter *completer);
    void onBoradCastMessage(uint thid, uint cmd);
    void onClick_btn_case();
    void onClick_btn_word();
    void onClick_btn_regexp();
    void showLinecntResult(QString filename, int cnt);
    void onTimerProgressReport();
    void findnext();
    void findprev();
    void findDialogPopup();
    void linecntFinished(bool aborted);
    void searchFinished(bool aborted);
    void openFile();
    void optionDialogPopup();
    void on_pushButton_clicked();
    void previewFile();
    void about();
    void help();
    void regexphelp();
    void lineCountGrep();
    void on_btnKeyword1_clicked();
    void makeBackMenu();
    void openLogfile(QAction *action);
    void historyBackMenuPopup();
    void arrowBack();
    void arrowForward();
    void on_btnKeyword2_clicked(bool checked);
    void on_btnPlus_clicked();

private:
    void buildViews();
    void tearDownViews();
    void buildActionsAndMenus();
    void buildCornerButtons();
    void updateHistoryButtons();
    void refreshToggleIcons();
    void fillMaskCombo();
    void fillKeyword2Combo();
    void markView(GrepEditor *view);

    void startSearch();
    void showThreadCounts();
    void showSkipped();
    void showReadErrors();
    void finishSpool();
    void stopSpoolAtExit();
    void refuse(const QString &message);
    bool takePathAndMask();
    void appendResultLines(const QVector<QString> &lines, int from, int to);
    void appendResultLines(const QStringList &lines);
    void appendResultLine(const QString &line);

    Ui::MainWindow *ui = nullptr;

    QString appDir;
    QString logDir;
    QString version;
    QStringList searchPaths;
    QString currentMask;
    QString startKeyword;

    QSplitter *viewSplitter = nullptr;
    GrepEditor *resultView = nullptr;
    GrepEditor *previewView = nullptr;

    QAction *exitAction = nullptr;
    QAction *openLogAction = nullptr;
    QAction *lineCountAction = nullptr;
    QAction *helpAction = nullptr;
    QAction *regexpHelpAction = nullptr;
    QAction *versionAction = nullptr;
    QAction *aboutQtAction = nullptr;
    QMenu *fileMenu = nullptr;
    QMenu *toolMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QMenu *backMenu = nullptr;
    QToolButton *arrowBackBtn = nullptr;
    QToolButton *arrowForwardBtn = nullptr;
    QCompleter *keyword1Completer = nullptr;
    QCompleter *keyword2Completer = nullptr;

    // The toggle states of the store when the window was built.
    bool startCaseInsensitive = true;
    bool startWordFlag = false;
    bool startRegexp = true;

    // Search run control.
    QString searchKeyword1;
    QString searchKeyword2;
    QString searchKeyword3;
    QString pathText;
    bool searching = false;
    bool linecountMode = false;
    bool abortRequested = false;
    SignalSpool *spool = nullptr;
    QThread *spoolThread = nullptr;
    QTimer *progressTimer = nullptr;
    QElapsedTimer searchClock;
    QDateTime finishTime;
    QVector<QString> drained;
    int spoolCount = 0;
    int spoolPeak = -1;
    int scannedCount = 0;
    int hitFileCount = 0;
    int hitLineCount = 0;
    // Taken by the two line-count slots, which run on the main thread.
    QMutex countMutex;
    LineCountGroups lineCounts; // guarded by countMutex
    QProgressBar *dirBar = nullptr;
    QProgressBar *fileBar = nullptr;
    QProgressBar *spoolBar = nullptr;

    // Result history (grows with the search logs).
    QStringList logHistory;
    int logHistoryPos = 0;

    // Preview.
    bool previewEnabled = false;
    int previewBlock = -1;
    int previewLine = 1;
    int previewColumn = 1;
    QString previewPath;
    int previewCodeSet = -1;
    int previewLineBreak = 2;
    bool previewBom = false;
    quint32 previewAttributes = 0;
    bool previewLossy = true;
};

#endif
