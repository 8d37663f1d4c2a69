#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMutexLocker>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtDebug>

#include "engine/searchreport.h"
#include "engine/signalspool.h"
#include "mainwindow/lineedit.h"
#include "mainwindow/previewfile.h"
#include "mainwindow/resultappender.h"
#include "mainwindow/startupsteps.h"
#include "mainwindow/viewsettingsfromstore.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "settings/keywordhistory.h"
#include "views/editorlaunch.h"
#include "views/findregexp.h"
#include "views/grepeditor.h"
#include "views/highlighter.h"

namespace {

const int statusTimeout = 5000;
const int progressInterval = 150;
const int portionLines = 100;
// At the end of a search the event loop runs once per this many lines.
const int endPassChunk = 800;
const int listLimit = 50;

// Puts `item` at the front, drops later duplicates and keeps at most 50 entries.
void pushFront(QStringList &list, const QString &item)
{
    list.prepend(item);
    list.removeDuplicates();
    if (list.size() > listLimit)
        list.removeLast();
}

QString viewStyleSheet(const ConfigStore &store)
{
    return QStringLiteral("QPlainTextEdit { color: %1 ; background-color: %2 ; selection-color: %3; "
                          "selection-background-color: %4;}")
        .arg(store.forecolor.name(), store.backcolor.name(), store.hlforecolor.name(), store.hlbackcolor.name());
}

} // namespace

MainWindow::MainWindow(const QStringList &startPaths, const QString &startMask, const QString &keyword,
                       QWidget *parent)
    : QMainWindow(parent)
    , version("5.00")
    , searchPaths(startPaths)
    , currentMask(startMask)
{
    searchClock.start();
    // The broadcast link of the sibling tools is not available on this
    // platform; onBoradCastMessage is still the place that reloads the history.

    StartupSteps::applyLoggingRule();
    startKeyword = StartupSteps::unquoteStartKeyword(keyword);

    appDir = appFolder();
    logDir = appDir + "morfindlog";
    QDir().mkpath(logDir);

    ConfigStore &store = ConfigStore::instance();
    store.readSettings(appDir);

    ui = new Ui::MainWindow;
    ui->setupUi(this);

    ui->btnKeyword2->setStyleSheet("QPushButton:checked{ background-color: #884444; }");

    ui->btn_case->setIconSize(QSize(24, 16));
    ui->btn_word->setIconSize(QSize(32, 16));
    ui->btn_regexp->setIconSize(QSize(30, 16));
    refreshToggleIcons();
    ui->btn_case->setShortcut(QKeySequence(tr("Ctrl+Shift+O")));
    ui->btn_word->setShortcut(QKeySequence(tr("Ctrl+Shift+W")));
    ui->btn_regexp->setShortcut(QKeySequence(tr("Ctrl+Shift+R")));
    connect(ui->btn_case, SIGNAL(clicked()), this, SLOT(onClick_btn_case()));
    connect(ui->btn_word, SIGNAL(clicked()), this, SLOT(onClick_btn_word()));
    connect(ui->btn_regexp, SIGNAL(clicked()), this, SLOT(onClick_btn_regexp()));

    startCaseInsensitive = store.caseinsensitive;
    startWordFlag = store.wordFlag;
    startRegexp = store.regexp;
    setWindowTitle(tr("morfind64"));

    StartupSteps::applyUnicodeMap();

    auto *edit = new LineEdit(ui->le_keyword1);
    edit->setStyleSheet("QLineEdit{background-color:" + store.backcolor.name() + ";}");
    edit->setFont(store.inputFont);
    ui->le_keyword1->setLineEdit(edit);
    connect(edit, &LineEdit::lineEditReturn, this, &MainWindow::on_pushButton_clicked);
    connect(edit, &LineEdit::CaseChange, this, &MainWindow::onClick_btn_case);
    connect(edit, &LineEdit::WordChange, this, &MainWindow::onClick_btn_word);
    connect(edit, &LineEdit::RegexpChange, this, &MainWindow::onClick_btn_regexp);

    if (store.keywordHistory)
        store.keywordHistory->fillCombo(ui->le_keyword1);
    SetCompleter(ui->le_keyword1, keyword1Completer);
    ui->le_keyword1->setFont(store.inputFont);

    fillKeyword2Combo();
    if (!startMask.isEmpty())
        pushFront(store.maskhistory, startMask);
    fillMaskCombo();

    ui->chk_subdir->setChecked(store.subdir);
    ui->chk_fname->setChecked(store.fname);
    ui->chk_warningmsg->setChecked(store.warningmsg);

    keyword2Completer = new QCompleter(QStringList(store.history2), this);
    keyword2Completer->setCompletionMode(QCompleter::PopupCompletion);
    keyword2Completer->setCaseSensitivity(Qt::CaseSensitive);
    keyword2Completer->popup()->setFont(store.inputFont);
    ui->le_keyword2->setCompleter(keyword2Completer);
    ui->le_keyword1->setEditText(QString());
    ui->le_keyword2->setEditText(QString());
    ui->le_mask->setFont(store.inputFont);
    ui->le_mask->lineEdit()->setFont(store.inputFont);
    ui->le_keyword2->lineEdit()->setFont(store.inputFont);
    ui->le_keyword3->setFont(store.inputFont);
    ui->le_keyword3->lineEdit()->setFont(store.inputFont);

    resize(store.size);
    move(store.pos);
    if (store.geometry.size() > 1) {
        restoreGeometry(store.geometry);
        if (store.layouttoolbar.size() > 1)
            restoreState(store.layouttoolbar, 0);
    }

    logHistoryPos = 0;
    buildViews();
    makeBackMenu();

    for (QObject *watched : {static_cast<QObject *>(ui->pltePath), static_cast<QObject *>(ui->le_mask),
                             static_cast<QObject *>(ui->le_keyword1), static_cast<QObject *>(ui->le_keyword2),
                             static_cast<QObject *>(ui->le_keyword3)})
        watched->installEventFilter(this);

    ui->pltePath->clear();
    if (!startPaths.isEmpty()) {
        ui->pltePath->setFont(store.inputFont);
        for (QString path : startPaths) {
            const bool fileList = path.startsWith('@');
            if (fileList && path.endsWith('/'))
                path.chop(1);
            if (!path.isEmpty())
                ui->pltePath->appendPlainText(path);
            if (fileList)
                break;
        }
        ui->pltePath->moveCursor(QTextCursor::Start);
    }

    if (!startMask.isEmpty() && startMask != "*.*")
        ui->le_mask->setEditText(startMask);

    statusBar()->addPermanentWidget(new QLabel(this));
    statusBar()->addPermanentWidget(new QLabel(this));

    ui->le_keyword1->lineEdit()->selectAll();
    if (!startKeyword.isEmpty())
        ui->le_keyword1->setEditText(startKeyword);
    ui->le_keyword1->setFocus();

    ui->groupBox->hide();
    ui->grpExclusive->hide();

    for (QProgressBar **bar : {&dirBar, &fileBar, &spoolBar}) {
        *bar = new QProgressBar(this);
        (*bar)->setFixedSize(110, 12);
        (*bar)->setRange(0, 110);
        (*bar)->setStyleSheet("QProgressBar { text-align: center; background-color: #770000;}");
        (*bar)->hide();
        ui->progressLayout->addWidget(*bar);
    }
}

MainWindow::~MainWindow()
{
    checkUnsavedPreview();
    if (spool)
        stopSpoolAtExit();

    ConfigStore &store = ConfigStore::instance();
    store.geometry = saveGeometry();
    store.layouttoolbar = saveState(0);
    store.layoutsplitter = viewSplitter->saveState();
    store.pos = pos();
    store.size = size();
    store.grepsize = resultView->size();
    store.textsize = previewView->size();
    store.subdir = ui->chk_subdir->isChecked();
    store.fname = ui->chk_fname->isChecked();
    store.warningmsg = ui->chk_warningmsg->isChecked();
    store.writeSettings(appDir);

    tearDownViews();
    delete ui;
    ui = nullptr;
}

// ---------------------------------------------------------------- views, actions, menus

void MainWindow::buildViews()
{
    ConfigStore &store = ConfigStore::instance();
    const QString sheet = viewStyleSheet(store);

    viewSplitter = new QSplitter(Qt::Vertical, this);
    const ViewSettings viewSettings = viewSettingsFromStore(store, appDir);
    resultView = new GrepEditor(true, viewSettings, this);
    resultView->setObjectName("resultView");
    resultView->setStyleSheet(sheet);
    previewView = new GrepEditor(false, viewSettings, this);
    previewView->setObjectName("previewView");
    previewView->setStyleSheet(sheet);
    for (GrepEditor *view : {resultView, previewView}) {
        connect(view, &GrepEditor::BackButton, this, &MainWindow::arrowBack);
        connect(view, &GrepEditor::ForwardButton, this, &MainWindow::arrowForward);
        connect(view, &GrepEditor::keyword1Picked, this, [this](const QString &word) {
            setKeyword1Text(word);
            refreshFindMarks();
        });
        connect(view, &GrepEditor::keyword2Picked, this, [this](const QString &word) {
            setKeyword2Text(word);
            refreshFindMarks();
        });
        connect(view, &GrepEditor::secondInstanceRequested, this, [this](const QString &word) {
            startSecondInstance(appDir, firstSearchPath(), word);
        });
    }
    // Each view's zoom is kept as its own font for the next start.
    connect(resultView, &GrepEditor::fontZoomed, this,
            [](const QFont &font) { ConfigStore::instance().resultFont = font; });
    connect(previewView, &GrepEditor::fontZoomed, this,
            [](const QFont &font) { ConfigStore::instance().textFont = font; });

    viewSplitter->addWidget(resultView);
    viewSplitter->addWidget(previewView);
    viewSplitter->setStretchFactor(1, 1);
    previewView->setCenterOnScroll(true);
    ui->verticalLayout->addWidget(viewSplitter);
    previewEnabled = false;
    connect(resultView, &QPlainTextEdit::cursorPositionChanged, this, &MainWindow::previewFile);

    resultView->installEventFilter(this);
    previewView->installEventFilter(this);

    buildActionsAndMenus();
    buildCornerButtons();
    updateHistoryButtons();
}

void MainWindow::tearDownViews()
{
    for (QAction **a : {&exitAction, &openLogAction, &lineCountAction, &helpAction, &regexpHelpAction,
                        &versionAction, &aboutQtAction}) {
        delete *a;
        *a = nullptr;
    }
    delete resultView;
    resultView = nullptr;
    delete previewView;
    previewView = nullptr;
    delete viewSplitter;
    viewSplitter = nullptr;
}

void MainWindow::buildActionsAndMenus()
{
    auto makeAction = [this](const QString &text, const char *icon, const QString &tip) {
        auto *action = new QAction(QIcon(QPixmap(icon)), text, this);
        action->setStatusTip(tip);
        return action;
    };
    exitAction = makeAction(tr("(&X) 終了"), ":/icon/exit.png", tr("終了します"));
    exitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    openLogAction = makeAction(tr("(&R) 過去の検索ログ読み込み"), ":/icon/application_put.png",
                               tr("過去の検索ログファイルを読み込みます"));
    connect(openLogAction, &QAction::triggered, this, &MainWindow::openFile);
    lineCountAction = makeAction(tr("(&L) 行数カウント集計"), ":/icon/counter.png",
                                 tr("パスマスクで該当するファイルの行数だけをカウント集計します"));
    connect(lineCountAction, &QAction::triggered, this, &MainWindow::lineCountGrep);
    helpAction = makeAction(tr("(&H) ヘルプ"), ":/icon/question.png", tr("操作説明を表示します"));
    connect(helpAction, &QAction::triggered, this, &MainWindow::help);
    regexpHelpAction = makeAction(tr("(&R) 正規表現サンプル"), ":/icon/regular_expression_delimiter.png",
                                  tr("正規表現のサンプルを表示します"));
    connect(regexpHelpAction, &QAction::triggered, this, &MainWindow::regexphelp);
    versionAction = makeAction(tr("(&V) バージョン"), ":/icon/morfind.png", tr("バージョン表示"));
    connect(versionAction, &QAction::triggered, this, &MainWindow::about);
    aboutQtAction = makeAction(tr("(&Q) Ｑｔ について"), ":/icon/qt-icon.png", tr(" Ｑｔ ライブラリについて"));
    connect(aboutQtAction, &QAction::triggered, qApp, &QApplication::aboutQt);

    menuBar()->clear();
    fileMenu = menuBar()->addMenu(tr("(&F) ファイル"));
    fileMenu->addAction(openLogAction);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);
    toolMenu = menuBar()->addMenu(tr("(&T) ツール"));
    toolMenu->addAction(lineCountAction);
    helpMenu = menuBar()->addMenu(tr("(&H) ヘルプ"));
    helpMenu->addAction(helpAction);
    helpMenu->addAction(regexpHelpAction);
    helpMenu->addAction(versionAction);
    helpMenu->addAction(aboutQtAction);
}

void MainWindow::buildCornerButtons()
{
    auto *corner = new QWidget(this);
    auto *grid = new QGridLayout(corner);
    grid->setContentsMargins(0, 0, 0, 0);

    auto makeButton = [corner, grid](const char *name, const QIcon &icon, int column) {
        auto *button = new QToolButton(corner);
        button->setObjectName(name);
        button->setIcon(icon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        grid->addWidget(button, 0, column);
        return button;
    };

    backMenu = new QMenu(this);
    arrowBackBtn = makeButton("arrowBackBtn", style()->standardIcon(QStyle::SP_ArrowBack), 0);
    arrowBackBtn->setIconSize(QSize(20, 20));
    arrowBackBtn->setFixedWidth(50);
    arrowBackBtn->setMenu(backMenu);
    arrowBackBtn->setPopupMode(QToolButton::MenuButtonPopup);
    arrowBackBtn->setStatusTip(tr("前に検索結果を表示します"));
    arrowBackBtn->setToolTip(tr("前の検索結果"));
    connect(arrowBackBtn, &QToolButton::clicked, this, &MainWindow::arrowBack);
    connect(backMenu, &QMenu::aboutToShow, this, &MainWindow::makeBackMenu);
    connect(backMenu, &QMenu::triggered, this, &MainWindow::openLogfile);

    arrowForwardBtn = makeButton("arrowForwardBtn", style()->standardIcon(QStyle::SP_ArrowForward), 1);
    arrowForwardBtn->setIconSize(QSize(20, 20));
    arrowForwardBtn->setStatusTip(tr("前に検索結果を表示します"));
    arrowForwardBtn->setToolTip(tr("前の検索結果"));
    connect(arrowForwardBtn, &QToolButton::clicked, this, &MainWindow::arrowForward);

    QToolButton *option = makeButton("optionBtn", QIcon(":/icon/option.png"), 2);
    connect(option, &QToolButton::clicked, this, &MainWindow::optionDialogPopup);
    QToolButton *find = makeButton("findBtn", QIcon(":/icon/edit-find-4.png"), 3);
    find->setShortcut(QKeySequence(tr("Ctrl+F")));
    connect(find, &QToolButton::clicked, this, &MainWindow::findDialogPopup);
    QToolButton *next = makeButton("findNextBtn", QIcon(":/icon/go-down-5.png"), 4);
    next->setShortcut(QKeySequence(tr("Ctrl+Down")));
    connect(next, &QToolButton::clicked, this, &MainWindow::findnext);
    QToolButton *prev = makeButton("findPrevBtn", QIcon(":/icon/go-up-5.png"), 5);
    prev->setShortcut(QKeySequence(tr("Ctrl+Up")));
    connect(prev, &QToolButton::clicked, this, &MainWindow::findprev);

    QWidget *old = menuBar()->cornerWidget(Qt::TopLeftCorner);
    menuBar()->setCornerWidget(corner, Qt::TopLeftCorner);
    delete old;
}

void MainWindow::updateHistoryButtons()
{
    if (arrowBackBtn)
        arrowBackBtn->setEnabled(logHistoryPos < logHistory.size() - 1);
    if (arrowForwardBtn)
        arrowForwardBtn->setEnabled(logHistoryPos >= 1);
}

void MainWindow::refreshToggleIcons()
{
    const ConfigStore &store = ConfigStore::instance();
    ui->btn_case->setIcon(QIcon(store.caseinsensitive ? ":/icon/AaOn.png" : ":/icon/AaOff.png"));
    ui->btn_word->setIcon(QIcon(store.wordFlag ? ":/icon/WordOn.png" : ":/icon/WordOff.png"));
    ui->btn_regexp->setIcon(QIcon(store.regexp ? ":/icon/[A-Z]On.png" : ":/icon/[A-Z]Off.png"));
}

void MainWindow::fillMaskCombo()
{
    ui->le_mask->clear();
    ui->le_mask->addItems(ConfigStore::instance().maskhistory);
}

void MainWindow::fillKeyword2Combo()
{
    ui->le_keyword2->clear();
    ui->le_keyword2->addItems(ConfigStore::instance().history2);
}

// ---------------------------------------------------------------- host interface, marks

void MainWindow::setKeyword1Text(const QString &text)
{
    ui->le_keyword1->setEditText(text);
}

void MainWindow::setKeyword2Text(const QString &text)
{
    ui->le_keyword2->setEditText(text);
}

void MainWindow::refreshFindMarks()
{
    markResultView();
    markPreview();
}

QString MainWindow::firstSearchPath() const
{
    return ui->pltePath->toPlainText().section('\n', 0, 0);
}

void MainWindow::markResultView()
{
    markView(resultView);
}

void MainWindow::markPreview()
{
    markView(previewView);
}

void MainWindow::markView(GrepEditor *view)
{
    const QString t1 = ui->le_keyword1->currentText();
    searchKeyword1 = t1;
    searchKeyword2.clear();
    const ConfigStore &store = ConfigStore::instance();
    const FindOptions options{store.caseinsensitive, store.wordFlag, store.regexp};
    const QRegExp p1 = makeFindRegExp(t1, options);
    const QString t2 = ui->le_keyword2->currentText();
    Highlighter *highlighter = view->syntaxHighlighter();
    if (ui->btnKeyword2->isChecked() && ui->groupBox->isChecked() && !t2.isEmpty()) {
        searchKeyword2 = t2;
        highlighter->setFindWords(p1, makeFindRegExp(t2, options));
    } else {
        highlighter->setFindWord(p1);
    }
}

// ---------------------------------------------------------------- questions, keys, close

QMessageBox::StandardButton MainWindow::askUser(QMessageBox::Icon icon, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, "morfind", text, buttons, this);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !ui)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool inputField = watched == ui->pltePath || watched == ui->le_mask || watched == ui->le_keyword1
                            || watched == ui->le_keyword2 || watched == ui->le_keyword3;
    const bool view = watched == resultView || watched == previewView;
    if (!inputField && !view)
        return QMainWindow::eventFilter(watched, event);

    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (inputField) {
            on_pushButton_clicked();
            return true;
        }
        break;
    case Qt::Key_Tab:
        if (watched == ui->pltePath) {
            ui->le_mask->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == ui->le_keyword1) {
            ui->pltePath->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == ui->le_mask) {
            ui->le_keyword1->setFocus(Qt::OtherFocusReason);
            return true;
        }
        break;
    case Qt::Key_Escape:
        if (searching) {
            stopSearch();
            return true;
        }
        if (watched == ui->le_keyword1
            && askUser(QMessageBox::Question, tr("終了します。よろしいですか？。"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                   == QMessageBox::Yes)
            close();
        break;
    case Qt::Key_K:
        if (key->modifiers() & Qt::ControlModifier) {
            if (inputField)
                resultView->setFocus(Qt::OtherFocusReason);
            else
                ui->le_keyword1->setFocus(Qt::OtherFocusReason);
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (checkUnsavedPreview())
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------- small slots of the form

void MainWindow::GrepDummy()
{
    on_pushButton_clicked();
}

void MainWindow::SetCompleter(QComboBox *le_keyword, QCompleter *completer)
{
    const ConfigStore &store = ConfigStore::instance();
    const QStringList texts = store.keywordHistory ? store.keywordHistory->texts() : QStringList();
    auto *fresh = new QCompleter(texts, this);
    fresh->setCompletionMode(QCompleter::PopupCompletion);
    fresh->setCaseSensitivity(Qt::CaseInsensitive);
    fresh->popup()->setFont(store.inputFont);
    le_keyword->setCompleter(fresh);
    delete completer;
    if (le_keyword == ui->le_keyword1)
        keyword1Completer = fresh;
}

void MainWindow::onBoradCastMessage(uint thid, uint cmd)
{
    qDebug() << QString("BoradCastMessage %1 %2").arg(thid).arg(cmd);
    const QString typed = ui->le_keyword1->currentText();
    ConfigStore &store = ConfigStore::instance();
    if (store.keywordHistory)
        store.keywordHistory->load();
    blockSignals(true);
    if (store.keywordHistory)
        store.keywordHistory->fillCombo(ui->le_keyword1);
    SetCompleter(ui->le_keyword1, keyword1Completer);
    blockSignals(false);
    ui->le_keyword1->setEditText(typed);
}

void MainWindow::onClick_btn_case()
{
    ConfigStore &store = ConfigStore::instance();
    store.caseinsensitive = !store.caseinsensitive;
    refreshToggleIcons();
}

void MainWindow::onClick_btn_word()
{
    ConfigStore &store = ConfigStore::instance();
    store.wordFlag = !store.wordFlag;
    refreshToggleIcons();
}

void MainWindow::onClick_btn_regexp()
{
    ConfigStore &store = ConfigStore::instance();
    store.regexp = !store.regexp;
    refreshToggleIcons();
}

void MainWindow::on_btnKeyword1_clicked()
{
    const QString text = ui->le_keyword1->currentText();
    if (!text.contains('\\'))
        ui->le_keyword1->setEditText(text);
}

void MainWindow::on_btnKeyword2_clicked(bool checked)
{
    ui->groupBox->setVisible(checked);
    ui->grpExclusive->setVisible(checked);
}

void MainWindow::help()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/doc/morfind/index.html"));
}

void MainWindow::regexphelp()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/doc/morfind/morfind_regexp.html"));
}

// The commands below open dialogs and logs that this window does not have yet;
// they say so in the status bar.

void MainWindow::findnext()
{
    statusBar()->showMessage(tr("検索結果内の検索はまだ使えません"), statusTimeout);
}

void MainWindow::findprev()
{
    statusBar()->showMessage(tr("検索結果内の検索はまだ使えません"), statusTimeout);
}

void MainWindow::findDialogPopup()
{
    statusBar()->showMessage(tr("検索結果内の検索はまだ使えません"), statusTimeout);
}

void MainWindow::openFile()
{
    statusBar()->showMessage(tr("検索ログの読み込みはまだ使えません"), statusTimeout);
}

void MainWindow::optionDialogPopup()
{
    statusBar()->showMessage(tr("オプション設定はまだ使えません"), statusTimeout);
}

void MainWindow::about()
{
    statusBar()->showMessage(tr("morfind バージョン %1").arg(version), statusTimeout);
}

void MainWindow::on_btnPlus_clicked()
{
    statusBar()->showMessage(tr("検索パスの入力履歴はまだ使えません"), statusTimeout);
}

void MainWindow::makeBackMenu()
{
    logHistory.clear();
    backMenu->clear();
    logHistoryPos = 0;
    updateHistoryButtons();
}

void MainWindow::openLogfile(QAction *action)
{
    qDebug() << "openLogfile" << action->data().toInt() << action->text();
}

void MainWindow::historyBackMenuPopup()
{
    makeBackMenu();
    const QSize hint = backMenu->sizeHint();
    backMenu->exec(mapToGlobal(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2)));
}

void MainWindow::arrowBack()
{
    updateHistoryButtons();
}

void MainWindow::arrowForward()
{
    updateHistoryButtons();
}

// ---------------------------------------------------------------- search run control

void MainWindow::refuse(const QString &message)
{
    QApplication::beep();
    statusBar()->showMessage(message, statusTimeout);
}

void MainWindow::on_pushButton_clicked()
{
    if (searching) {
        stopSearch();
        return;
    }
    if (spool)
        return;
    searchKeyword1 = ui->le_keyword1->currentText();
    if (searchKeyword1.isEmpty()) {
        refuse(tr("キーワード１を指定してください"));
        return;
    }
    if (!takePathAndMask())
        return;
    if (currentMask == "*.*"
        && askUser(QMessageBox::Question,
                   tr("マスクが(*.*)で指定されると、テキストファイル以外も対象になります。\nよろしいですか？。"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               != QMessageBox::Yes)
        return;
    searchKeyword2.clear();
    if (ui->groupBox->isChecked() && !ui->le_keyword2->currentText().isEmpty())
        searchKeyword2 = ui->le_keyword2->currentText();
    previewPath.clear();
    startSearch();
    resultView->setFocus();
}

// Both requests need search paths and a mask; a missing one is refused.
bool MainWindow::takePathAndMask()
{
    pathText = ui->pltePath->toPlainText();
    if (pathText.isEmpty()) {
        refuse(tr("検索パスを指定してください"));
        return false;
    }
    currentMask = ui->le_mask->currentText();
    if (currentMask.isEmpty()) {
        refuse(tr("マスクを指定してください"));
        return false;
    }
    return true;
}

void MainWindow::lineCountGrep()
{
    if (searching || spool)
        return;
    if (!takePathAndMask())
        return;
    previewPath.clear();
    linecountMode = true;
    {
        QMutexLocker lock(&countMutex);
        lineCounts.clear();
    }
    startSearch();
}

void MainWindow::startSearch()
{
    ConfigStore &store = ConfigStore::instance();
    drained.clear();
    searchClock.restart();

    setWindowTitle(searchKeyword1 + " -- " + "morfind");
    resultView->clear();
    resultView->setFocus();

    ui->pushButton->setText(tr("中止"));
    previewEnabled = true;
    searching = true;
    abortRequested = false;
    previewBlock = -1;

    spool = new SignalSpool(this);
    connect(spool, SIGNAL(finished(bool)), this, SLOT(searchFinished(bool)));
    connect(spool, SIGNAL(lcntFinished(bool)), this, SLOT(linecntFinished(bool)));
    connect(spool, SIGNAL(linecntAt(QString, int)), this, SLOT(showLinecntResult(QString, int)));

    dirBar->show();
    fileBar->show();
    spoolBar->show();

    if (spoolThread) {
        if (spoolThread->isRunning()) {
            spoolThread->exit(0);
            spoolThread->wait();
        }
        delete spoolThread;
    }
    spoolThread = new QThread;
    spoolThread->start(QThread::InheritPriority);
    spool->moveToThread(spoolThread);

    const QStringList list = SearchReport::pathList(pathText);
    if (list != searchPaths)
        searchPaths = list;

    StartupSteps::writeHandOff(appDir, HandOff{searchPaths, currentMask, searchKeyword1});

    if (!(ui->groupBox->isChecked() && ui->btnKeyword2->isChecked()))
        searchKeyword2.clear();

    const bool caseinsensitive = store.caseinsensitive;
    const bool wordFlag = store.wordFlag;
    const bool regexp = store.regexp;
    const bool fnameflg = ui->chk_fname->isChecked();
    const bool subdir = ui->chk_subdir->isChecked();
    const int plusline = ui->spinBox->value();
    searchKeyword3 = ui->grpExclusive->isChecked() ? ui->le_keyword3->currentText() : QString();

    if (!searchKeyword1.isEmpty() && store.keywordHistory) {
        store.keywordHistory->add(searchKeyword1, caseinsensitive, wordFlag, regexp, 0);
        store.keywordHistory->fillCombo(ui->le_keyword1);
        SetCompleter(ui->le_keyword1, keyword1Completer);
    }
    if (!searchKeyword2.isEmpty()) {
        pushFront(store.history2, searchKeyword2);
        fillKeyword2Combo();
    }

    // The marks rebuild searchKeyword2 from the fields; the search keeps the
    // keyword it checked above.
    const QString keyword2 = searchKeyword2;
    markResultView();
    markPreview();
    searchKeyword2 = keyword2;

    spoolPeak = -1;
    logHistoryPos = 0;
    scannedCount = 0;
    hitFileCount = 0;
    hitLineCount = 0;

    int flg = 0;
    if (caseinsensitive)
        flg |= 0x100;
    if (wordFlag)
        flg |= 0x10;
    if (regexp)
        flg |= 0x1;

    spool->setScanSettings(store.scanSettings());
    QMetaObject::invokeMethod(spool, "scan", Qt::QueuedConnection, Q_ARG(QStringList, searchPaths),
                              Q_ARG(QString, currentMask), Q_ARG(QString, searchKeyword1),
                              Q_ARG(QString, searchKeyword2), Q_ARG(QString, searchKeyword3), Q_ARG(int, plusline),
                              Q_ARG(int, flg), Q_ARG(bool, fnameflg), Q_ARG(bool, subdir),
                              Q_ARG(bool, linecountMode));

    progressTimer = new QTimer(this);
    connect(progressTimer, &QTimer::timeout, this, &MainWindow::onTimerProgressReport);
    progressTimer->start(progressInterval);
}

void MainWindow::stopSearch()
{
    if (!spool)
        return;
    ui->pushButton->setEnabled(false);
    abortRequested = true;
    spool->abortSearch();
    QCoreApplication::processEvents();
}

void MainWindow::onTimerProgressReport()
{
    if (!spool)
        return;
    // An abort asked for before the spool had created its engine found
    // nothing to stop; it is repeated until the end arrives.
    if (abortRequested)
        spool->abortSearch();
    const int f = spool->fileQueueCount();
    const int d = spool->dirQueueCount();
    spoolCount = spool->resultCount();
    spoolPeak = qMax(spoolPeak, spoolCount);

    auto showQueue = [](QProgressBar *bar, const char *format, int count) {
        bar->setFormat(QString(format).arg(count));
        if (count > bar->maximum() + 100)
            bar->setRange(0, count + 100);
        bar->setValue(count);
    };
    showQueue(dirBar, "dir %L1", d);
    showQueue(fileBar, "file %L1", f);
    spoolBar->setRange(0, spoolPeak);
    spoolBar->setFormat(QString("spool %L1").arg(spoolCount));
    spoolBar->setValue(spoolCount);

    statusBar()->showMessage(spool->currentFile());

    const bool wasBlocked = resultView->blockSignals(true);
    spool->takeResults(&drained, portionLines);
    appendResultLines(drained, 0, drained.size());
    drained.clear();
    resultView->blockSignals(wasBlocked);

    showThreadCounts();
}

void MainWindow::appendResultLines(const QVector<QString> &lines, int from, int to)
{
    ResultAppender::append(resultView, lines, from, to);
}

void MainWindow::appendResultLines(const QStringList &lines)
{
    appendResultLines(lines.toVector(), 0, lines.size());
}

void MainWindow::appendResultLine(const QString &line)
{
    appendResultLines(QVector<QString>{line}, 0, 1);
}

void MainWindow::showThreadCounts()
{
    if (!spool)
        return;
    ui->lblThreadCnt->setText(SearchReport::threadCountText(spool->threadCounts()));
}

void MainWindow::showSkipped()
{
    QVector<QString> warnings;
    spool->copyWarnings(&warnings);
    appendResultLines(SearchReport::skippedBlock(warnings));
}

void MainWindow::showReadErrors()
{
    QVector<QString> errors;
    spool->copyErrors(&errors);
    appendResultLines(SearchReport::readErrorBlock(errors));
}

void MainWindow::searchFinished(bool aborted)
{
    if (!spool)
        return;
    delete progressTimer;
    progressTimer = nullptr;

    hitLineCount = spool->hitLines();
    hitFileCount = spool->hitFiles();

    const bool wasBlocked = resultView->blockSignals(true);
    ui->pushButton->setText(tr("表示中..."));

    spool->takeResults(&drained, 0);
    spoolBar->setRange(0, spoolPeak);
    for (int i = 0; i < drained.size(); i += endPassChunk) {
        QCoreApplication::processEvents();
        const int end = qMin(i + endPassChunk, drained.size());
        appendResultLines(drained, i, end);
        spoolBar->setValue(end);
        spoolBar->setFormat(QString("spool %1 ").arg(end));
    }
    drained.clear();

    SearchSummary summary;
    summary.aborted = aborted;
    summary.showKeyword2 = ui->btnKeyword2->isChecked() && ui->groupBox->isChecked();
    summary.keyword2 = searchKeyword2;
    summary.plusline = ui->spinBox->value();
    summary.showKeyword3 = ui->grpExclusive->isChecked();
    summary.keyword3 = searchKeyword3;
    scannedCount = spool->filesScanned();
    summary.hitFiles = hitFileCount;
    summary.filesScanned = scannedCount;
    summary.hitLines = hitLineCount;
    summary.elapsedMs = searchClock.elapsed();
    appendResultLines(SearchReport::summaryLines(summary));
    resultView->blockSignals(wasBlocked);

    showThreadCounts();
    if (ui->chk_warningmsg->isChecked())
        showSkipped();
    showReadErrors();

    finishTime = QDateTime::currentDateTime();

    ConfigStore &store = ConfigStore::instance();
    if (!currentMask.isEmpty()) {
        pushFront(store.maskhistory, currentMask);
        fillMaskCombo();
    }

    ui->pushButton->setText(tr("検索開始"));
    searching = false;
    linecountMode = false;
    activateWindow();
    raise();

    finishSpool();
    ui->pushButton->setEnabled(true);
    dirBar->hide();
    fileBar->hide();
    spoolBar->hide();
    if (previewBlock == -1)
        resultView->ensureCursorVisible();
}

void MainWindow::stopSpoolAtExit()
{
    // The window cannot show the end any more, but the spool must see it:
    // the hit lists still queued to it are freed only as it receives them,
    // and its thread must not outlive the window. So the search is aborted
    // and its end awaited (bounded) before the spool is taken down.
    delete progressTimer;
    progressTimer = nullptr;
    disconnect(spool, nullptr, this, nullptr);
    QEventLoop loop;
    connect(spool, &SignalSpool::finished, &loop, &QEventLoop::quit);
    connect(spool, &SignalSpool::lcntFinished, &loop, &QEventLoop::quit);
    QTimer retry;
    connect(&retry, &QTimer::timeout, spool, &SignalSpool::abortSearch, Qt::DirectConnection);
    retry.start(50);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    spool->abortSearch();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    finishSpool();
}

void MainWindow::finishSpool()
{
    if (spoolThread) {
        if (spoolThread->isRunning()) {
            spoolThread->exit(0);
            spoolThread->wait();
        }
        delete spoolThread;
        spoolThread = nullptr;
    }
    delete spool;
    spool = nullptr;
}

void MainWindow::showLinecntResult(QString filename, int cnt)
{
    QMutexLocker lock(&countMutex);
    const bool wasBlocked = resultView->blockSignals(true);
    appendResultLines(lineCounts.add(filename, cnt));
    hitFileCount = lineCounts.fileCount();
    resultView->blockSignals(wasBlocked);
}

void MainWindow::linecntFinished(bool aborted)
{
    if (!spool)
        return;
    QMutexLocker lock(&countMutex);
    const bool wasBlocked = resultView->blockSignals(true);
    delete progressTimer;
    progressTimer = nullptr;
    drained.clear();

    appendResultLines(lineCounts.finish(aborted));

    ui->pushButton->setText(tr("検索開始"));
    searching = false;
    linecountMode = false;
    activateWindow();
    raise();

    finishSpool();
    ui->pushButton->setEnabled(true);
    dirBar->hide();
    fileBar->hide();
    spoolBar->hide();

    resultView->blockSignals(wasBlocked);
    if (previewBlock == -1)
        resultView->ensureCursorVisible();
}

// ---------------------------------------------------------------- preview

void MainWindow::previewFile()
{
    if (!previewEnabled || !resultView->hasFocus())
        return;
    statusBar()->showMessage(QString());

    QString t = resultView->currentLineText();
    if (t.isEmpty())
        return;
    if (t.at(0) != ':' && t.at(0) != ' ')
        return;

    const int n = resultView->textCursor().blockNumber() + 1;
    if (n == previewBlock)
        return;
    previewBlock = n;
    previewLine = 1;
    previewColumn = 1;

    if (t.at(0) == ' ') {
        const QStringList parts = t.split(':');
        if (!parts.isEmpty())
            previewLine = parts.at(0).trimmed().toInt();
        if (parts.size() > 1)
            previewColumn = parts.at(1).trimmed().toInt();
        t = resultView->fileLineText();
    }

    const QString path = t.mid(2);
    statusBar()->showMessage(path + QString("  ---- %1:%2").arg(previewLine).arg(previewColumn));

    if (path != previewPath) {
        // A search start clears previewPath but leaves the old file in the
        // preview, so the edited document is what decides whether to ask.
        if (previewView->document()->isModified() && !checkUnsavedPreview()) {
            // Cancel keeps the edited file in the preview; coming back to
            // this line asks again.
            previewBlock = -1;
            return;
        }
        previewPath = path;
        const QString suffix = QFileInfo(path).suffix();
        previewView->syntaxHighlighter()->setLanguage(suffix, QString());

        const PreviewLoadResult loaded = PreviewFile::load(path, ConfigStore::instance().scanSettings());
        previewCodeSet = loaded.codeSet;
        if (loaded.codeSet >= 0) {
            previewLineBreak = loaded.lineBreak;
            previewBom = loaded.bom;
            previewAttributes = loaded.attributes;
        }
        previewLossy = !loaded.shown || loaded.lossy;
        previewView->setPlainText(loaded.text);
    }

    resultView->setHitLocation(path, previewLine, previewColumn);
    previewView->setHitLocation(path, previewLine, previewColumn);

    int pos = 0;
    if (previewLine >= 1) {
        const QTextBlock block = previewView->document()->findBlockByNumber(previewLine - 1);
        if (block.isValid())
            pos = block.position();
    }
    QTextCursor cursor(previewView->document());
    cursor.setPosition(pos);
    previewView->setTextCursor(cursor);
    previewView->ensureCursorVisible();

    markPreview();
}

bool MainWindow::checkUnsavedPreview()
{
    if (!previewView || !previewView->document()->isModified())
        return true;
    const QMessageBox::StandardButton answer
        = askUser(QMessageBox::Information,
                  QString("%1 \nは修正されています。保存しますか？").arg(previewView->currentHitPath()),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return savePreview();
    return answer == QMessageBox::No;
}

bool MainWindow::savePreview()
{
    // The file whose text the preview holds: previewPath may have been
    // cleared by a search start while the old file is still shown.
    const QString p = previewView->currentHitPath();
    QString errorText;
    const PreviewFile::SaveResult result
        = PreviewFile::save(p, PreviewFile::documentText(previewView->document()), previewCodeSet, previewLineBreak,
                            previewBom, previewAttributes, previewLossy, &errorText);
    switch (result) {
    case PreviewFile::Saved:
        previewView->document()->setModified(false);
        statusBar()->showMessage(tr("セーブしました"), 2000);
        return true;
    case PreviewFile::NoPath:
        return false;
    case PreviewFile::RenameFailed:
        askUser(QMessageBox::Critical, errorText, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    case PreviewFile::OpenFailed:
        statusBar()->showMessage(errorText, statusTimeout);
        QApplication::beep();
        return false;
    case PreviewFile::Refused:
        askUser(QMessageBox::Warning, errorText, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    return false;
}
