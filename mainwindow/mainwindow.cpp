#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QtDebug>

#include "dialogs/verupdialog.h"
#include "mainwindow/broadcastlink.h"
#include "mainwindow/formlayout.h"
#include "mainwindow/inputhistories.h"
#include "mainwindow/keyfilter.h"
#include "mainwindow/lineedit.h"
#include "mainwindow/messageboxprompter.h"
#include "mainwindow/nativeeventfilter.h"
#include "mainwindow/optionscontroller.h"
#include "mainwindow/previewcontroller.h"
#include "mainwindow/progressdisplay.h"
#include "mainwindow/replacecontroller.h"
#include "mainwindow/resultexporter.h"
#include "mainwindow/resultfinder.h"
#include "mainwindow/resulthistory.h"
#include "mainwindow/savedsearches.h"
#include "mainwindow/searchcontroller.h"
#include "mainwindow/searchform.h"
#include "mainwindow/searchpathadder.h"
#include "mainwindow/searchtoggles.h"
#include "mainwindow/startupsteps.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewhost.h"
#include "mainwindow/windowchrome.h"
#include "mainwindow/windowplacement.h"
#include "platform/appdirs.h"
#include "platform/ownfilenotices.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "views/editorlaunch.h"
#include "views/grepeditor.h"

#include "morfindversion.h"

MainWindow::MainWindow(const QStringList &startPaths, const QString &startMask, const QString &keyword,
                       QWidget *parent)
    : MainWindow(startPaths, startMask, keyword, nullptr, parent)
{
}

MainWindow::MainWindow(const QStringList &startPaths, const QString &startMask, const QString &keyword,
                       Prompter *givenPrompter, QWidget *parent)
    : MainWindow(startPaths, startMask, keyword, givenPrompter, false, parent)
{
}

MainWindow::MainWindow(const StartInputs &start, QWidget *parent)
    : MainWindow(start.handOff.pathlist, start.handOff.mask, start.handOff.findword, nullptr,
                 start.searchAtOnce, parent)
{
}

MainWindow::MainWindow(const QStringList &startPaths, const QString &startMask, const QString &keyword,
                       Prompter *givenPrompter, bool searchAtOnce, QWidget *parent)
    : QMainWindow(parent)
    , version(QStringLiteral(MORFIND_VERSION))
    , ownPrompter(givenPrompter ? nullptr : new MessageBoxPrompter(this))
    , prompter(givenPrompter ? givenPrompter : ownPrompter.get())
{
    // The sibling tools' broadcast message and the watch on their shared
    // history file both end in onBoradCastMessage.
    auto *filter = new NativeEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(filter);
    connect(filter, SIGNAL(BoradCastMessage(uint, uint)), this, SLOT(onBoradCastMessage(uint, uint)));
    StartupSteps::applyLoggingRule();
    startKeyword = StartupSteps::unquoteStartKeyword(keyword);

    appDir = AppDirs::configFolder();
    logDir = AppDirs::dataFolder() + "morfindlog";
    QDir().mkpath(logDir);
    auto *link = new BroadcastLink(appDir, this);
    connect(link, SIGNAL(BoradCastMessage(uint, uint)), this, SLOT(onBoradCastMessage(uint, uint)));

    ConfigStore &store = ConfigStore::instance();
    store.readSettings(appDir);

    ui = new Ui::MainWindow;
    ui->setupUi(this);
    buildForm(startPaths, startMask, searchAtOnce);
}

// The form and its parts, in the order the window is built.
void MainWindow::buildForm(const QStringList &startPaths, const QString &startMask, bool searchAtOnce)
{
    ConfigStore &store = ConfigStore::instance();
    status.reset(new StatusNotice(statusBar()));
    ui->btnKeyword2->setStyleSheet("QPushButton:checked{ background-color: #884444; }");

    toggles.reset(new SearchToggles(ui->btn_case, ui->btn_word, ui->btn_regexp));
    toggles->addFoldButtons(ui->btn_kana, ui->btn_width, ui->btn_romaji);
    connect(ui->btn_case, SIGNAL(clicked()), this, SLOT(onClick_btn_case()));
    connect(ui->btn_word, SIGNAL(clicked()), this, SLOT(onClick_btn_word()));
    connect(ui->btn_regexp, SIGNAL(clicked()), this, SLOT(onClick_btn_regexp()));
    form.reset(new SearchForm(ui, toggles.get()));
    setWindowTitle(tr("morfind64"));

    StartupSteps::applyUnicodeMap();

    buildInputs(startMask);

    resize(WindowPlacement::correctedSize(store.size));
    move(store.pos);
    if (store.geometry.size() > 1) {
        restoreGeometry(store.geometry);
        if (store.layouttoolbar.size() > 1)
            restoreState(store.layouttoolbar, 0);
    }

    views.reset(new ViewHost(this, ui->verticalLayout));
    chrome.reset(new WindowChrome(this));
    progress.reset(new ProgressDisplay(this, ui->progressLayout, ui->lblThreadCnt));
    previewer.reset(new PreviewController(views.get(), prompter, status.get(), statusBar()));
    search.reset(new SearchController({this, ui, form.get(), views.get(), progress.get(), histories.get(),
                                       previewer.get(), prompter, status.get(), appDir},
                                      startPaths, startMask));
    history.reset(new ResultHistory({this, form.get(), views.get(), chrome.get(), search.get(),
                                     previewer.get(), status.get(), AppDirs::dataFolder(), logDir, version}));
    keys.reset(new KeyFilter(this, ui, search.get(), views.get(), prompter, status.get()));
    options.reset(new OptionsController(this, search.get(), status.get(), appDir));
    finder.reset(new ResultFinder(status.get()));
    replacer.reset(new ReplaceController({this, search.get(), form.get(), views.get(), previewer.get(),
                                          prompter, status.get(), AppDirs::dataFolder(), store.replacemax}));
    exporter.reset(new ResultExporter({this, search.get(), form.get(), status.get()}));
    saved.reset(new SavedSearches(
        {this, form.get(), search.get(), status.get(), AppDirs::configFolder() + "savedsearch.ini"}));
    connectParts();
    previewer->installSaveKey(this);

    views->build();
    chrome->build();
    history->updateButtons();
    makeBackMenu();
    keys->watchInputs();
    keys->watchPopup(histories->keyword2Completer());
    // The last search's results come with its inputs, toggles and title; a
    // start that searches at once takes only its keyword 1.
    ui->groupBox->hide();
    ui->grpExclusive->hide();
    if (history->loadLog(AppDirs::dataFolder() + "morfind.log", searchAtOnce)) {
        markResultView();
        chrome->setReplaceEnabled(true);
        exporter->searchShown(false);
    }

    if (!startPaths.isEmpty())
        ui->pltePath->setFont(store.inputFont);
    form->showStart(startPaths, startMask, startKeyword);
    statusBar()->addPermanentWidget(new QLabel(this));
    statusBar()->addPermanentWidget(new QLabel(this));
    ui->le_keyword1->setFocus();

    formLayout.reset(new FormLayout(ui));
    history->takeStartSnapshot();
    WindowPlacement::fit(this);

    // A file of the program's own refused as unreadable says so here, the
    // ones refused before the window stood among them.
    connect(&OwnFileNotices::instance(), &OwnFileNotices::reported, this,
            [this](const QString &message) { status->refuse(message); });
    for (const QString &message : OwnFileNotices::instance().takeWaiting())
        status->refuse(message);
}

// The input fields' line edit, histories, check boxes and fonts.
void MainWindow::buildInputs(const QString &startMask)
{
    const ConfigStore &store = ConfigStore::instance();
    auto *edit = new LineEdit(ui->le_keyword1);
    edit->setStyleSheet("QLineEdit{background-color:" + store.backcolor.name() + ";}");
    edit->setFont(store.inputFont);
    ui->le_keyword1->setLineEdit(edit);
    connect(edit, &LineEdit::lineEditReturn, this, &MainWindow::on_pushButton_clicked);
    connect(edit, &LineEdit::CaseChange, this, &MainWindow::onClick_btn_case);
    connect(edit, &LineEdit::WordChange, this, &MainWindow::onClick_btn_word);
    connect(edit, &LineEdit::RegexpChange, this, &MainWindow::onClick_btn_regexp);

    histories.reset(new InputHistories(ui->le_keyword1, ui->le_keyword2, ui->le_mask, this));
    histories->fillAtStart(startMask);
    ui->le_keyword1->setFont(store.inputFont);
    ui->chk_subdir->setChecked(store.subdir);
    ui->chk_fname->setChecked(store.fname);
    ui->chk_warningmsg->setChecked(store.warningmsg);
    ui->le_mask->setFont(store.inputFont);
    ui->le_mask->lineEdit()->setFont(store.inputFont);
    ui->le_keyword2->lineEdit()->setFont(store.inputFont);
    ui->le_keyword3->setFont(store.inputFont);
    ui->le_keyword3->lineEdit()->setFont(store.inputFont);
}

void MainWindow::connectParts()
{
    connect(views.get(), &ViewHost::built, keys.get(), &KeyFilter::watchViews);
    connect(views.get(), &ViewHost::built, previewer.get(), &PreviewController::disable);
    connect(views.get(), &ViewHost::built, finder.get(), &ResultFinder::setView);
    connect(views.get(), &ViewHost::resultCursorMoved, this, &MainWindow::previewFile);
    connect(views.get(), &ViewHost::backRequested, this, &MainWindow::arrowBack);
    connect(views.get(), &ViewHost::forwardRequested, this, &MainWindow::arrowForward);
    connect(views.get(), &ViewHost::keyword1Picked, this, [this](const QString &word) {
        setKeyword1Text(word);
        refreshFindMarks();
    });
    connect(views.get(), &ViewHost::keyword2Picked, this, [this](const QString &word) {
        setKeyword2Text(word);
        refreshFindMarks();
    });
    connect(views.get(), &ViewHost::secondInstanceRequested, this, [this](const QString &word) {
        startSecondInstance(AppDirs::programFolder(), firstSearchPath(), word);
    });
    connect(previewer.get(), &PreviewController::previewed, this, &MainWindow::markPreview);
    connect(search.get(), &SearchController::marksWanted, this, &MainWindow::refreshFindMarks);
    connect(search.get(), &SearchController::aboutToStart, history.get(), &ResultHistory::finishCapture);
    connect(search.get(), &SearchController::started, history.get(), &ResultHistory::searchStarted);
    connect(search.get(), &SearchController::searchEnded, history.get(), &ResultHistory::saveSearchLogs);
    connect(history.get(), &ResultHistory::loaded, this, &MainWindow::markResultView);
    connect(views.get(), &ViewHost::built, history.get(), &ResultHistory::stopLoading);
    connect(search.get(), &SearchController::aboutToStart, this, [this] {
        replacer->searchShown(false);
        exporter->searchShown(false);
        chrome->setReplaceEnabled(false);
    });
    connect(search.get(), &SearchController::searchEnded, this, [this] {
        replacer->searchShown(true);
        exporter->searchShown(true);
        chrome->setReplaceEnabled(true);
    });
    connect(history.get(), &ResultHistory::loaded, this, [this] {
        replacer->searchShown(false);
        exporter->searchShown(false);
        chrome->setReplaceEnabled(true);
    });
    connect(replacer.get(), &ReplaceController::replaced, history.get(), &ResultHistory::saveSearchLogs);
    QTimer::singleShot(0, replacer.get(), &ReplaceController::reportInterrupted);

    WindowChrome *c = chrome.get();
    connect(c, &WindowChrome::exitRequested, this, &QWidget::close);
    connect(c, &WindowChrome::openLogRequested, this, &MainWindow::openFile);
    connect(c, &WindowChrome::lineCountRequested, this, &MainWindow::lineCountGrep);
    connect(c, &WindowChrome::replaceRequested, replacer.get(), &ReplaceController::requestReplace);
    connect(c, &WindowChrome::undoReplaceRequested, replacer.get(), &ReplaceController::requestUndo);
    connect(c, &WindowChrome::exportRequested, exporter.get(), &ResultExporter::requestExport);
    connect(c, &WindowChrome::saveSearchRequested, saved.get(), &SavedSearches::requestSave);
    connect(c, &WindowChrome::savedSearchesWanted, saved.get(), &SavedSearches::fillMenu);
    connect(c, &WindowChrome::helpRequested, this, &MainWindow::help);
    connect(c, &WindowChrome::regexpHelpRequested, this, &MainWindow::regexphelp);
    connect(c, &WindowChrome::versionRequested, this, &MainWindow::about);
    connect(c, &WindowChrome::backRequested, this, &MainWindow::arrowBack);
    connect(c, &WindowChrome::forwardRequested, this, &MainWindow::arrowForward);
    connect(c, &WindowChrome::optionsRequested, this, &MainWindow::optionDialogPopup);
    connect(c, &WindowChrome::findRequested, this, &MainWindow::findDialogPopup);
    connect(c, &WindowChrome::findNextRequested, this, &MainWindow::findnext);
    connect(c, &WindowChrome::findPrevRequested, this, &MainWindow::findprev);
    connect(c, &WindowChrome::backMenuAboutToShow, this, &MainWindow::makeBackMenu);
    connect(c, &WindowChrome::backMenuTriggered, this, &MainWindow::openLogfile);
}

MainWindow::~MainWindow()
{
    checkUnsavedPreview();
    history->stopLoading();
    // What the last search left is still logged.
    history->finishCapture();
    search->shutdown();

    ConfigStore &store = ConfigStore::instance();
    store.geometry = saveGeometry();
    store.layouttoolbar = saveState(0);
    store.layoutsplitter = views->splitter()->saveState();
    store.pos = pos();
    store.size = size();
    store.grepsize = views->results()->size();
    store.textsize = views->preview()->size();
    store.subdir = ui->chk_subdir->isChecked();
    store.fname = ui->chk_fname->isChecked();
    store.warningmsg = ui->chk_warningmsg->isChecked();
    store.writeSettings(appDir);

    keys.reset();
    views->tearDown();
    chrome.reset();
    delete ui;
    ui = nullptr;
}

void MainWindow::rebuildViews()
{
    history->finishCapture();
    views->rebuild();
    chrome->rebuild();
    history->updateButtons();
    history->reloadStandingLog();
}

// ---------------------------------------------------------------- picked words, marks

void MainWindow::setKeyword1Text(const QString &text)
{
    form->setKeyword1(text);
}

void MainWindow::setKeyword2Text(const QString &text)
{
    form->setKeyword2(text);
}

void MainWindow::refreshFindMarks()
{
    markResultView();
    markPreview();
}

// The first path of the last search, with its final "/", as the results
// in view were searched (at start: the start paths).
QString MainWindow::firstSearchPath() const
{
    return search->searchPaths().value(0);
}

void MainWindow::markResultView()
{
    markView(views->results());
}

void MainWindow::markPreview()
{
    markView(views->preview());
}

// The words as the form shows them: keyword 2 only while its condition is
// switched on. The search that ran keeps its own.
void MainWindow::markView(GrepEditor *view)
{
    const SearchForm::Marks marks = form->marks();
    views->markView(view, marks.keyword1, marks.keyword2, marks.flags);
}

// ---------------------------------------------------------------- forwards

bool MainWindow::savePreview()
{
    return previewer->save();
}
bool MainWindow::checkUnsavedPreview()
{
    return previewer->checkUnsaved();
}
void MainWindow::stopSearch()
{
    search->stop();
}
bool MainWindow::isSearching() const
{
    return search->isSearching();
}
bool MainWindow::isBusy() const
{
    return search->isBusy();
}
bool MainWindow::isHandlingLogs() const
{
    return history->isWriting() || history->isLoading();
}
GrepEditor *MainWindow::results() const
{
    return views->results();
}
GrepEditor *MainWindow::preview() const
{
    return views->preview();
}
const QStringList &MainWindow::currentSearchPaths() const
{
    return search->searchPaths();
}
const QString &MainWindow::previewedPath() const
{
    return previewer->state().path;
}

// The frame is known only once the window is shown: the fit of the
// constructor is made again with it.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (placedWithFrame)
        return;
    placedWithFrame = true;
    WindowPlacement::fit(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!checkUnsavedPreview()) {
        event->ignore();
        return;
    }
    // A window that closes stops writing the last lines of a search, and
    // showing a log.
    search->stopEndPass();
    history->stopLoading();
    event->accept();
}

void MainWindow::searchNow()
{
    on_pushButton_clicked();
}

void MainWindow::GrepDummy()
{
    on_pushButton_clicked();
}
void MainWindow::on_pushButton_clicked()
{
    search->requestSearch();
}
void MainWindow::lineCountGrep()
{
    search->requestLineCount();
}
void MainWindow::onTimerProgressReport()
{
    search->onTick();
}
void MainWindow::searchFinished(bool aborted)
{
    search->onSearchFinished(aborted);
}
void MainWindow::linecntFinished(bool aborted)
{
    search->onLineCountFinished(aborted);
}
void MainWindow::showLinecntResult(QString filename, int cnt)
{
    search->onLineCountAt(filename, cnt);
}
void MainWindow::previewFile()
{
    previewer->previewFile();
}
void MainWindow::onClick_btn_case()
{
    toggles->flipCase();
}
void MainWindow::onClick_btn_word()
{
    toggles->flipWord();
}
void MainWindow::onClick_btn_regexp()
{
    toggles->flipRegexp();
}
void MainWindow::SetCompleter(QComboBox *le_keyword, QCompleter *completer)
{
    histories->setCompleter(le_keyword, completer);
}

void MainWindow::onBoradCastMessage(uint thid, uint cmd)
{
    qDebug().noquote() << QString("BoradCastMessage %1 %2").arg(thid).arg(cmd);
    histories->reloadKeywordHistory();
}

// ---------------------------------------------------------------- small slots of the form

void MainWindow::on_btnKeyword1_clicked()
{
    const QString text = ui->le_keyword1->currentText();
    if (!text.contains('\\'))
        ui->le_keyword1->setEditText(text);
}

void MainWindow::on_btnKeyword2_clicked(bool checked)
{
    // Showing the boxes does not switch them on. Each has a check mark of its own, and
    // startSearch() uses the second keyword only if both this button and groupBox are checked.
    ui->groupBox->setVisible(checked);
    ui->grpExclusive->setVisible(checked);
}

void MainWindow::help()
{
    chrome->showHelp(AppDirs::programFolder() + "doc/morfind/index.html");
}

void MainWindow::regexphelp()
{
    chrome->showHelp(AppDirs::programFolder() + "doc/morfind/morfind_regexp.html");
}

void MainWindow::findnext()
{
    finder->find(false);
}
void MainWindow::findprev()
{
    finder->find(true);
}
void MainWindow::findDialogPopup()
{
    finder->askAndFind(this);
}

void MainWindow::about()
{
    // The dialog shows the icon at 64 x 64: the drawing of that size.
    verupdialog dialog("morfind", version, QPixmap(":icon/morfind@2x.png"), this);
    dialog.exec();
}

// The commands below open dialogs and logs that this window does not have yet;
// they say so in the status bar.

void MainWindow::openFile()
{
    history->openFile();
}

void MainWindow::optionDialogPopup()
{
    options->popup();
}

void MainWindow::on_btnPlus_clicked()
{
    SearchPathAdder(this, ui->pltePath, *status, appDir).addPath(search->searchPaths());
}

void MainWindow::makeBackMenu()
{
    history->makeBackMenu();
}
void MainWindow::openLogfile(QAction *action)
{
    history->openLogfile(action);
}
void MainWindow::historyBackMenuPopup()
{
    history->historyBackMenuPopup();
}
void MainWindow::arrowBack()
{
    history->arrowBack();
}
void MainWindow::arrowForward()
{
    history->arrowForward();
}
