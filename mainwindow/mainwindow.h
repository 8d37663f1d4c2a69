#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ui {
class MainWindow;
}

class FormLayout;
class GrepEditor;
class InputHistories;
class KeyFilter;
class OptionsController;
class PreviewController;
class ProgressDisplay;
class Prompter;
struct StartInputs;
class QAction;
class QComboBox;
class QCompleter;
class ReplaceController;
class ResultExporter;
class SavedSearches;
class ResultHistory;
class ResultFinder;
class SearchController;
class SearchForm;
class SearchToggles;
class StatusNotice;
class ViewHost;
class WindowChrome;

// The only top-level window. It builds the form and wires it to the parts
// that do the work, each owning what it builds: the views (ViewHost), the
// menus and corner buttons (WindowChrome), the search run (SearchController)
// with its progress display, the preview (PreviewController), the input
// histories, the three toggles and the key handling. The slots below are the
// window's named entry points; each hands its work to one of those parts.
// Main thread only.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Questions go through a MessageBoxPrompter of the window's own.
    MainWindow(const QStringList &startPaths, const QString &startMask, const QString &startKeyword,
               QWidget *parent = nullptr);
    // Questions, those of the destructor included, go through prompter,
    // which must outlive the window.
    MainWindow(const QStringList &startPaths, const QString &startMask, const QString &startKeyword,
               Prompter *prompter, QWidget *parent = nullptr);
    // The program's start: a start that searches at once (searchNow() to
    // follow) takes only keyword 1 from the last search's log, not its
    // toggles and conditions.
    explicit MainWindow(const StartInputs &start, QWidget *parent = nullptr);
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
    // Replaces the views, actions, menus and corner buttons after the
    // settings they are built from changed.
    void rebuildViews();

    bool isSearching() const;
    // Starts the search of the form as the search button does (the start
    // arguments of a second instance).
    void searchNow();
    // From a search start until its end has been written.
    bool isBusy() const;
    // A log is being written or shown a portion at a time.
    bool isHandlingLogs() const;
    GrepEditor *results() const;
    GrepEditor *preview() const;
    const QStringList &currentSearchPaths() const;
    const QString &previewedPath() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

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
    MainWindow(const QStringList &startPaths, const QString &startMask, const QString &startKeyword,
               Prompter *prompter, bool searchAtOnce, QWidget *parent);
    void buildForm(const QStringList &startPaths, const QString &startMask, bool searchAtOnce);
    void buildInputs(const QString &startMask);
    void connectParts();
    void markView(GrepEditor *view);

    Ui::MainWindow *ui = nullptr;

    QString appDir;
    QString logDir;
    QString version; // the build's one version number
    QString startKeyword;
    bool placedWithFrame = false; // fitted again once the frame is known

    // Declared in the order they are built; destroyed in reverse.
    std::unique_ptr<Prompter> ownPrompter;
    Prompter *prompter;
    std::unique_ptr<StatusNotice> status;
    std::unique_ptr<SearchToggles> toggles;
    std::unique_ptr<SearchForm> form;
    std::unique_ptr<InputHistories> histories;
    std::unique_ptr<ViewHost> views;
    std::unique_ptr<WindowChrome> chrome;
    std::unique_ptr<ProgressDisplay> progress;
    std::unique_ptr<PreviewController> previewer;
    std::unique_ptr<SearchController> search;
    std::unique_ptr<ResultHistory> history;
    std::unique_ptr<KeyFilter> keys;
    std::unique_ptr<ResultFinder> finder;
    std::unique_ptr<FormLayout> formLayout;
    std::unique_ptr<OptionsController> options;
    std::unique_ptr<ReplaceController> replacer;
    std::unique_ptr<ResultExporter> exporter;
    std::unique_ptr<SavedSearches> saved;
};

#endif
