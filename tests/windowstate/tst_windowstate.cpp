#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "mainwindow/mainwindow.h"
#include "mainwindow/startupsteps.h"
#include "mainwindow/windowplacement.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/windowtest.h"
#include "views/grepeditor.h"

namespace {

QString rectText(const QRect &r)
{
    return QString("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The inputs and toggles the window shows, and its title.
QString inputs(MainWindow &w)
{
    const ConfigStore &store = ConfigStore::instance();
    auto *keyword2 = child<QGroupBox>(w, "groupBox");
    return QStringList{
        "title=" + w.windowTitle(),
        "keyword1=" + child<QComboBox>(w, "le_keyword1")->currentText(),
        QString("ignore case=%1 word=%2 regexp=%3")
            .arg(store.caseinsensitive)
            .arg(store.wordFlag)
            .arg(store.regexp),
        QString("subdir=%1").arg(child<QCheckBox>(w, "chk_subdir")->isChecked()),
        QString("keyword2 button=%1 box=%2,%3")
            .arg(child<QPushButton>(w, "btnKeyword2")->isChecked())
            .arg(keyword2->isChecked())
            .arg(keyword2->isVisible()),
        "keyword2=" + child<QComboBox>(w, "le_keyword2")->currentText(),
        "paths=" + child<QPlainTextEdit>(w, "pltePath")->toPlainText(),
        "mask=" + child<QComboBox>(w, "le_mask")->currentText(),
    }
        .join('\n');
}

// The result text without the run time, which varies, and with the file
// blocks in the order of their names (the threads' order varies).
QString results(MainWindow &w)
{
    return normalised(w.results()->toPlainText());
}

// A log of a search made before the test, as the window writes it.
QByteArray olderLog(const QString &keyword1, const QString &path)
{
    return QString("version :5.00\n"
                   "keyword1:%1\n"
                   "case    :1\n"
                   "word    :0\n"
                   "regexp  :1\n"
                   "subdir  :1\n"
                   "groupbox:0\n"
                   "keyword2:\n"
                   "plusline:0\n"
                   "pathlist:%2\n"
                   "mask    :*.c\n"
                   "ext     :c\n"
                   "exclsive:0\n"
                   "keyword3:\n"
                   "-----------------------\n"
                   "::%2a.c\n"
                   "      1:    1:older")
        .arg(keyword1, path)
        .toUtf8();
}

} // namespace

Q_DECLARE_METATYPE(QMargins)

class tst_WindowState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placementInsideTheAvailableArea_data();
    void placementInsideTheAvailableArea();
    void storedSizeCorrected_data();
    void storedSizeCorrected();
    void windowFitsTheScreenAtStart_data();
    void windowFitsTheScreenAtStart();
    void foldersWithBackslashesAndCommasComeBack();
    void restartShowsTheInputsOfTheResultsShown();
    void logAndSummaryRecordTheSearchAsItStarted();

private:
    // The window as main() makes it, left at the size it gives itself.
    std::unique_ptr<MainWindow> makeWindow();
    // Fills the inputs, presses Return in the first keyword field and
    // waits until the search and its logs are done.
    void search(MainWindow &w, const QString &keyword, const QString &paths, const QString &mask);
    void waitForEnd(MainWindow &w);
    void back(MainWindow &w);
    void forward(MainWindow &w);

    TestPrompter prompter;
    std::unique_ptr<QTemporaryDir> appDir;
    QString root;
};

void tst_WindowState::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    root = appDir->path() + "/tree";
}

void tst_WindowState::cleanup()
{
    appDir.reset();
}

std::unique_ptr<MainWindow> tst_WindowState::makeWindow()
{
    const HandOff h = StartupSteps::readHandOff(appFolder());
    auto w = std::make_unique<MainWindow>(h.pathlist, h.mask, h.findword, &prompter);
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    if (!QTest::qWaitFor([&w]() { return !w->isHandlingLogs(); }, 30000))
        qWarning("standing log still loading");
    return w;
}

void tst_WindowState::search(MainWindow &w, const QString &keyword, const QString &paths, const QString &mask)
{
    startSearch(w, keyword, paths, mask);
    waitForEnd(w);
}

void tst_WindowState::waitForEnd(MainWindow &w)
{
    ::waitForEnd(w);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isHandlingLogs(), 30000);
}

void tst_WindowState::back(MainWindow &w)
{
    QTest::mouseClick(child<QToolButton>(w, "arrowBackBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isHandlingLogs(), 30000);
}

void tst_WindowState::forward(MainWindow &w)
{
    QTest::mouseClick(child<QToolButton>(w, "arrowForwardBtn"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isHandlingLogs(), 30000);
}

void tst_WindowState::placementInsideTheAvailableArea_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QString>("placed");
    const QMargins none;
    const QMargins titleBar(1, 30, 1, 1);
    const QRect laptop(0, 0, 1366, 740); // 1366x768 less a 28-pixel panel
    QTest::newRow("inside stays")
        << QRect(100, 100, 800, 500) << none << QSize(400, 300) << laptop << "800x500 at 100,100";
    QTest::newRow("first start on a laptop screen")
        << QRect(100, 100, 1000, 800) << none << QSize(1000, 385) << laptop << "1000x740 at 100,0";
    QTest::newRow("the title bar counts")
        << QRect(100, 100, 1000, 800) << titleBar << QSize(1000, 385) << laptop << "1000x709 at 100,30";
    QTest::newRow("off to the right moves back")
        << QRect(1200, 50, 800, 600) << none << QSize(400, 300) << laptop << "800x600 at 566,50";
    QTest::newRow("above and left of the area")
        << QRect(-3000, -200, 800, 600) << none << QSize(400, 300) << laptop << "800x600 at 0,0";
    QTest::newRow("far below")
        << QRect(10, 99999, 800, 600) << none << QSize(400, 300) << laptop << "800x600 at 10,140";
    QTest::newRow("too wide takes 800")
        << QRect(0, 0, 1900, 600) << none << QSize(400, 300) << laptop << "800x600 at 0,0";
    QTest::newRow("too wide for 800 takes the area")
        << QRect(0, 0, 1000, 500) << none << QSize(400, 300) << QRect(0, 0, 700, 600) << "700x500 at 0,0";
    QTest::newRow("never below the minimum") << QRect(50, 50, 1000, 500) << none << QSize(1015, 385)
                                             << QRect(0, 0, 800, 600) << "1015x500 at 0,50";
    QTest::newRow("area that does not start at 0") << QRect(0, 0, 800, 600) << none << QSize(400, 300)
                                                   << QRect(1920, 24, 1280, 1000) << "800x600 at 1920,24";
}

void tst_WindowState::placementInsideTheAvailableArea()
{
    QFETCH(QRect, stored);
    QFETCH(QMargins, frame);
    QFETCH(QSize, minimum);
    QFETCH(QRect, available);
    QFETCH(QString, placed);
    QCOMPARE(rectText(WindowPlacement::fitted(stored, frame, minimum, available)), placed);
}

void tst_WindowState::storedSizeCorrected_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("corrected");
    QTest::newRow("601x401 stays") << QSize(601, 401) << QSize(601, 401);
    QTest::newRow("width 600 becomes 800") << QSize(600, 900) << QSize(800, 900);
    QTest::newRow("height 400 becomes 800") << QSize(1000, 400) << QSize(1000, 800);
    QTest::newRow("zero from a bad value") << QSize(0, 0) << QSize(800, 800);
    QTest::newRow("negative") << QSize(-700, -500) << QSize(800, 800);
    QTest::newRow("large is left to the screen") << QSize(5000, 4000) << QSize(5000, 4000);
}

void tst_WindowState::storedSizeCorrected()
{
    QFETCH(QSize, stored);
    QFETCH(QSize, corrected);
    QCOMPARE(WindowPlacement::correctedSize(stored), corrected);
}

// The offscreen screen is 800x600: the first start's 800x800 and a window
// stored far off it both come up inside it.
void tst_WindowState::windowFitsTheScreenAtStart_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("first start") << QByteArray();
    QTest::newRow("stored off the screen")
        << QByteArray("[General]\nsize=@Size(700 500)\npos=@Point(-3000 9999)\n");
    QTest::newRow("stored larger than the screen")
        << QByteArray("[General]\nsize=@Size(2500 1400)\npos=@Point(0 0)\n");
}

void tst_WindowState::windowFitsTheScreenAtStart()
{
    QFETCH(QByteArray, ini);
    if (!ini.isEmpty())
        writeFile(appFolder() + "morfind.ini", ini);
    auto w = makeWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    const QString shown = rectText(frame) + " on " + rectText(available);
    QVERIFY2(frame.top() >= available.top() && frame.bottom() <= available.bottom(), qPrintable(shown));
    // Inside across too, or at the left edge where the form's least width
    // is wider than the screen.
    if (w->minimumSizeHint().width() < available.width())
        QVERIFY2(frame.left() >= available.left() && frame.right() <= available.right(), qPrintable(shown));
    else
        QVERIFY2(frame.left() == available.left(), qPrintable(shown));
    // The status bar, where every message appears, is on the screen.
    QStatusBar *bar = w->statusBar();
    QVERIFY(bar->isVisible());
    const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    QVERIFY2(barOnScreen.top() >= available.top() && barOnScreen.bottom() <= available.bottom(),
             qPrintable(rectText(barOnScreen)));
}

// "\\" is a character of a name here and ", " may be part of one: both
// folders are given back by Back as they were searched, and searched again.
void tst_WindowState::foldersWithBackslashesAndCommasComeBack()
{
    writeFile(root + "/a\\b/one.txt", "foo in a backslash folder\n");
    writeFile(root + "/a, b/two.txt", "foo in a comma folder\n");
    writeFile(root + "/c/three.txt", "bar\n");
    auto w = makeWindow();
    search(*w, "foo", root + "/a\\b\n" + root + "/a, b", "*.txt");
    const QString first = results(*w);
    QCOMPARE(first.section('\n', 0, 3), QString("::%1/a, b/two.txt\n"
                                                "      1:    1:foo in a comma folder\n"
                                                "::%1/a\\\\b/one.txt\n"
                                                "      1:    1:foo in a backslash folder")
                                            .arg(root));
    QVERIFY(readFile(appFolder() + "morfind.log")
                .contains(("pathlist:" + root + "/a\\\\b/, " + root + "/a\\, b/\n").toUtf8()));
    search(*w, "bar", root + "/c", "*.txt");

    back(*w);
    QCOMPARE(child<QPlainTextEdit>(*w, "pltePath")->toPlainText(), root + "/a\\b/\n" + root + "/a, b/");
    QCOMPARE(results(*w), first);
    // The same search again, from the inputs Back gave back.
    QTest::keyClick(child<QComboBox>(*w, "le_keyword1"), Qt::Key_Return);
    waitForEnd(*w);
    QCOMPARE(w->statusBar()->currentMessage(), QString("セーブしました"));
    QCOMPARE(results(*w), first);
}

// The window that starts again shows the last search's results with that
// search's inputs, toggles and title, whatever log was shown last: Return
// on them finds the same lines.
void tst_WindowState::restartShowsTheInputsOfTheResultsShown()
{
    writeFile(root + "/src/a.c", "memcpy (a);\nMEMCPY(b);\nmemcpy(c);\n");
    const QString older = appFolder() + "morfindlog/20260101-120000.log";
    writeFile(older, olderLog("mem.*", root + "/src/"));
    {
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QString shown;
    {
        auto w = makeWindow();
        // "memcpy (" as plain text, then "MEMCPY" with case.
        QTest::mouseClick(child<QPushButton>(*w, "btn_regexp"), Qt::LeftButton);
        search(*w, "memcpy (", root + "/src", "*.c");
        QTest::mouseClick(child<QPushButton>(*w, "btn_case"), Qt::LeftButton);
        search(*w, "MEMCPY", root + "/src", "*.c");
        shown = results(*w);
        QVERIFY2(shown.startsWith("::" + root + "/src/a.c\n      2:    1:MEMCPY(b);\n"), qPrintable(shown));
        back(*w);
        back(*w);
        QCOMPARE(inputs(*w).section('\n', 0, 2), QString("title=mem.* -- morfind\n"
                                                         "keyword1=mem.*\n"
                                                         "ignore case=1 word=0 regexp=1"));
        forward(*w);
        QCOMPARE(inputs(*w).section('\n', 0, 2), QString("title=memcpy ( -- morfind\n"
                                                         "keyword1=memcpy (\n"
                                                         "ignore case=1 word=0 regexp=0"));
        w->close();
    }
    auto w = makeWindow();
    QCOMPARE(results(*w), shown);
    QCOMPARE(inputs(*w), QString("title=MEMCPY -- morfind\n"
                                 "keyword1=MEMCPY\n"
                                 "ignore case=0 word=0 regexp=0\n"
                                 "subdir=1\n"
                                 "keyword2 button=0 box=0,0\n"
                                 "keyword2=\n"
                                 "paths=%1/src/\n"
                                 "mask=*.c")
                             .arg(root));
    QTest::keyClick(child<QComboBox>(*w, "le_keyword1"), Qt::Key_Return);
    waitForEnd(*w);
    QCOMPARE(results(*w), shown);
}

// The form changed while the search runs (another keyword typed and marked,
// a toggle, the condition and its window): the summary and the log still
// tell the search that ran.
void tst_WindowState::logAndSummaryRecordTheSearchAsItStarted()
{
    writeFile(root + "/a.txt", "foo\nbar\n");
    auto w = makeWindow();
    child<QPushButton>(*w, "btnKeyword2")->click();
    child<QGroupBox>(*w, "groupBox")->setChecked(true);
    child<QComboBox>(*w, "le_keyword2")->setEditText("bar");
    child<QSpinBox>(*w, "spinBox")->setValue(3);
    startSearch(*w, "foo", root, "*.txt");
    QVERIFY(w->isSearching());
    child<QComboBox>(*w, "le_keyword1")->setEditText("other");
    child<QPushButton>(*w, "btn_word")->click();
    child<QSpinBox>(*w, "spinBox")->setValue(7);
    child<QGroupBox>(*w, "groupBox")->setChecked(false);
    child<QCheckBox>(*w, "chk_subdir")->setChecked(false);
    QVERIFY(w->isSearching());
    waitForEnd(*w);

    QVERIFY2(results(*w).startsWith(QString("::%1/a.txt\n"
                                            "      1:    1:foo\n"
                                            "-------------------------------------------------\n"
                                            "追加条件：「bar」が 3 行以内にある場合\n")
                                        .arg(root)),
             qPrintable(results(*w)));
    const QString log = QString::fromUtf8(readFile(appFolder() + "morfind.log"));
    QCOMPARE(log.section('\n', 0, 14), QString("version :5.00\n"
                                               "keyword1:foo\n"
                                               "case    :1\n"
                                               "word    :0\n"
                                               "regexp  :1\n"
                                               "subdir  :1\n"
                                               "groupbox:1\n"
                                               "keyword2:bar\n"
                                               "plusline:3\n"
                                               "pathlist:%1/\n"
                                               "mask    :*.txt\n"
                                               "ext     :txt\n"
                                               "exclsive:0\n"
                                               "keyword3:\n"
                                               "-----------------------")
                                           .arg(root));
}

QTEST_MAIN(tst_WindowState)
#include "tst_windowstate.moc"
