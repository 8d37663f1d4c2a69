#include "windowchrome.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>

#include "dialogs/helpbrowser.h"

WindowChrome::WindowChrome(QMainWindow *window)
    : window(window)
    , historyMenu(new QMenu(window))
{
    connect(historyMenu, &QMenu::aboutToShow, this, &WindowChrome::backMenuAboutToShow);
    connect(historyMenu, &QMenu::triggered, this, &WindowChrome::backMenuTriggered);
}

WindowChrome::~WindowChrome()
{
    tearDown();
}

void WindowChrome::build()
{
    tearDown();
    buildActionsAndMenus();
    buildCornerButtons();
}

void WindowChrome::tearDown()
{
    // clear() only takes the menus' actions out of the bar; the menus are
    // the bar's children and stay until deleted.
    window->menuBar()->clear();
    qDeleteAll(menus);
    menus.clear();
    qDeleteAll(actions);
    actions.clear();
    replaceAction = nullptr;
}

void WindowChrome::setHistoryButtons(bool backEnabled, bool forwardEnabled)
{
    if (arrowBackBtn)
        arrowBackBtn->setEnabled(backEnabled);
    if (arrowForwardBtn)
        arrowForwardBtn->setEnabled(forwardEnabled);
}

void WindowChrome::showHelp(const QString &path)
{
    HelpBrowser::open(path, window);
}

void WindowChrome::setReplaceEnabled(bool enabled)
{
    replaceEnabled = enabled;
    if (replaceAction)
        replaceAction->setEnabled(enabled);
    if (replaceButton)
        replaceButton->setEnabled(enabled);
}

void WindowChrome::buildActionsAndMenus()
{
    auto makeAction
        = [this](const QString &text, const char *icon, const QString &tip, void (WindowChrome::*signal)()) {
              auto *action = new QAction(QIcon(QPixmap(icon)), text, window);
              action->setStatusTip(tip);
              connect(action, &QAction::triggered, this, signal);
              actions << action;
              return action;
          };
    QAction *exitAction
        = makeAction(tr("(&X) 終了"), ":/icon/exit.png", tr("終了します"), &WindowChrome::exitRequested);
    exitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    QAction *openLog
        = makeAction(tr("(&R) 過去の検索ログ読み込み"), ":/icon/application_put.png",
                     tr("過去の検索ログファイルを読み込みます"), &WindowChrome::openLogRequested);
    QAction *exportResult
        = makeAction(tr("(&W) 結果を書き出す"), ":/icon/application_put.png",
                     tr("検索結果を TSV か JSON Lines で書き出します"), &WindowChrome::exportRequested);
    exportResult->setObjectName("exportAction");
    QAction *saveSearch
        = makeAction(tr("(&S) 検索条件を保存"), ":/icon/application_put.png",
                     tr("いまの検索条件に名前を付けて保存します"), &WindowChrome::saveSearchRequested);
    saveSearch->setObjectName("saveSearchAction");
    QAction *lineCount = makeAction(tr("(&L) 行数カウント集計"), ":/icon/counter.png",
                                    tr("パスマスクで該当するファイルの行数だけをカウント集計します"),
                                    &WindowChrome::lineCountRequested);
    QAction *replace = makeAction(tr("(&E) 置換"), ":/icon/editdown.png", tr("検索結果の箇所を置換します"),
                                  &WindowChrome::replaceRequested);
    replace->setShortcut(QKeySequence(tr("Ctrl+H")));
    replace->setObjectName("replaceAction");
    replace->setEnabled(replaceEnabled);
    replaceAction = replace;
    QAction *undoReplace
        = makeAction(tr("(&U) 置換を元に戻す"), ":/icon/editup.png", tr("最後の置換の前の内容に戻します"),
                     &WindowChrome::undoReplaceRequested);
    undoReplace->setObjectName("undoReplaceAction");
    QAction *help = makeAction(tr("(&H) ヘルプ"), ":/icon/question.png", tr("操作説明を表示します"),
                               &WindowChrome::helpRequested);
    QAction *regexpHelp
        = makeAction(tr("(&R) 正規表現サンプル"), ":/icon/regular_expression_delimiter.png",
                     tr("正規表現のサンプルを表示します"), &WindowChrome::regexpHelpRequested);
    QAction *version = makeAction(tr("(&V) バージョン"), ":/icon/morfind.png", tr("バージョン表示"),
                                  &WindowChrome::versionRequested);
    auto *aboutQt = new QAction(QIcon(QPixmap(":/icon/qt-icon.png")), tr("(&Q) Ｑｔ について"), window);
    aboutQt->setStatusTip(tr(" Ｑｔ ライブラリについて"));
    connect(aboutQt, &QAction::triggered, qApp, &QApplication::aboutQt);
    actions << aboutQt;

    QMenuBar *bar = window->menuBar();
    QMenu *fileMenu = bar->addMenu(tr("(&F) ファイル"));
    fileMenu->addAction(openLog);
    fileMenu->addAction(exportResult);
    fileMenu->addSeparator();
    fileMenu->addAction(saveSearch);
    QMenu *savedMenu = fileMenu->addMenu(tr("(&O) 保存した検索条件"));
    savedMenu->setObjectName("savedSearchMenu");
    connect(savedMenu, &QMenu::aboutToShow, this, [this, savedMenu] { emit savedSearchesWanted(savedMenu); });
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);
    QMenu *toolMenu = bar->addMenu(tr("(&T) ツール"));
    toolMenu->addAction(lineCount);
    toolMenu->addAction(replace);
    toolMenu->addAction(undoReplace);
    QMenu *helpMenu = bar->addMenu(tr("(&H) ヘルプ"));
    helpMenu->addAction(help);
    helpMenu->addAction(regexpHelp);
    helpMenu->addAction(version);
    helpMenu->addAction(aboutQt);
    menus << fileMenu << toolMenu << helpMenu;
}

void WindowChrome::buildCornerButtons()
{
    auto *corner = new QWidget(window);
    auto *grid = new QGridLayout(corner);
    grid->setContentsMargins(0, 0, 0, 0);

    auto makeButton = [this, corner, grid](const char *name, const QIcon &icon, int column,
                                           void (WindowChrome::*signal)()) {
        auto *button = new QToolButton(corner);
        button->setObjectName(name);
        button->setIcon(icon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        grid->addWidget(button, 0, column);
        connect(button, &QToolButton::clicked, this, signal);
        return button;
    };

    QStyle *style = window->style();
    arrowBackBtn = makeButton("arrowBackBtn", style->standardIcon(QStyle::SP_ArrowBack), 0,
                              &WindowChrome::backRequested);
    arrowBackBtn->setIconSize(QSize(20, 20));
    arrowBackBtn->setFixedWidth(50);
    arrowBackBtn->setMenu(historyMenu);
    arrowBackBtn->setPopupMode(QToolButton::MenuButtonPopup);
    arrowBackBtn->setStatusTip(tr("前に検索結果を表示します"));
    arrowBackBtn->setToolTip(tr("前の検索結果"));

    arrowForwardBtn = makeButton("arrowForwardBtn", style->standardIcon(QStyle::SP_ArrowForward), 1,
                                 &WindowChrome::forwardRequested);
    arrowForwardBtn->setIconSize(QSize(20, 20));
    arrowForwardBtn->setStatusTip(tr("前に検索結果を表示します"));
    arrowForwardBtn->setToolTip(tr("前の検索結果"));

    makeButton("optionBtn", QIcon(":/icon/option.png"), 2, &WindowChrome::optionsRequested);
    makeButton("findBtn", QIcon(":/icon/edit-find-4.png"), 3, &WindowChrome::findRequested)
        ->setShortcut(QKeySequence(tr("Ctrl+F")));
    makeButton("findNextBtn", QIcon(":/icon/go-down-5.png"), 4, &WindowChrome::findNextRequested)
        ->setShortcut(QKeySequence(tr("Ctrl+Down")));
    makeButton("findPrevBtn", QIcon(":/icon/go-up-5.png"), 5, &WindowChrome::findPrevRequested)
        ->setShortcut(QKeySequence(tr("Ctrl+Up")));
    replaceButton
        = makeButton("replaceBtn", QIcon(":/icon/editdown.png"), 6, &WindowChrome::replaceRequested);
    replaceButton->setToolTip(tr("置換"));
    replaceButton->setEnabled(replaceEnabled);

    // The new corner widget takes the old one's place; the old one goes with
    // its buttons.
    QWidget *old = window->menuBar()->cornerWidget(Qt::TopLeftCorner);
    window->menuBar()->setCornerWidget(corner, Qt::TopLeftCorner);
    // A widget given to a menu bar that is already shown stays hidden.
    corner->show();
    delete old;
}
