#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "mainwindow/mainwindow.h"
#include "mainwindow/prompter.h"
#include "mainwindow/resultappender.h"
#include "mainwindow/startupsteps.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/windowtest.h"
#include "views/grepeditor.h"

namespace {

// Built before the window and destroyed after it, so that the window's
// destructor still asks this prompter.
struct PrompterHolder
{
    TestPrompter testPrompter;
};

// The window with a TestPrompter, its lists reachable as the window's own.
class TestWindow : private PrompterHolder, public MainWindow
{
public:
    TestWindow(const QStringList &startPaths, const QString &startMask, const QString &startKeyword)
        : MainWindow(startPaths, startMask, startKeyword, &testPrompter)
    {
    }

    QList<QMessageBox::StandardButton> &answers = testPrompter.answers;
    QStringList &asked = testPrompter.asked;
    QList<QMessageBox::Icon> &icons = testPrompter.icons;
};

// Clicks `button` in the next modal message box and records the box's text.
void answerNextBox(QMessageBox::StandardButton button, QString *seenText)
{
    // The timer lives on the heap because it has to outlast this call: the box opens later, inside
    // an event loop that blocks the test. `seenText` must stay alive until then too.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button, seenText]() {
        // Polls every 10 ms until a message box is the active modal widget. Other modal widgets
        // fail the cast and are waited out.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *seenText = box->text();
        // Stopped before the click, so that no further tick can answer a second box. deleteLater()
        // is used because the timer is still emitting its own signal here. The box must really
        // contain `button`, since its pointer is used without a check.
        timer->stop();
        timer->deleteLater();
        box->button(button)->click();
    });
    timer->start();
}

// The marked words of a block of a view, in order: "foo=1 bar=2" for the
// first and second search-word colours.
QString marksOf(const QTextBlock &block)
{
    // Reads the formats laid over the block's layout, not the characters' own formats, and tells
    // the two search words apart by comparing with the colours currently in the store. Ranges in
    // other colours are left out.
    const ConfigStore &store = ConfigStore::instance();
    QStringList marks;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        const QColor colour = range.format.foreground().color();
        const QString word = block.text().mid(range.start, range.length);
        if (colour == store.findcolor1)
            marks << word + "=1";
        else if (colour == store.findcolor2)
            marks << word + "=2";
    }
    return marks.join(' ');
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each data row as well as each plain test.
    void init();
    void cleanup();

    void constructionAppliesStartInputs();
    void searchWithReturnShowsHitsAndSummary();
    void searchFromTheKeywordLineEditReturn();
    void emptyInputsAreRefused_data();
    void emptyInputsAreRefused();
    void starDotStarMaskAsks_data();
    void starDotStarMaskAsks();
    void starDotStarQuestionInARealMessageBox();
    void escapeStopsALongSearch();
    void windowDestroyedDuringASearch();
    void lineCountShowsFolderGroups();
    void lineCountRowPreviewedTheWrongFile();
    void historiesAfterTwoSearches();
    void handOffFileFeedsTheNextWindow();
    void secondInstanceGotThePathFieldsFirstLine();
    void keyHandling_data();
    void keyHandling();
    void escapeInFirstKeywordAsksBeforeClosing();
    void toggleShortcutsFlipTheStore();
    void marksFollowTheKeywordFields();
    void marksMissedHitsTheSearchFound_data();
    void marksMissedHitsTheSearchFound();
    void previewLandsOnTheHitLine_data();
    void previewLandsOnTheHitLine();
    void previewKeepsAnEditWithinTheSameFile();
    void previewIgnoresSummaryLinesAndUnfocusedMoves();
    void closeWithAnEditedPreview_data();
    void closeWithAnEditedPreview();
    void destructorAsksAgainAfterNo();
    void destructorDuringASearchAsksTheGivenPrompter();
    void switchingFilesAsksAboutTheEdit();
    void savePreviewKeepsTheFilesForm_data();
    void savePreviewKeepsTheFilesForm();
    void lossySaveIsRefused_data();
    void lossySaveIsRefused();
    void rebuildingTheChromeKeptTheOldMenus();
    void resultListGotTheLeastRoom_data();
    void resultListGotTheLeastRoom();
    void viewsMovedDuringASearch();
    void pathFieldWasFourLinesForOnePath_data();
    void pathFieldWasFourLinesForOnePath();
    void ctrlSDidNotSaveThePreview_data();
    void ctrlSDidNotSaveThePreview();
    void refusedSaveDidNotNameThePreviewedFile();
    void newSearchKeptTheOldPreview();
    void returnInKeyword1WithItsCompletionPopupOpenCrashed();
    void returnInKeyword2WithItsCompletionPopupOpenDidNotSearch();
    void stopDidNotStopTheEndOfSearchPass_data();
    void stopDidNotStopTheEndOfSearchPass();
    void endOfSearchPassWroteEveryLine();
    void resultRunFollowsTheEndWhereLeft_data();
    void resultRunFollowsTheEndWhereLeft();
    void undoTookSearchResultsAway();
    void missingSearchPathWasSilent_data();
    void missingSearchPathWasSilent();
    void invalidRegularExpressionWasSilent_data();
    void invalidRegularExpressionWasSilent();
    void returnOnAHitWithoutAnEditorWasSilent_data();
    void returnOnAHitWithoutAnEditorWasSilent();

private:
    // A window built like main() builds it, from the hand-off file.
    std::unique_ptr<TestWindow> makeWindow();
    // The same with the questions going to prompter.
    std::unique_ptr<MainWindow> makeWindow(Prompter *prompter);
    // Fills the inputs, presses Return in the first keyword field and waits for the end.
    void search(MainWindow &w, const QString &keyword, const QString &path, const QString &mask);
    void waitForEnd(MainWindow &w);
    // Puts the result view's cursor on the first line that starts with `prefix`
    // (after `after` such lines) and lets the preview follow.
    void clickResultLine(MainWindow &w, const QString &prefix, int after = 0);

    template <typename T>
    static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(name);
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    // files files of 400 lines "foo" under root, perFolder to a folder.
    void writeFooTree(int files, int perFolder) const
    {
        QByteArray lines;
        for (int i = 0; i < 400; ++i)
            lines += "foo\n";
        for (int f = 0; f < files; ++f)
            writeFile(QString("%1/d%2/f%3.txt").arg(root).arg(f / perFolder).arg(f), lines);
    }

    // Owns the folder on disk: resetting the pointer deletes it with everything in it.
    std::unique_ptr<QTemporaryDir> appDir;
    QString root; // fixture folder inside the application folder
};

void tst_MainWindow::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    // Has to come before a window is built, because makeWindow() and the window take their files
    // from appFolder().
    setAppFolder(appDir->path());
    root = appDir->path() + "/tree";
    QDir().mkpath(root);
}

void tst_MainWindow::cleanup()
{
    // The windows are local to the tests and already destroyed by now, so the settings they write
    // at their end still find the folder.
    appDir.reset();
}

namespace {

template <typename W>
void showAndActivate(W &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("window not active");
}

} // namespace

std::unique_ptr<TestWindow> tst_MainWindow::makeWindow()
{
    const HandOff h = StartupSteps::readHandOff(appFolder());
    auto w = std::make_unique<TestWindow>(h.pathlist, h.mask, h.findword);
    showAndActivate(*w);
    return w;
}

std::unique_ptr<MainWindow> tst_MainWindow::makeWindow(Prompter *prompter)
{
    const HandOff h = StartupSteps::readHandOff(appFolder());
    auto w = std::make_unique<MainWindow>(h.pathlist, h.mask, h.findword, prompter);
    showAndActivate(*w);
    return w;
}

void tst_MainWindow::search(MainWindow &w, const QString &keyword, const QString &path, const QString &mask)
{
    auto *k1 = child<QComboBox>(w, "le_keyword1");
    k1->setEditText(keyword);
    child<QPlainTextEdit>(w, "pltePath")->setPlainText(path);
    child<QComboBox>(w, "le_mask")->setEditText(mask);
    QTest::keyClick(k1, Qt::Key_Return);
    waitForEnd(w);
}

void tst_MainWindow::waitForEnd(MainWindow &w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSearching() && !w.isBusy(), 30000);
}

void tst_MainWindow::clickResultLine(MainWindow &w, const QString &prefix, int after)
{
    GrepEditor *view = w.results();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(prefix) && after-- == 0) {
            QTextCursor c(b);
            view->setTextCursor(c);
            return;
        }
    }
    QFAIL(qPrintable("no result line starting with " + prefix));
}

void tst_MainWindow::constructionAppliesStartInputs()
{
    // A folder, a file list ending with "/", then a folder the file list cuts off.
    TestWindow w(QStringList{"/src/", "@/lists/files.ini/", "/never/"}, "*.cpp *.h", "\"abc\"");
    QCOMPARE(child<QPlainTextEdit>(w, "pltePath")->toPlainText(), QString("/src/\n@/lists/files.ini"));
    QCOMPARE(child<QComboBox>(w, "le_mask")->currentText(), QString("*.cpp *.h"));
    QCOMPARE(child<QComboBox>(w, "le_mask")->itemText(0), QString("*.cpp *.h"));
    // The quotes around the start keyword are taken off before it reaches the field.
    QCOMPARE(child<QComboBox>(w, "le_keyword1")->currentText(), QString("abc"));
    QCOMPARE(w.windowTitle(), QString("morfind64"));
    QVERIFY(QDir(appFolder() + "morfindlog").exists());
    QVERIFY(qgetenv("UNICODEMAP_JP").contains("cp932"));
    // This window is never shown, so isVisible() would be false for any child. isHidden() tells
    // whether the group itself was hidden.
    QVERIFY(child<QGroupBox>(w, "groupBox")->isHidden());
    QVERIFY(child<QGroupBox>(w, "grpExclusive")->isHidden());
    QCOMPARE(child<QToolButton>(w, "findBtn")->shortcut(), QKeySequence("Ctrl+F"));

    // The mask "*.*" enters the history but not the field.
    TestWindow all(QStringList(), "*.*", QString());
    QCOMPARE(child<QComboBox>(all, "le_mask")->itemText(0), QString("*.*"));
    QCOMPARE(child<QComboBox>(all, "le_mask")->currentText(), QString("*.*"));
    QVERIFY(child<QPlainTextEdit>(all, "pltePath")->toPlainText().isEmpty());
}

void tst_MainWindow::searchWithReturnShowsHitsAndSummary()
{
    writeFile(root + "/a.txt", "alpha\nfoo bar\nbaz\n\tfoo\n");
    writeFile(root + "/sub/b.txt", "no\r\nxFOOx\r\n");
    writeFile(root + "/none.txt", "nothing here\n");
    writeFile(root + "/skip.log", "foo\n");
    writeFile(root + "/bin.txt", QByteArray("foo\0\0\0\0bar", 11));
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");

    const QString expected = QString("::%1/a.txt\n"
                                     "      2:    1:foo bar\n"
                                     "      4:    5:\tfoo\n"
                                     "::%1/sub/b.txt\n"
                                     "      2:    2:xFOOx\n"
                                     "-------------------------------------------------\n"
                                     "該当ファイル数 2 / 3\n"
                                     "該当行数 3\n"
                                     "バイナリファイル 1 件をスキップしました\n"
                                     "処理時間: X\n")
                                 .arg(root);
    QCOMPARE(normalised(w->results()->toPlainText()), expected);
    QVERIFY(
        QRegularExpression("\n処理時間: \\d+\\.\\d\\d 秒\n").match(w->results()->toPlainText()).hasMatch());
    QCOMPARE(child<QPushButton>(*w, "pushButton")->text(), QString("検索開始"));
    QVERIFY(child<QPushButton>(*w, "pushButton")->isEnabled());
    QCOMPARE(w->windowTitle(), QString("foo -- morfind"));
    QVERIFY(child<QLabel>(*w, "lblThreadCnt")->toolTip().startsWith("スレッド処理数\n"));
    QCOMPARE(w->currentSearchPaths(), QStringList{root + "/"});
}

void tst_MainWindow::searchFromTheKeywordLineEditReturn()
{
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    k1->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QSignalSpy returnPressed(k1->lineEdit(), &QLineEdit::returnPressed);
    QTest::keyClick(k1->lineEdit(), Qt::Key_Return);
    QVERIFY(w->isSearching() || w->isBusy());
    waitForEnd(*w);
    QCOMPARE(returnPressed.count(), 0);
    QVERIFY(w->results()->toPlainText().startsWith(QString("::%1/a.txt\n      1:    1:foo\n").arg(root)));
}

void tst_MainWindow::emptyInputsAreRefused_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("message");
    QTest::newRow("no keyword") << ""
                                << "/tmp"
                                << "*.txt"
                                << "キーワード１を指定してください";
    QTest::newRow("no path") << "foo"
                             << ""
                             << "*.txt"
                             << "検索パスを指定してください";
    QTest::newRow("only empty path lines") << "foo"
                                           << "\n\n"
                                           << "*.txt"
                                           << "検索パスを指定してください";
    QTest::newRow("no mask") << "foo"
                             << "/tmp"
                             << ""
                             << "マスクを指定してください";
}

void tst_MainWindow::emptyInputsAreRefused()
{
    QFETCH(QString, keyword);
    QFETCH(QString, path);
    QFETCH(QString, mask);
    QFETCH(QString, message);
    auto w = makeWindow();
    w->results()->setPlainText("old result");
    child<QComboBox>(*w, "le_keyword1")->setEditText(keyword);
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(path);
    child<QComboBox>(*w, "le_mask")->setEditText(mask);
    QTest::mouseClick(child<QPushButton>(*w, "pushButton"), Qt::LeftButton);
    QCOMPARE(w->statusBar()->currentMessage(), message);
    QVERIFY(!w->isSearching());
    QVERIFY(!w->isBusy());
    QCOMPARE(w->results()->toPlainText(), QString("old result"));
    QVERIFY(!QFile::exists(appFolder() + "morfindpara.ini"));
}

void tst_MainWindow::starDotStarMaskAsks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("searches");
    QTest::newRow("*.* answered Yes") << "*.*" << int(QMessageBox::Yes) << true << true;
    QTest::newRow("*.* answered No") << "*.*" << int(QMessageBox::No) << true << false;
    // No is queued here but must stay unused: if the window did ask, the search would not run and
    // the row would fail.
    QTest::newRow("*.* *.txt does not ask") << "*.* *.txt" << int(QMessageBox::No) << false << true;
}

void tst_MainWindow::starDotStarMaskAsks()
{
    QFETCH(QString, mask);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    QFETCH(bool, searches);
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    w->answers << QMessageBox::StandardButton(answer);
    search(*w, "foo", root, mask);
    const QStringList expectedQuestions = asks ? QStringList{"マスクが(*.*)"
                                                             "で指定されると、テキストファイル以外も"
                                                             "対象になります。\nよろしいですか？。"}
                                               : QStringList();
    QCOMPARE(w->asked, expectedQuestions);
    QCOMPARE(w->results()->toPlainText().startsWith(QString("::%1/a.txt\n").arg(root)), searches);
}

void tst_MainWindow::starDotStarQuestionInARealMessageBox()
{
    writeFile(root + "/a.txt", "foo\n");
    const HandOff none;
    MainWindow w(none.pathlist, none.mask, none.findword);
    w.show();
    child<QComboBox>(w, "le_keyword1")->setEditText("foo");
    child<QPlainTextEdit>(w, "pltePath")->setPlainText(root);
    child<QComboBox>(w, "le_mask")->setEditText("*.*");
    QString seen;
    answerNextBox(QMessageBox::No, &seen);
    QTest::mouseClick(child<QPushButton>(w, "pushButton"), Qt::LeftButton);
    QCOMPARE(seen, QString("マスクが(*.*)"
                           "で指定されると、テキストファイル以外も対象になります。\nよろしいですか？。"));
    QVERIFY(!w.isBusy());

    answerNextBox(QMessageBox::Yes, &seen);
    QTest::mouseClick(child<QPushButton>(w, "pushButton"), Qt::LeftButton);
    QVERIFY(w.isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isBusy(), 30000);
}

void tst_MainWindow::escapeStopsALongSearch()
{
    // Enough hits that the search is still running when Escape arrives.
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += "a line with the keyword foo in it\n";
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 50; ++f)
            writeFile(QString("%1/d%2/f%3.txt").arg(root).arg(d).arg(f), lines);
    auto w = makeWindow();
    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    k1->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QTest::keyClick(k1, Qt::Key_Return);
    QVERIFY(w->isSearching());
    QCOMPARE(child<QPushButton>(*w, "pushButton")->text(), QString("中止"));
    // The engine can finish these files within one progress tick, so Escape
    // follows at once: the spool may still be starting, or the engine walking.
    QTest::keyClick(k1, Qt::Key_Escape);
    QVERIFY(!child<QPushButton>(*w, "pushButton")->isEnabled() || !w->isBusy());
    waitForEnd(*w);

    const QString text = w->results()->toPlainText();
    // The banner follows the hits, or opens the view when the search was
    // stopped before the first file.
    QVERIFY2(QRegularExpression("(^|\n)/////////////////////// 中止しました "
                                "///////////////////////////\n該当ファイル数 ")
                 .match(text)
                 .hasMatch(),
             qPrintable(text.right(300)));
    QVERIFY(!text.contains("-------------------------------------------------"));
    const QRegularExpressionMatch m = QRegularExpression("\n該当行数 ([\\d,]+)\n").match(text);
    QVERIFY(m.hasMatch());
    const int hits = QString(m.captured(1)).remove(',').toInt();
    QVERIFY2(hits < 2000 * 400, "the search ran to its end");
    // Every hit that was counted is in the view.
    QCOMPARE(text.count(":a line with the keyword foo in it"), hits);
    QVERIFY(child<QPushButton>(*w, "pushButton")->isEnabled());
    QVERIFY(!w->isSearching());
}

void tst_MainWindow::windowDestroyedDuringASearch()
{
    writeFooTree(2000, 50);
    auto w = makeWindow();
    child<QCheckBox>(*w, "chk_fname")->setChecked(true);
    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    k1->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QTest::keyClick(k1, Qt::Key_Return);
    // The engine may well finish these files within one progress tick, so the
    // window is destroyed right after the start, while the spool and its
    // engine are still coming up or walking.
    QCoreApplication::processEvents();
    QVERIFY(w->isSearching());
    // The spool and its threads are stopped, not left running behind a
    // destroyed window, and the settings are still written.
    w.reset();
    QSettings ini(appFolder() + "morfind.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("fname").toBool(), true);
}

void tst_MainWindow::lineCountShowsFolderGroups()
{
    // A final line break starts one more (empty) line, which is counted.
    writeFile(root + "/a/x.txt", "1\n2\n3\n");
    // With no break at the end this file has exactly 2 lines. x.txt counts 4 and z.txt 5, which
    // gives the total of 11.
    writeFile(root + "/a/y.txt", "1\n2");
    writeFile(root + "/b/z.txt", "1\r\n2\r\n3\r\n4\r\n");
    auto w = makeWindow();
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    // Called by name, so lineCountGrep has to stay known to the meta-object system. No keyword is
    // set, because counting lines does not need one.
    QMetaObject::invokeMethod(w.get(), "lineCountGrep");
    waitForEnd(*w);

    // The files arrive in the workers' order; the groups follow that order.
    const QStringList lines = w->results()->toPlainText().split('\n');
    QStringList order;
    for (const QString &line : lines)
        if (line.startsWith("      "))
            order << line.trimmed().section(' ', 1);
    QCOMPARE(order.size(), 3);
    const QHash<QString, int> counts{{root + "/a/x.txt", 4}, {root + "/a/y.txt", 2}, {root + "/b/z.txt", 5}};
    QString expected;
    QString lastDir;
    int dirLines = 0;
    // Rebuilds the expected text from the order that was seen. For x, y, z the subtotals are 6 and
    // 5. For x, z, y folder a appears twice and the subtotals are 4, 5 and 2, because a group ends
    // whenever the folder changes.
    for (const QString &file : order) {
        const QString dir = QFileInfo(file).path();
        // An empty lastDir means that this is the first file, with no group before it to close.
        if (!lastDir.isEmpty() && dir != lastDir) {
            expected += QString("---------------------------------------\n合計 %1\n\n").arg(dirLines);
            dirLines = 0;
        }
        expected += QString("      %1 %2\n").arg(counts.value(file)).arg(file);
        dirLines += counts.value(file);
        lastDir = dir;
    }
    // The last group is closed by the end of the list and not by a folder change, and its subtotal
    // has no dashed line above it.
    expected += QString("合計 %1\n\n"
                        "-------------------------------------------------\n"
                        "合計行数 11  該当ファイル数 3")
                    .arg(dirLines);
    QCOMPARE(w->results()->toPlainText(), expected);
    QVERIFY(!QFile::exists(appFolder() + "morfind.log"));
}

void tst_MainWindow::lineCountRowPreviewedTheWrongFile()
{
    // A count row was read as a hit line: the preview showed the file of
    // the first row, or a path cut from the row's text.
    writeFile(root + "/a/x.txt", "x one\nx two\n");
    writeFile(root + "/b/z.txt", "z one\n");
    auto w = makeWindow();
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QMetaObject::invokeMethod(w.get(), "lineCountGrep");
    waitForEnd(*w);

    QStringList rows;
    for (const QString &line : w->results()->toPlainText().split('\n'))
        if (line.startsWith("      "))
            rows << line.section(' ', -1);
    QCOMPARE(rows.size(), 2);
    const QHash<QString, QString> firstLines{{root + "/a/x.txt", "x one"}, {root + "/b/z.txt", "z one"}};
    for (int i = 1; i >= 0; --i) {
        clickResultLine(*w, "      ", i);
        QCOMPARE(w->previewedPath(), rows.at(i));
        QCOMPARE(w->preview()->document()->firstBlock().text(), firstLines.value(rows.at(i)));
        QCOMPARE(w->statusBar()->currentMessage(), rows.at(i) + "  ---- 1:1");
        QCOMPARE(w->preview()->currentHitPath(), rows.at(i));
    }
}

void tst_MainWindow::historiesAfterTwoSearches()
{
    writeFile(root + "/a.txt", "foo bar\n");
    writeFile(root + "/a.log", "bar\n");
    {
        // This window lives in its own block because the history files are checked after its
        // destruction.
        auto w = makeWindow();
        search(*w, "foo", root, "*.txt");
        search(*w, "bar", root, "*.log");
        auto *k1 = child<QComboBox>(*w, "le_keyword1");
        QCOMPARE(k1->count(), 2);
        QCOMPARE(k1->itemText(0), QString("bar"));
        QCOMPARE(k1->itemText(1), QString("foo"));
        auto *mask = child<QComboBox>(*w, "le_mask");
        QCOMPARE(mask->count(), 2);
        QCOMPARE(mask->itemText(0), QString("*.log"));
        QCOMPARE(mask->itemText(1), QString("*.txt"));
        QCompleter *completer = k1->completer();
        QVERIFY(completer);
        // The completer has to offer the same entries as the drop-down list, so its row count is
        // checked against the two searches.
        QCOMPARE(completer->model()->rowCount(), 2);
        QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);

        // The same keyword again moves to the front instead of doubling.
        search(*w, "foo", root, "*.txt");
        QCOMPARE(k1->count(), 2);
        QCOMPARE(k1->itemText(0), QString("foo"));
        QCOMPARE(mask->itemText(0), QString("*.txt"));
        QCOMPARE(mask->count(), 2);
    }
    // Written at the window's end: the keyword history file and the mask list.
    QSettings keywords(appFolder() + "keywordhistory.ini", QSettings::IniFormat);
    // The keys are numbered from 001 with the latest keyword first, the same order as in the combo
    // box.
    QCOMPARE(keywords.value("keyword/001").toString(), QString("101foo"));
    QCOMPARE(keywords.value("keyword/002").toString(), QString("101bar"));
    auto w = makeWindow();
    QCOMPARE(child<QComboBox>(*w, "le_mask")->itemText(0), QString("*.txt"));
    QCOMPARE(child<QComboBox>(*w, "le_keyword1")->itemText(0), QString("foo"));
}

void tst_MainWindow::handOffFileFeedsTheNextWindow()
{
    writeFile(root + "/a.txt", "say \"abc\"\n");
    writeFile(root + "/sub/b.txt", "\"abc\"\n");
    {
        auto w = makeWindow();
        // Two path lines that differ only by the final "/" are one path.
        search(*w, "\"abc\"", root + "\n" + root + "/\n\n" + root + "/sub", "*.txt");
        // Three of the four lines hold a path and two of those are the same folder, so two paths
        // remain, each with a final "/". The empty line is dropped.
        QCOMPARE(w->currentSearchPaths(), (QStringList{root + "/", root + "/sub/"}));
    }
    const HandOff h = StartupSteps::readHandOff(appFolder());
    QCOMPARE(h.pathlist, (QStringList{root + "/", root + "/sub/"}));
    QCOMPARE(h.mask, QString("*.txt"));
    // The hand-off keeps the quotes that were typed. They are removed only when the next window
    // puts the word into its field, as the check on "abc" shows.
    QCOMPARE(h.findword, QString("\"abc\""));

    auto w = makeWindow();
    QCOMPARE(child<QComboBox>(*w, "le_keyword1")->currentText(), QString("abc"));
    QCOMPARE(child<QPlainTextEdit>(*w, "pltePath")->toPlainText(), root + "/\n" + root + "/sub/");
    QCOMPARE(child<QComboBox>(*w, "le_mask")->currentText(), QString("*.txt"));
}

void tst_MainWindow::secondInstanceGotThePathFieldsFirstLine()
{
    // The second instance was handed the path field's first line as typed,
    // without its final "/" and perhaps never searched.
    writeFile(root + "/sub/a.txt", "foo\n");
    auto w = makeWindow();
    search(*w, "foo", root + "\n" + root + "/sub", "*.txt");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText("/typed/but/not/searched");
    QCOMPARE(w->firstSearchPath(), root + "/");
    // At start: the first start path.
    TestWindow started(QStringList{root + "/sub/", root + "/"}, "*.txt", "foo");
    QCOMPARE(started.firstSearchPath(), root + "/sub/");
}

void tst_MainWindow::keyHandling_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    QTest::newRow("Tab keyword1 -> path") << "le_keyword1" << int(Qt::Key_Tab) << 0 << "pltePath";
    QTest::newRow("Tab path -> mask") << "pltePath" << int(Qt::Key_Tab) << 0 << "le_mask";
    QTest::newRow("Tab mask -> keyword1") << "le_mask" << int(Qt::Key_Tab) << 0 << "le_keyword1";
    QTest::newRow("Ctrl+K mask -> results")
        << "le_mask" << int(Qt::Key_K) << int(Qt::ControlModifier) << "resultView";
    QTest::newRow("Ctrl+K keyword3 -> results")
        << "le_keyword3" << int(Qt::Key_K) << int(Qt::ControlModifier) << "resultView";
    QTest::newRow("Ctrl+K results -> keyword1")
        << "resultView" << int(Qt::Key_K) << int(Qt::ControlModifier) << "le_keyword1";
    QTest::newRow("Ctrl+Shift+K preview -> keyword1")
        << "previewView" << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << "le_keyword1";
}

void tst_MainWindow::keyHandling()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    auto w = makeWindow();
    child<QPushButton>(*w, "btnKeyword2")->click(); // shows the keyword-3 field
    child<QGroupBox>(*w, "grpExclusive")->setChecked(true);
    QWidget *source = child<QWidget>(*w, qPrintable(from));
    QWidget *target = child<QWidget>(*w, qPrintable(to));
    source->setFocus();
    QTRY_VERIFY(source->hasFocus());
    const QString before
        = from == "pltePath" ? child<QPlainTextEdit>(*w, "pltePath")->toPlainText() : QString();
    QTest::keyClick(source, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(target->hasFocus());
    if (from == "pltePath")
        QCOMPARE(child<QPlainTextEdit>(*w, "pltePath")->toPlainText(), before);
    QVERIFY(w->asked.isEmpty());
}

void tst_MainWindow::escapeInFirstKeywordAsksBeforeClosing()
{
    auto w = makeWindow();
    child<QPushButton>(*w, "btnKeyword2")->click();
    // In the second keyword field Escape neither asks nor closes; only the first field leads to
    // the question.
    QTest::keyClick(child<QComboBox>(*w, "le_keyword2"), Qt::Key_Escape);
    QVERIFY(w->asked.isEmpty());
    QVERIFY(w->isVisible());

    w->answers << QMessageBox::No;
    QTest::keyClick(child<QComboBox>(*w, "le_keyword1"), Qt::Key_Escape);
    QCOMPARE(w->asked, QStringList{"終了します。よろしいですか？。"});
    QVERIFY(w->isVisible());

    w->answers << QMessageBox::Yes;
    QTest::keyClick(child<QComboBox>(*w, "le_keyword1"), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void tst_MainWindow::toggleShortcutsFlipTheStore()
{
    auto w = makeWindow();
    ConfigStore &store = ConfigStore::instance();
    const bool caseBefore = store.caseinsensitive;
    const bool regexpBefore = store.regexp;
    QWidget *k1 = child<QComboBox>(*w, "le_keyword1");
    // A shortcut clicks the button after a short animation, so each press
    // is waited for.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(k1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(store.caseinsensitive, i % 2 == 0 ? !caseBefore : caseBefore);
    }
    const QImage caseIcon = child<QPushButton>(*w, "btn_case")->icon().pixmap(24, 16).toImage();
    const QImage expectedIcon
        = QIcon(!caseBefore ? ":/icon/AaOn.png" : ":/icon/AaOff.png").pixmap(24, 16).toImage();
    QCOMPARE(caseIcon, expectedIcon);

    // The keyword field's own keys reach the same slots, once each: the
    // combo box hands them to its line edit, which lets them go on unhandled.
    QTest::keyClick(k1, Qt::Key_W, Qt::AltModifier);
    QVERIFY(store.wordFlag);
    QTest::keyClick(k1, Qt::Key_BracketLeft, Qt::AltModifier);
    QCOMPARE(store.regexp, !regexpBefore);
    QTest::keyClick(k1, Qt::Key_O, Qt::AltModifier);
    QCOMPARE(store.caseinsensitive, caseBefore);
    QVERIFY(child<QComboBox>(*w, "le_keyword1")->currentText().isEmpty());
}

void tst_MainWindow::marksFollowTheKeywordFields()
{
    writeFile(root + "/a.txt", "foo and bar\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    // Block 0 is the "::" line with the file name, so the first hit is block 1.
    const QTextBlock hit = w->results()->document()->findBlockByNumber(1);
    QCOMPARE(hit.text(), QString("      1:    1:foo and bar"));
    QCOMPARE(marksOf(hit), QString("foo=1"));

    // The second word is marked only while its condition is switched on.
    child<QPushButton>(*w, "btnKeyword2")->click();
    child<QGroupBox>(*w, "groupBox")->setChecked(true);
    child<QComboBox>(*w, "le_keyword2")->setEditText("bar");
    w->refreshFindMarks();
    QCOMPARE(marksOf(hit), QString("foo=1 bar=2"));
    child<QGroupBox>(*w, "groupBox")->setChecked(false);
    w->refreshFindMarks();
    QCOMPARE(marksOf(hit), QString("foo=1"));
    // With an empty keyword no word is marked at all, rather than the last one staying marked.
    child<QComboBox>(*w, "le_keyword1")->setEditText(QString());
    w->refreshFindMarks();
    QCOMPARE(marksOf(hit), QString());

    // The preview is marked from the same fields at each preview step.
    child<QComboBox>(*w, "le_keyword1")->setEditText("and");
    clickResultLine(*w, "      1:");
    // "and" was never searched for. It is marked because the preview reads the fields as they are
    // now, not the keyword of the finished search.
    QCOMPARE(marksOf(w->preview()->document()->firstBlock()), QString("and=1"));
}

void tst_MainWindow::marksMissedHitsTheSearchFound_data()
{
    QTest::addColumn<QString>("keyword1");
    QTest::addColumn<QString>("keyword2"); // empty: no second condition
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("marks");
    QTest::newRow("alternation in regular-expression mode")
        << "mem(cpy|set)\\("
        << "" << true << false << "memcpy(a); memset(b); memmove(c);"
        << "memcpy(=1 memset(=1";
    QTest::newRow("a bar in plain mode is a bar") << "a|b"
                                                  << "" << false << false << "x a|b ab"
                                                  << "a|b=1";
    QTest::newRow("whole word in regular-expression mode") << "fo+"
                                                           << "" << true << true << "foo food fo"
                                                           << "foo=1 fo=1";
    QTest::newRow("keyword 2 as an expression") << "foo"
                                                << "ba(r|z)" << true << false << "foo bar baz"
                                                << "foo=1 bar=2 baz=2";
    QTest::newRow("keyword 2 inside a word with whole words on") << "foo"
                                                                 << "bar" << false << true << "foo rebar"
                                                                 << "foo=1 bar=2";
}

void tst_MainWindow::marksMissedHitsTheSearchFound()
{
    // In regular-expression mode the marks escaped every "|", so an
    // alternation the search had matched was marked nowhere.
    QFETCH(QString, keyword1);
    QFETCH(QString, keyword2);
    QFETCH(bool, regexp);
    QFETCH(bool, wholeWord);
    QFETCH(QString, line);
    QFETCH(QString, marks);
    writeFile(root + "/a.txt", line.toUtf8() + "\n");
    auto w = makeWindow();
    ConfigStore::instance().regexp = regexp;
    ConfigStore::instance().wordFlag = wholeWord;
    if (!keyword2.isEmpty()) {
        child<QPushButton>(*w, "btnKeyword2")->click();
        child<QGroupBox>(*w, "groupBox")->setChecked(true);
        child<QComboBox>(*w, "le_keyword2")->setEditText(keyword2);
    }
    search(*w, keyword1, root, "*.txt");
    const QTextBlock hit = w->results()->document()->findBlockByNumber(1);
    QCOMPARE(hit.text().mid(14), line);
    QCOMPARE(marksOf(hit), marks);
    clickResultLine(*w, "      1:");
    QCOMPARE(marksOf(w->preview()->document()->firstBlock()), marks);
    ConfigStore::instance().wordFlag = false;
}

void tst_MainWindow::previewLandsOnTheHitLine_data()
{
    QTest::addColumn<QByteArray>("lineBreak");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CRLF") << QByteArray("\r\n");
}

void tst_MainWindow::previewLandsOnTheHitLine()
{
    QFETCH(QByteArray, lineBreak);
    QByteArray bytes;
    for (int i = 1; i <= 200; ++i)
        bytes += (i == 120 || i == 7 ? QByteArray("      target here") : "line " + QByteArray::number(i))
                 + lineBreak;
    writeFile(root + "/long.txt", bytes);
    auto w = makeWindow();
    search(*w, "target", root, "*.txt");

    clickResultLine(*w, "::");
    QCOMPARE(w->previewedPath(), root + "/long.txt");
    QCOMPARE(w->statusBar()->currentMessage(), root + "/long.txt  ---- 1:1");
    QCOMPARE(w->preview()->textCursor().blockNumber(), 0);
    QCOMPARE(w->preview()->document()->blockCount(), 201);

    clickResultLine(*w, "    120:");
    QCOMPARE(w->statusBar()->currentMessage(), root + "/long.txt  ---- 120:7");
    QCOMPARE(w->preview()->textCursor().blockNumber(), 119);
    QCOMPARE(w->preview()->textCursor().positionInBlock(), 0);
    QCOMPARE(w->preview()->textCursor().block().text(), QString("      target here"));
    QCOMPARE(w->preview()->currentHitLine(), 120);
    QCOMPARE(w->preview()->currentHitColumn(), 7);
}

void tst_MainWindow::previewKeepsAnEditWithinTheSameFile()
{
    writeFile(root + "/a.txt", "foo one\nsecond\nfoo three\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QTextCursor edit(w->preview()->document()->findBlockByNumber(1));
    edit.insertText("EDITED ");
    QVERIFY(w->preview()->document()->isModified());

    // This hit is in the file already shown, so only the cursor moves. Loading the file again
    // would lose the edit, and no question is asked.
    clickResultLine(*w, "      3:");
    QCOMPARE(w->preview()->textCursor().blockNumber(), 2);
    QCOMPARE(w->preview()->document()->findBlockByNumber(1).text(), QString("EDITED second"));
    QVERIFY(w->preview()->document()->isModified());

    // The same result line twice does nothing the second time: the preview
    // cursor, moved by the user, stays where it is.
    QTextCursor moved(w->preview()->document()->findBlockByNumber(0));
    w->preview()->setTextCursor(moved);
    // Moves the cursor within the same result line. That is a real cursor move, but it names the
    // same hit, so the preview must not jump back to it.
    QTextCursor same = w->results()->textCursor();
    same.movePosition(QTextCursor::EndOfBlock);
    w->results()->setTextCursor(same);
    QCOMPARE(w->preview()->textCursor().blockNumber(), 0);
    QVERIFY(w->asked.isEmpty());
    // Without this the window's destructor would show a real message box, and with nobody to
    // answer it the test would hang.
    w->preview()->document()->setModified(false);
}

void tst_MainWindow::previewIgnoresSummaryLinesAndUnfocusedMoves()
{
    writeFile(root + "/a.txt", "foo\n");
    writeFile(root + "/b.log", "foo\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QCOMPARE(w->previewedPath(), root + "/a.txt");

    clickResultLine(*w, "該当行数");
    // A summary line names no file: the status bar is cleared, while the preview keeps the file it
    // had.
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    QCOMPARE(w->previewedPath(), root + "/a.txt");

    // A cursor move while the result view has no focus previews nothing.
    child<QComboBox>(*w, "le_keyword1")->setFocus();
    QTRY_VERIFY(!w->results()->hasFocus());
    // The new text points to b.log, a file not previewed so far, so any reaction to the move below
    // would change previewedPath().
    w->results()->setPlainText(QString("::%1/b.log\n      1:    1:foo").arg(root));
    QTextCursor c(w->results()->document()->findBlockByNumber(1));
    w->results()->setTextCursor(c);
    QCOMPARE(w->previewedPath(), root + "/a.txt");
}

void tst_MainWindow::closeWithAnEditedPreview_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Cancel keeps the window") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("Yes saves and closes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("No closes without saving") << int(QMessageBox::No) << true << false;
}

void tst_MainWindow::closeWithAnEditedPreview()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    // A new cursor stands at the start of the document, so the line becomes "new foo line".
    QTextCursor(w->preview()->document()).insertText("new ");

    w->answers << QMessageBox::StandardButton(answer);
    w->close();
    QCOMPARE(w->asked, QStringList{path + " \nは修正されています。保存しますか？"});
    QCOMPARE(w->icons.value(0), QMessageBox::Information);
    QCOMPARE(w->isVisible(), !closes);
    QCOMPARE(readFile(path), saved ? QByteArray("new foo line\n") : QByteArray("foo line\n"));
    // Only a save clears the flag. After No the window is closed but the document still counts as
    // modified, which destructorsAsksAgainAfterNo() relies on.
    QCOMPARE(w->preview()->document()->isModified(), !saved);
    w->preview()->document()->setModified(false);
}

void tst_MainWindow::destructorAsksAgainAfterNo()
{
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    TestPrompter prompter;
    auto w = makeWindow(&prompter);
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QTextCursor(w->preview()->document()).insertText("new ");
    prompter.answers << QMessageBox::No << QMessageBox::Yes;
    w->close();
    QVERIFY(!w->isVisible());
    QCOMPARE(readFile(path), QByteArray("foo line\n"));

    w.reset();
    const QString question = path + " \nは修正されています。保存しますか？";
    QCOMPARE(prompter.asked, (QStringList{question, question}));
    QCOMPARE(readFile(path), QByteArray("new foo line\n"));
    QVERIFY(QFile::exists(appFolder() + "morfind.ini"));
}

void tst_MainWindow::destructorDuringASearchAsksTheGivenPrompter()
{
    // The destructor's question reached only the window's own message box,
    // not the answers the test had given.
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    writeFooTree(500, 50);
    TestPrompter prompter;
    auto w = makeWindow(&prompter);
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "::" + path);
    QTextCursor(w->preview()->document()).insertText("new ");

    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    QTest::keyClick(k1, Qt::Key_Return);
    QVERIFY(w->isSearching());
    prompter.answers << QMessageBox::No;
    w.reset();
    QCOMPARE(prompter.asked, QStringList{path + " \nは修正されています。保存しますか？"});
    QCOMPARE(readFile(path), QByteArray("foo line\n"));
}

void tst_MainWindow::switchingFilesAsksAboutTheEdit()
{
    const QString a = root + "/a.txt";
    const QString b = root + "/b.txt";
    writeFile(a, "foo a\n");
    writeFile(b, "foo b\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "::" + a);
    QTextCursor(w->preview()->document()).insertText("x");

    // Cancel keeps the edited file in the preview.
    w->answers << QMessageBox::Cancel;
    clickResultLine(*w, "::" + b);
    QCOMPARE(w->asked, QStringList{a + " \nは修正されています。保存しますか？"});
    QCOMPARE(w->previewedPath(), a);
    // The preview still holds the edit, although the result view's cursor already stands on the
    // other file.
    QCOMPARE(w->preview()->document()->toPlainText(), QString("xfoo a\n"));

    // A new search clears the preview path but not the edit: the next file
    // still asks, and No lets it go.
    search(*w, "foo", root, "*.txt");
    w->answers << QMessageBox::No;
    clickResultLine(*w, "::" + b);
    // Two questions in all, one for each attempt to switch files; the second search itself asked
    // none.
    QCOMPARE(w->asked.size(), 2);
    QCOMPARE(w->previewedPath(), b);
    QCOMPARE(w->preview()->document()->toPlainText(), QString("foo b\n"));
    QVERIFY(!w->preview()->document()->isModified());
    // Neither Cancel nor No may write to the disk.
    QCOMPARE(readFile(a), QByteArray("foo a\n"));
}

void tst_MainWindow::savePreviewKeepsTheFilesForm_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("expected");
    // Input and expected bytes are made with the same codec, so the comparison shows whether
    // saving kept the file's encoding and its line breaks.
    QTextCodec *sjis = QTextCodec::codecForName("Shift-JIS");
    QTest::newRow("Shift-JIS with CRLF")
        << sjis->fromUnicode(QString::fromUtf8("一行目 foo\r\n日本語の二行目\r\n"))
        << sjis->fromUnicode(QString::fromUtf8("追加一行目 foo\r\n日本語の二行目\r\n"));
    // The three bytes of the mark are put in front by hand, because toUtf8() does not write them.
    QTest::newRow("UTF-8 with a byte-order mark and LF")
        << QByteArray("\xef\xbb\xbf") + QString::fromUtf8("一行目 foo\n日本語の二行目\n").toUtf8()
        << QByteArray("\xef\xbb\xbf") + QString::fromUtf8("追加一行目 foo\n日本語の二行目\n").toUtf8();
}

void tst_MainWindow::savePreviewKeepsTheFilesForm()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, expected);
    const QString path = root + "/jp.txt";
    writeFile(path, original);
    // Sets explicit permissions, since a save that replaces the file with a new one could
    // otherwise give it the defaults.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(path);
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    // Checks that the file was decoded correctly before anything is edited; a wrong encoding would
    // show here first.
    QCOMPARE(w->preview()->document()->firstBlock().text(), QString::fromUtf8("一行目 foo"));
    QTextCursor(w->preview()->document()).insertText(QString::fromUtf8("追加"));

    QVERIFY(w->savePreview());
    QCOMPARE(readFile(path), expected);
    // The backup must equal the old content byte for byte, not a re-encoded copy of it.
    QCOMPARE(readFile(path + ".bak"), original);
    QCOMPARE(QFile::permissions(path), permissions);
    QCOMPARE(w->statusBar()->currentMessage(), QString("セーブしました"));
    QVERIFY(!w->preview()->document()->isModified());
    QVERIFY(w->asked.isEmpty());
}

void tst_MainWindow::lossySaveIsRefused_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("typed");
    // 0xff cannot occur in UTF-8, so this byte has no text form that could be written back
    // unchanged. In the other row the file is fine, but the typed character has no Shift-JIS code.
    QTest::newRow("invalid UTF-8 byte in the file") << QByteArray("foo ok\nbad \xff here\n") << QString("x");
    QTest::newRow("emoji typed into a Shift-JIS file")
        << QByteArray("foo\r\n\x93\xfa\x96\x7b\r\n") << QString::fromUtf8("😀");
}

void tst_MainWindow::lossySaveIsRefused()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, typed);
    const QString path = root + "/a.txt";
    writeFile(path, original);
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QTextCursor(w->preview()->document()).insertText(typed);

    // No answer is queued, so the warning gets its default button. The refusal shows in the return
    // value, and the edit stays in the preview.
    QVERIFY(!w->savePreview());
    QCOMPARE(w->asked.size(), 1);
    QCOMPARE(w->icons.value(0), QMessageBox::Warning);
    QVERIFY2(w->asked.value(0).contains(path), qPrintable(w->asked.value(0)));
    QVERIFY(w->preview()->document()->isModified());
    QCOMPARE(readFile(path), original);
    // A refused save leaves no backup behind either.
    QVERIFY(!QFile::exists(path + ".bak"));

    // Closing asks; Yes runs the refused save again and keeps the window open.
    w->answers << QMessageBox::Yes;
    w->close();
    // Yes alone does not close the window: the save has to succeed, otherwise the edit would be
    // lost.
    QVERIFY(w->isVisible());
    QCOMPARE(readFile(path), original);
    w->preview()->document()->setModified(false);
}

void tst_MainWindow::ctrlSDidNotSaveThePreview_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("in the preview") << "previewView";
    QTest::newRow("in the result view") << "resultView";
    QTest::newRow("in keyword 1") << "le_keyword1";
}

void tst_MainWindow::ctrlSDidNotSaveThePreview()
{
    QFETCH(QString, from);
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");

    // Unchanged: nothing to write.
    QWidget *target = child<QWidget>(*w, qPrintable(from));
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w->statusBar()->currentMessage(), "保存する変更はありません: " + path);
    QVERIFY(!QFile::exists(path + ".bak"));

    w->preview()->setFocus();
    QTRY_VERIFY(w->preview()->hasFocus());
    QTest::keyClicks(w->preview(), "new ");
    QVERIFY(w->preview()->document()->isModified());
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readFile(path), QByteArray("new foo line\n"));
    QCOMPARE(readFile(path + ".bak"), QByteArray("foo line\n"));
    QCOMPARE(w->statusBar()->currentMessage(), QString("セーブしました"));
    QVERIFY(!w->preview()->document()->isModified());
    QVERIFY(w->asked.isEmpty());
}

void tst_MainWindow::refusedSaveDidNotNameThePreviewedFile()
{
    // After the refusal the status bar still showed the result line's
    // position, which after a new search may belong to another file.
    const QString a = root + "/a.txt";
    const QByteArray original("foo ok\nbad \xff here\n");
    writeFile(a, original);
    writeFile(root + "/b.txt", "bar\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    w->preview()->setFocus();
    QTRY_VERIFY(w->preview()->hasFocus());
    QTest::keyClicks(w->preview(), "x");
    // The edited preview stays through the next search.
    search(*w, "bar", root, "*.txt");
    w->answers << QMessageBox::Cancel;
    clickResultLine(*w, "::" + root + "/b.txt");
    QCOMPARE(w->statusBar()->currentMessage(), root + "/b.txt  ---- 1:1");
    QCOMPARE(w->preview()->currentHitPath(), a);

    QTest::keyClick(w->preview(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w->icons.value(1), QMessageBox::Warning);
    QCOMPARE(w->statusBar()->currentMessage(), "保存しませんでした: " + a);
    QCOMPARE(readFile(a), original);
    w->preview()->document()->setModified(false);
}

void tst_MainWindow::newSearchKeptTheOldPreview()
{
    writeFile(root + "/a.txt", "foo\n");
    writeFile(root + "/b.txt", "bar\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QCOMPARE(w->preview()->toPlainText(), QString("foo\n"));

    search(*w, "bar", root, "*.txt");
    QCOMPARE(w->preview()->toPlainText(), QString());
    QCOMPARE(w->previewedPath(), QString());
    QCOMPARE(w->preview()->currentHitPath(), QString());
    // Ctrl+S on the emptied preview writes nothing and says why.
    QTest::keyClick(w->preview(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w->statusBar()->currentMessage(), QString("プレビューしているファイルがありません"));
    QCOMPARE(readFile(root + "/a.txt"), QByteArray("foo\n"));

    // The first hit of the new search previews its file.
    clickResultLine(*w, "      1:");
    QCOMPARE(w->previewedPath(), root + "/b.txt");
    QCOMPARE(w->preview()->toPlainText(), QString("bar\n"));
}

namespace {

// Where a widget sits in its window, and how large it is.
QRect placeIn(QWidget *widget, QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Whole text lines a view shows.
int visibleLines(QPlainTextEdit *view)
{
    return view->viewport()->height() / view->fontMetrics().lineSpacing();
}

// The widget's text, drawn with its own font, fits inside it.
bool textFits(QWidget *widget, const QString &text, bool wrap, QString *why)
{
    const QRect room = widget->contentsRect();
    const QRect needed = widget->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                            wrap ? int(Qt::TextWordWrap) : 0, text);
    *why = QString("%1 needs %2x%3 in %4x%5")
               .arg(text)
               .arg(needed.width())
               .arg(needed.height())
               .arg(room.width())
               .arg(room.height());
    return needed.width() <= room.width() && needed.height() <= room.height();
}

} // namespace

void tst_MainWindow::resultListGotTheLeastRoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("conditions");  // the two condition boxes shown
    QTest::addColumn<int>("previewLines"); // at least
    QTest::newRow("1000 x 800") << QSize(1000, 800) << false << 8;
    QTest::newRow("1024 x 700 with the conditions") << QSize(1024, 700) << true << 6;
    QTest::newRow("1600 x 1000") << QSize(1600, 1000) << false << 12;
}

void tst_MainWindow::resultListGotTheLeastRoom()
{
    // At 1000 x 800 the preview showed 14 lines and the results 8; with the
    // condition boxes open at 1024 x 700 the preview kept 4.
    QFETCH(QSize, size);
    QFETCH(bool, conditions);
    QFETCH(int, previewLines);
    auto w = makeWindow();
    w->resize(size);
    QTRY_COMPARE(w->size(), size);
    if (conditions)
        QTest::mouseClick(child<QPushButton>(*w, "btnKeyword2"), Qt::LeftButton);
    QCoreApplication::processEvents();
    const int results = visibleLines(w->results());
    const int preview = visibleLines(w->preview());
    QVERIFY2(results > preview && preview >= previewLines,
             qPrintable(QString("%1 result lines, %2 preview lines").arg(results).arg(preview)));
    // The views keep most of the window's height.
    const int views = w->results()->height() + w->preview()->height();
    QVERIFY2(views > size.height() * (conditions ? 50 : 60) / 100,
             qPrintable(QString("views %1 of %2").arg(views).arg(size.height())));
}

void tst_MainWindow::viewsMovedDuringASearch()
{
    // The thread counts and progress bars pushed the views down once a
    // search ran; the bars cut their own text and the key hint was cut off.
    writeFooTree(2000, 50);
    auto w = makeWindow();
    w->resize(1000, 800);
    QTRY_COMPARE(w->size(), QSize(1000, 800));
    QCoreApplication::processEvents();
    const QRect results = placeIn(w->results(), w.get());
    const QRect preview = placeIn(w->preview(), w.get());
    auto *info = child<QLabel>(*w, "label_info");
    QString why;
    QVERIFY2(textFits(info, info->text(), info->wordWrap(), &why), qPrintable(why));

    // Looks at the window while the search runs, inside the nested event
    // loops of the end-of-search pass too (the engine may be done with
    // these files before the first progress tick).
    auto *threads = child<QLabel>(*w, "lblThreadCnt");
    const QList<QProgressBar *> bars = w->findChildren<QProgressBar *>();
    QCOMPARE(bars.size(), 3);
    QStringList seen;
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, [&]() {
        if (!seen.isEmpty() || !w->isSearching())
            return;
        if (placeIn(w->results(), w.get()) != results)
            seen << "the result view moved";
        if (placeIn(w->preview(), w.get()) != preview)
            seen << "the preview moved";
        QString why;
        for (QProgressBar *bar : bars) {
            if (!bar->isVisible())
                seen << "a bar is hidden";
            else if (!textFits(bar, bar->text(), false, &why))
                seen << why;
        }
        seen << "looked";
    });
    watcher.start();
    search(*w, "foo", root, "*.txt");
    watcher.stop();
    QCOMPARE(seen, QStringList{"looked"});
    QCoreApplication::processEvents();
    QCOMPARE(placeIn(w->results(), w.get()), results);
    QCOMPARE(placeIn(w->preview(), w.get()), preview);
    // The thread counts stay after the end: one line, the list in its tooltip.
    QVERIFY2(textFits(threads, threads->text(), false, &why), qPrintable(why));
    QVERIFY(threads->toolTip().startsWith("スレッド処理数\n  ID 1: "));
}

void tst_MainWindow::pathFieldWasFourLinesForOnePath_data()
{
    QTest::addColumn<int>("paths");
    QTest::addColumn<int>("shown"); // lines the field is tall
    QTest::newRow("one path") << 1 << 2;
    QTest::newRow("three paths") << 3 << 3;
    QTest::newRow("six paths") << 6 << 6;
    QTest::newRow("nine paths") << 9 << 6;
}

void tst_MainWindow::pathFieldWasFourLinesForOnePath()
{
    QFETCH(int, paths);
    QFETCH(int, shown);
    auto w = makeWindow();
    w->resize(1000, 800);
    auto *field = child<QPlainTextEdit>(*w, "pltePath");
    QStringList text;
    for (int i = 0; i < paths; ++i)
        text << QString("/src/folder%1/").arg(i);
    field->setPlainText(text.join('\n'));
    QCoreApplication::processEvents();
    const int lineSpacing = qMax(field->fontMetrics().height(), field->fontMetrics().lineSpacing());
    const int room = field->viewport()->height() - 2 * int(field->document()->documentMargin());
    QVERIFY2(room >= shown * lineSpacing && room < (shown + 1) * lineSpacing,
             qPrintable(QString("%1 px for lines of %2 px").arg(room).arg(lineSpacing)));
    // Up to six paths show without scrolling.
    QCOMPARE(field->verticalScrollBar()->maximum() > 0, paths > shown);
}

void tst_MainWindow::rebuildingTheChromeKeptTheOldMenus()
{
    // The menu bar's clear() left the old menus alive and the back menu was
    // made again: three builds gave nine menus.
    auto w = makeWindow();
    // Menus of the window's own making; some platforms give the menu bar an
    // untitled overflow menu of its own.
    auto windowMenus = [&w]() {
        int count = 0;
        for (QMenu *menu : w->findChildren<QMenu *>())
            count += menu->parent() != w->menuBar() || !menu->title().isEmpty();
        return count;
    };
    auto inventory = [&w, &windowMenus]() {
        return QString("menus %1, in the menu bar %2, actions %3, corner buttons %4, views %5, "
                       "splitters %6")
            .arg(windowMenus())
            .arg(w->menuBar()->actions().size())
            .arg(w->findChildren<QAction *>().size())
            .arg(w->menuBar()->cornerWidget(Qt::TopLeftCorner)->findChildren<QToolButton *>().size())
            .arg(w->findChildren<GrepEditor *>().size())
            .arg(w->findChildren<QSplitter *>().size());
    };
    const QString once = inventory();
    // File, Tools, Help and the back button's menu.
    QVERIFY2(once.startsWith("menus 4, in the menu bar 3, "), qPrintable(once));
    w->rebuildViews();
    w->rebuildViews();
    QCOMPARE(inventory(), once);
    QStringList titles;
    for (QAction *menu : w->menuBar()->actions())
        titles << menu->text();
    QCOMPARE(titles, (QStringList{"(&F) ファイル", "(&T) ツール", "(&H) ヘルプ"}));
    QVERIFY(child<QToolButton>(*w, "arrowBackBtn")->menu());

    // The new views are watched and preview like the first ones.
    writeFile(root + "/a.txt", "foo\n");
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QCOMPARE(w->previewedPath(), root + "/a.txt");
    QTest::keyClick(w->results(), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(child<QComboBox>(*w, "le_keyword1")->hasFocus());
}

void tst_MainWindow::returnInKeyword1WithItsCompletionPopupOpenCrashed()
{
    // The search that Return starts replaces the completer whose pop-up is
    // handling that Return; it was deleted under its own event filter.
    writeFile(root + "/a.txt", "foo\nfoobar\n");
    auto w = makeWindow();
    search(*w, "foobar", root, "*.txt");
    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    k1->setEditText(QString());
    k1->lineEdit()->setFocus();
    QTRY_VERIFY(k1->lineEdit()->hasFocus());
    QTest::keyClicks(k1->lineEdit(), "foob");
    QCompleter *completer = k1->completer();
    QVERIFY(completer);
    QTRY_VERIFY(completer->popup()->isVisible());
    const QPointer<QCompleter> replaced = completer;
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    QVERIFY(w->isBusy());
    QVERIFY(!completer->popup()->isVisible());
    waitForEnd(*w);
    QVERIFY2(
        w->results()->toPlainText().startsWith(QString("::%1/a.txt\n      2:    1:foobar\n----").arg(root)),
        qPrintable(w->results()->toPlainText()));
    // The new search's completer took its place; the old one is freed.
    QVERIFY(k1->completer() != completer);
    QTRY_VERIFY(replaced.isNull());
}

void tst_MainWindow::returnInKeyword2WithItsCompletionPopupOpenDidNotSearch()
{
    // The completer hands Return straight to the line edit, past the
    // window's key handling: the pop-up closed and no search started.
    writeFile(root + "/a.txt", "foo\nbarrel\n");
    auto useKeyword2 = [this](MainWindow &w) {
        child<QPushButton>(w, "btnKeyword2")->click();
        child<QGroupBox>(w, "groupBox")->setChecked(true);
    };
    {
        auto first = makeWindow();
        useKeyword2(*first);
        child<QComboBox>(*first, "le_keyword2")->setEditText("barrel");
        search(*first, "foo", root, "*.txt");
    }
    auto w = makeWindow();
    useKeyword2(*w);
    child<QComboBox>(*w, "le_keyword1")->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    auto *k2 = child<QComboBox>(*w, "le_keyword2");
    k2->lineEdit()->setFocus();
    QTRY_VERIFY(k2->lineEdit()->hasFocus());
    QTest::keyClicks(k2->lineEdit(), "bar");
    QCompleter *completer = k2->completer();
    QVERIFY(completer);
    QTRY_VERIFY(completer->popup()->isVisible());
    // The window shows the first search's log from the start.
    w->results()->clear();
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    QTRY_VERIFY(w->isBusy() || w->results()->toPlainText().contains("該当行数"));
    waitForEnd(*w);
    QVERIFY(!completer->popup()->isVisible());
    QVERIFY2(
        w->results()->toPlainText().startsWith(QString("::%1/a.txt\n      1:    1:foo\n"
                                                       "-------------------------------------------------\n"
                                                       "追加条件：「bar」が 10 行以内にある場合\n")
                                                   .arg(root)),
        qPrintable(w->results()->toPlainText()));
}

void tst_MainWindow::stopDidNotStopTheEndOfSearchPass_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("stop button") << "stop button";
    QTest::newRow("closing the window") << "close";
}

void tst_MainWindow::stopDidNotStopTheEndOfSearchPass()
{
    // Once the engine had ended, every remaining line was still written,
    // whatever the user pressed.
    QFETCH(QString, how);
    writeFooTree(100, 10);
    auto w = makeWindow();
    auto *button = child<QPushButton>(*w, "pushButton");

    // Runs inside the end-of-search pass, each time it lets the event loop
    // run: acts once the pass has written two portions of its own.
    int passStart = -1;
    int shownAtStop = -1;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, [&]() {
        if (shownAtStop >= 0 || button->text() != "表示中...")
            return;
        const int shown = w->results()->blockCount();
        if (passStart < 0)
            passStart = shown;
        if (shown < passStart + 1600)
            return;
        shownAtStop = shown;
        if (how == "Escape")
            QTest::keyClick(w->results(), Qt::Key_Escape);
        else if (how == "stop button")
            QTest::mouseClick(button, Qt::LeftButton);
        else
            w->close();
    });
    watcher.start();
    search(*w, "foo", root, "*.txt");
    watcher.stop();
    QVERIFY2(shownAtStop > 0, "the end-of-search pass was not seen");

    // The lines shown stay, nothing more is written, the abort banner and
    // the summary of the whole search follow.
    const QStringList shown = w->results()->toPlainText().split('\n');
    QCOMPARE(shown.indexOf("/////////////////////// 中止しました ///////////////////////////"), shownAtStop);
    for (int i = 0; i < shownAtStop; ++i)
        QVERIFY2(shown.at(i).startsWith("::") || shown.at(i).startsWith("  "), qPrintable(shown.at(i)));
    QCOMPARE(shown.value(shownAtStop + 1), QString("該当ファイル数 100 / 100"));
    QVERIFY(!shown.contains("-------------------------------------------------"));
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QString("検索開始"));
    QCOMPARE(w->isVisible(), how != "close");
}

void tst_MainWindow::endOfSearchPassWroteEveryLine()
{
    // A pass of many portions writes each line once and leaves the view as
    // it found it: repainted, its layout reporting, the first hit shown.
    writeFooTree(100, 10);
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");

    GrepEditor *view = w->results();
    int hits = 0;
    int files = 0;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        hits += b.text().endsWith(":foo");
        files += b.text().startsWith("::");
    }
    QCOMPARE(hits, 40000);
    QCOMPARE(files, 100);
    QVERIFY(view->viewport()->updatesEnabled());
    QVERIFY(!view->document()->documentLayout()->signalsBlocked());
    QVERIFY(view->verticalScrollBar()->maximum() > 40000 - 100);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
}

void tst_MainWindow::resultRunFollowsTheEndWhereLeft_data()
{
    QTest::addColumn<QStringList>("scrolls");
    QTest::addColumn<bool>("follows");
    QTest::newRow("left at the end") << QStringList() << true;
    QTest::newRow("scrolled to the top") << QStringList{"top"} << false;
    QTest::newRow("scrolled up, then back to the end") << QStringList{"top", "end"} << true;
}

void tst_MainWindow::resultRunFollowsTheEndWhereLeft()
{
    // The end-of-search pass's run of appends: at each of its shows the
    // view follows the end of the lines as long as the user leaves it
    // there and stays where the user scrolled it to otherwise; at its end
    // the lines shown are coloured and nothing is left to undo.
    QFETCH(QStringList, scrolls);
    QFETCH(bool, follows);
    auto w = makeWindow();
    GrepEditor *view = w->results();
    QScrollBar *bar = view->verticalScrollBar();
    QVector<QString> lines;
    for (int i = 0; i < 1200; ++i)
        lines << (i % 10 == 0 ? QString("::/src/file%1.c").arg(i) : QString("  %1:    1:foo").arg(i, 5));
    // The lines written while the search ran.
    ResultAppender::append(view, lines, 0, 200);

    // The view's first line when it stays at the top, its last one (the
    // document's) when it follows the end.
    auto misplaced = [view, follows]() {
        const int last = view->document()->blockCount() - 1;
        const int top = view->cursorForPosition(QPoint(1, 1)).blockNumber();
        const int bottom = view->cursorForPosition(QPoint(1, view->viewport()->height() - 2)).blockNumber();
        if (follows ? bottom == last : top == 0)
            return QString();
        return QString("lines %1 to %2 of %3 shown").arg(top).arg(bottom).arg(last + 1);
    };
    QStringList wrong;
    {
        ResultAppender run(view);
        for (int next = 200; next < 1000; next += 200) {
            // The event loop runs between portions, long enough for the
            // next portion to bring the view up to date.
            QTest::qWait(ResultAppender::showIntervalMs + 10);
            if (!scrolls.isEmpty())
                bar->setValue(scrolls.takeFirst() == "top" ? 0 : bar->maximum());
            run.add(lines, next, next + 200);
            if (scrolls.isEmpty() && !misplaced().isEmpty())
                wrong << misplaced();
        }
        // The last portion comes too soon to be shown before the run ends.
        run.add(lines, 1000, 1200);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    QVERIFY2(misplaced().isEmpty(), qPrintable(misplaced()));
    QCOMPARE(view->document()->blockCount(), lines.size());
    QCOMPARE(view->document()->lastBlock().text(), lines.last());
    QVERIFY(view->viewport()->updatesEnabled());
    QVERIFY(!view->document()->isUndoAvailable());

    // The first file line shown is coloured as one.
    QTextBlock file = view->cursorForPosition(QPoint(1, 1)).block();
    while (file.isValid() && !file.text().startsWith("::"))
        file = file.next();
    QVERIFY(file.isValid());
    bool coloured = false;
    for (const QTextLayout::FormatRange &range : file.layout()->formats())
        coloured
            |= range.start == 0 && range.format.foreground().color() == ConfigStore::instance().fnamecolor;
    QVERIFY2(coloured, qPrintable(file.text()));
}

void tst_MainWindow::undoTookSearchResultsAway()
{
    // Undo in the result view took back the lines of the search, portion by
    // portion; the user's own edits are still undone.
    writeFile(root + "/a.txt", "foo\nfoo\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    QTextDocument *document = w->results()->document();
    const QString shown = document->toPlainText();
    QVERIFY(shown.contains("foo"));
    QVERIFY(!document->isUndoAvailable());
    w->results()->undo();
    QCOMPARE(document->toPlainText(), shown);

    QTextCursor(document).insertText("typed ");
    QVERIFY(document->isUndoAvailable());
    w->results()->undo();
    QCOMPARE(document->toPlainText(), shown);
}

void tst_MainWindow::missingSearchPathWasSilent_data()
{
    QTest::addColumn<bool>("lineCount");
    QTest::newRow("search") << false;
    QTest::newRow("line count") << true;
}

void tst_MainWindow::missingSearchPathWasSilent()
{
    // A path that does not exist ended as an empty search: 0 / 0.
    QFETCH(bool, lineCount);
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    w->results()->setPlainText("old result");
    child<QComboBox>(*w, "le_keyword1")->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root + "\n" + root + "/gone");
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    if (lineCount)
        QMetaObject::invokeMethod(w.get(), "lineCountGrep");
    else
        QTest::keyClick(child<QComboBox>(*w, "le_keyword1"), Qt::Key_Return);
    QCOMPARE(w->statusBar()->currentMessage(), "検索パスが見つかりません: " + root + "/gone");
    QVERIFY(!w->isBusy());
    QCOMPARE(w->results()->toPlainText(), QString("old result"));
}

void tst_MainWindow::invalidRegularExpressionWasSilent_data()
{
    QTest::addColumn<QString>("keyword1");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<QString>("keyword2");
    QTest::addColumn<QString>("keyword3");
    QTest::addColumn<QString>("message"); // empty: the search runs
    QTest::newRow("keyword 1") << "foo(" << true << ""
                               << ""
                               << "キーワード１の正規表現が正しくありません: unexpected end";
    QTest::newRow("keyword 1 as plain text") << "foo(" << false << ""
                                             << ""
                                             << "";
    QTest::newRow("keyword 2") << "foo" << false << "[ab"
                               << ""
                               << "キーワード２の正規表現が正しくありません: unexpected end";
    QTest::newRow("keyword 3") << "foo" << false << ""
                               << "a)b"
                               << "キーワード３の正規表現が正しくありません: missing left delim";
}

void tst_MainWindow::invalidRegularExpressionWasSilent()
{
    // The engine compiled the expression, found nothing and reported 0 / 0.
    QFETCH(QString, keyword1);
    QFETCH(bool, regexp);
    QFETCH(QString, keyword2);
    QFETCH(QString, keyword3);
    QFETCH(QString, message);
    writeFile(root + "/a.txt", "foo( bar\n");
    auto w = makeWindow();
    ConfigStore::instance().regexp = regexp;
    child<QPushButton>(*w, "btnKeyword2")->click();
    child<QGroupBox>(*w, "groupBox")->setChecked(!keyword2.isEmpty());
    child<QComboBox>(*w, "le_keyword2")->setEditText(keyword2);
    child<QGroupBox>(*w, "grpExclusive")->setChecked(!keyword3.isEmpty());
    child<QComboBox>(*w, "le_keyword3")->setEditText(keyword3);
    w->results()->setPlainText("old result");
    child<QComboBox>(*w, "le_keyword1")->setEditText(keyword1);
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QTest::keyClick(child<QComboBox>(*w, "le_keyword1"), Qt::Key_Return);
    if (message.isEmpty()) {
        waitForEnd(*w);
        QVERIFY(w->results()->toPlainText().startsWith(
            QString("::%1/a.txt\n      1:    1:foo( bar\n").arg(root)));
        return;
    }
    QCOMPARE(w->statusBar()->currentMessage(), message);
    QVERIFY(!w->isBusy());
    QCOMPARE(w->results()->toPlainText(), QString("old result"));
}

void tst_MainWindow::returnOnAHitWithoutAnEditorWasSilent_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("reported");
    QTest::newRow("no editor") << "" << true;
    QTest::newRow("an editor") << "true" << false;
}

void tst_MainWindow::returnOnAHitWithoutAnEditorWasSilent()
{
    // Return and a double click on a hit did nothing at all when no editor
    // was configured.
    QFETCH(QString, editor);
    QFETCH(bool, reported);
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    ConfigStore::instance().editor = editor;
    search(*w, "foo", root, "*.txt");
    const QString message = "エディタが設定されていません（オプションで設定してください）";
    clickResultLine(*w, "      1:");
    QTest::keyClick(w->results(), Qt::Key_Return);
    QCOMPARE(w->statusBar()->currentMessage() == message, reported);

    clickResultLine(*w, "::");
    w->statusBar()->clearMessage();
    const QRect line = w->results()->cursorRect();
    QTest::mouseDClick(w->results()->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    QCOMPARE(w->statusBar()->currentMessage() == message, reported);
    ConfigStore::instance().editor.clear();
}

// Supplies main() with a QApplication and runs the private slots in the order of their
// declaration. The .moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
