#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "mainwindow/mainwindow.h"
#include "mainwindow/startupsteps.h"
#include "mainwindow/windowplacement.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/windowtest.h"

namespace {

template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(name);
    if (!c)
        qFatal("no child %s", name);
    return c;
}

QString rectText(const QRect &r)
{
    return QString("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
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

private:
    std::unique_ptr<MainWindow> makeWindow();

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

QTEST_MAIN(tst_WindowState)
#include "tst_windowstate.moc"
