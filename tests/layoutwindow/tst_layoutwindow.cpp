// The window's chrome and layout: menus rebuilt once, the room each view
// gets, nothing moving or cut while a search runs.

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "tests/dialogtest.h"
#include "tests/windowtest.h"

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

class tst_LayoutWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void rebuildingTheChromeLeavesOneSetOfMenus();
    void resultListShowsMoreLinesThanThePreview_data();
    void resultListShowsMoreLinesThanThePreview();
    void viewsStayInPlaceDuringASearch();
    void pathFieldIsAsTallAsItsPathsUpToSix_data();
    void pathFieldIsAsTallAsItsPathsUpToSix();
    void formFitsTheNarrowestWindow_data();
    void formFitsTheNarrowestWindow();
};

void tst_LayoutWindow::rebuildingTheChromeLeavesOneSetOfMenus()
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
    // File (with its saved searches), Tools, Help and the back button's menu.
    QVERIFY2(once.startsWith("menus 5, in the menu bar 3, "), qPrintable(once));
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

void tst_LayoutWindow::resultListShowsMoreLinesThanThePreview_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("conditions");  // the two condition boxes shown
    QTest::addColumn<int>("previewLines"); // at least
    QTest::newRow("1000 x 800") << QSize(1000, 800) << false << 8;
    QTest::newRow("1024 x 700 with the conditions") << QSize(1024, 700) << true << 6;
    QTest::newRow("1600 x 1000") << QSize(1600, 1000) << false << 12;
}

void tst_LayoutWindow::resultListShowsMoreLinesThanThePreview()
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

void tst_LayoutWindow::viewsStayInPlaceDuringASearch()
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

void tst_LayoutWindow::pathFieldIsAsTallAsItsPathsUpToSix_data()
{
    QTest::addColumn<int>("paths");
    QTest::addColumn<int>("shown"); // lines the field is tall
    QTest::newRow("one path") << 1 << 2;
    QTest::newRow("three paths") << 3 << 3;
    QTest::newRow("six paths") << 6 << 6;
    QTest::newRow("nine paths") << 9 << 6;
}

void tst_LayoutWindow::pathFieldIsAsTallAsItsPathsUpToSix()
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

void tst_LayoutWindow::formFitsTheNarrowestWindow_data()
{
    QTest::addColumn<bool>("conditions"); // the two condition boxes shown
    QTest::newRow("inputs only") << false;
    QTest::newRow("with the conditions") << true;
}

void tst_LayoutWindow::formFitsTheNarrowestWindow()
{
    // Asked for 700 px, the window keeps the width its form needs: every
    // text whole, and no two of the form's buttons, check boxes and labels
    // on top of each other.
    QFETCH(bool, conditions);
    const DesktopLook look;
    auto w = makeWindow();
    if (conditions)
        QTest::mouseClick(child<QPushButton>(*w, "btnKeyword2"), Qt::LeftButton);
    w->resize(700, 800);
    QCoreApplication::processEvents();
    QWidget *form = w->centralWidget();
    QCOMPARE(clippedTexts(form), QString());
    QList<QWidget *> shown;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (widget->isVisible() && !widget->objectName().startsWith("qt_")
            && (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget)))
            shown << widget;
    }
    QStringList overlaps;
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            if (placeIn(shown.at(i), form).intersects(placeIn(shown.at(j), form)))
                overlaps << shown.at(i)->objectName() + " over " + shown.at(j)->objectName();
        }
    }
    overlaps.sort();
    QCOMPARE(overlaps.join('\n'), QString());
}

QTEST_MAIN(tst_LayoutWindow)
#include "tst_layoutwindow.moc"
