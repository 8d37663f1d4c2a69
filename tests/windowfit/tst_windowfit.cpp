// The first window on the screen it starts on: inside the available area
// and with every text of its form whole. The program's scaling is set up as
// main() sets it up, so a screen of 100 dpi is as narrow as users get it.
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

#include "app/appstartup.h"
#include "mainwindow/windowplacement.h"
#include "tests/dialogtest.h"
#include "tests/windowtest.h"

namespace {

QString rectText(const QRect &r)
{
    return QString("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The visible widgets of the window that reach out of area, one
// "name rect" a line.
QString widgetsOutside(QWidget *window, const QRect &area)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || w->objectName().isEmpty()
            || w->objectName().startsWith("qt_"))
            continue;
        const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!area.contains(onScreen))
            out << w->objectName() + " " + rectText(onScreen);
    }
    out.sort();
    return out.join('\n');
}

} // namespace

class tst_WindowFit : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void leastSizeGivesWayToANarrowScreen_data();
    void leastSizeGivesWayToANarrowScreen();
    void firstWindowLiesInsideTheScreen_data();
    void firstWindowLiesInsideTheScreen();
};

void tst_WindowFit::leastSizeGivesWayToANarrowScreen_data()
{
    QTest::addColumn<QSize>("formLeast");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("least");
    const QSize designed(1000, 300);
    const QSize form(851, 286);
    QTest::newRow("room for it") << form << QSize(1362, 715) << designed;
    QTest::newRow("just room for it") << form << QSize(1000, 300) << designed;
    // The form's own least width applies instead.
    QTest::newRow("1000 pixels at 100 dpi") << form << QSize(956, 715) << QSize(0, 300);
    QTest::newRow("a low screen") << form << QSize(1362, 290) << QSize(1000, 0);
    // Nothing is gained where the form does not fit either.
    QTest::newRow("no room for the form") << form << QSize(796, 280) << designed;
}

void tst_WindowFit::leastSizeGivesWayToANarrowScreen()
{
    QFETCH(QSize, formLeast);
    QFETCH(QSize, room);
    QFETCH(QSize, least);
    QCOMPARE(WindowPlacement::leastSize(QSize(1000, 300), formLeast, room), least);
}

void tst_WindowFit::firstWindowLiesInsideTheScreen_data()
{
    QTest::addColumn<int>("points");      // the desktop's font size
    QTest::addColumn<bool>("conditions"); // the two condition boxes shown
    for (int points : {9, 10, 11, 12}) {
        QTest::addRow("%d pt", points) << points << false;
        QTest::addRow("%d pt with the conditions", points) << points << true;
    }
}

void tst_WindowFit::firstWindowLiesInsideTheScreen()
{
    QFETCH(int, points);
    QFETCH(bool, conditions);
    QScreen *screen = QGuiApplication::primaryScreen();
    // The screen's pixels, within the rounding of the scaled ones.
    const QStringList wanted = qEnvironmentVariable("MORFIND_SCREEN").split('x');
    const QSizeF pixels = QSizeF(screen->size()) * screen->devicePixelRatio();
    if (wanted.size() != 2 || qAbs(pixels.width() - wanted.at(0).toInt()) > 2
        || qAbs(pixels.height() - wanted.at(1).toInt()) > 2)
        QSKIP("needs the screen MORFIND_SCREEN names (tests/windowfit/onscreen.sh runs it on one)");
    const DesktopLook look;
    QApplication::setFont(QFont("Sans Serif", points));
    // The first start: no stored size or place.
    TestWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (conditions)
        QTest::mouseClick(child<QPushButton>(&w, "btnKeyword2"), Qt::LeftButton);
    QCoreApplication::processEvents();

    const QRect available = screen->availableGeometry();
    QVERIFY2(available.contains(w.frameGeometry()),
             qPrintable(rectText(w.frameGeometry()) + " on " + rectText(available)));
    // The search button, the thread counts and the status bar included.
    const QString outside = widgetsOutside(&w, available);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    const QString cut = clippedTexts(w.centralWidget());
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // As wide as designed where the screen has room, else about as wide as
    // the screen; the designed least size stays where it fits.
    QVERIFY2(w.width() >= qMin(1000, available.width() - 10), qPrintable(rectText(w.geometry())));
    if (available.width() >= 1100)
        QCOMPARE(w.minimumSize(), QSize(1000, 300));
}

// The window program's scaling is set before the application exists.
int main(int argc, char *argv[])
{
    AppStartup::beforeApplication();
    QApplication app(argc, argv);
    tst_WindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
