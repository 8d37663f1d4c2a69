#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include "engine/searchlog.h"
#include "engine/searchlogreader.h"
#include "mainwindow/resultlogloader.h"
#include "tests/windowtest.h"

namespace {

// The body of a log of hits hit lines, a file line before every 10.
QString logBody(int hits)
{
    QStringList lines;
    for (int i = 0; i < hits; ++i) {
        if (i % 10 == 0)
            lines << QString("::/src/f%1.txt").arg(i / 10);
        lines << QString("  %1:    1:foo %2").arg(i % 10 + 1, 5).arg(i);
    }
    return lines.join('\n');
}

void writeLog(const QString &path, const QString &body)
{
    SearchLog log;
    log.version = QStringLiteral("5.00");
    log.keyword1 = QStringLiteral("foo");
    log.pathList = SearchLog::pathListValue({"/src"});
    log.mask = QStringLiteral("*.txt");
    log.subdir = true;
    log.body = body;
    QVERIFY(SearchLog::writeLog(path, log.toBytes()));
}

// Runs the event loop until the loader has shown its part.
void waitForPart(const ResultLogLoader &loader)
{
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isLoading(), 60000);
}

// Chooses the context menu entry of the result view whose text is entry,
// through the menu the user opens; false when the menu has no such entry.
bool chooseFromContextMenu(GrepEditor *view, const QString &entry)
{
    bool found = false;
    QTimer::singleShot(0, [&]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                found = true;
                menu->close();
                action->trigger();
                return;
            }
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &event);
    return found;
}

} // namespace

class tst_LogParts : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void logIsShownAPartAtATime_data();
    void logIsShownAPartAtATime();
    void loaderGoneMidPartLeavesTheLinesShown();
    void logLongerThanAPartAsksForTheRest();
    void searchStartedWhileALogLoadsShowsOnlyItsResult();
};

void tst_LogParts::logIsShownAPartAtATime_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("hits");
    QTest::addColumn<QString>("steps");
    // 10 hits are 11 lines.
    QTest::newRow("shorter than a part") << 5000 << 3000 << "3300 finished";
    QTest::newRow("exactly a part") << 3300 << 3000 << "3300 finished";
    QTest::newRow("one line more than a part") << 3299 << 3000 << "3299 paused, 3300 finished";
    QTest::newRow("three parts") << 1200 << 3000 << "1200 paused, 2400 paused, 3300 finished";
    QTest::newRow("empty body") << 1200 << 0 << "1 finished";
}

// Each part is shown whole, then the load waits; what is shown at the end
// is the log's text, the view at its top, no edit and no undo step
// recorded.
void tst_LogParts::logIsShownAPartAtATime()
{
    QFETCH(int, part);
    QFETCH(int, hits);
    QFETCH(QString, steps);
    const QString path = appFolder() + "big.log";
    const QString body = logBody(hits);
    writeLog(path, body);
    auto reader = std::make_unique<SearchLogReader>(1024);
    QVERIFY(reader->open(path));

    GrepEditor view(true, ViewSettings());
    view.resize(600, 300);
    view.show();
    ResultLogLoader loader(std::move(reader), &view, part);
    QStringList seen;
    connect(&loader, &ResultLogLoader::paused,
            [&]() { seen << QString("%1 paused").arg(view.blockCount()); });
    connect(&loader, &ResultLogLoader::finished,
            [&]() { seen << QString("%1 finished").arg(view.blockCount()); });
    loader.start();
    for (;;) {
        waitForPart(loader);
        if (!loader.isPaused())
            break;
        QCOMPARE(view.blockCount(), int(loader.linesShown()));
        loader.start();
    }
    QCOMPARE(seen.join(", "), steps);
    QCOMPARE(view.toPlainText(), body);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    QVERIFY(!view.document()->isModified());
    QVERIFY(!view.document()->isUndoAvailable());
}

// The loader goes (a search starts, another log is chosen) in the middle of
// a part: the lines shown stay, the view paints and colours them again.
void tst_LogParts::loaderGoneMidPartLeavesTheLinesShown()
{
    const QString path = appFolder() + "big.log";
    writeLog(path, logBody(200000));
    auto reader = std::make_unique<SearchLogReader>(1024);
    QVERIFY(reader->open(path));
    GrepEditor view(true, ViewSettings());
    view.resize(600, 300);
    view.show();
    auto loader = std::make_unique<ResultLogLoader>(std::move(reader), &view, 1000000);
    loader->start();
    QVERIFY(loader->isLoading());
    const int first = view.blockCount();
    QTRY_VERIFY(view.blockCount() > first);
    loader.reset();
    const int kept = view.blockCount();
    QVERIFY(kept < 220000);
    QCoreApplication::processEvents();
    QCOMPARE(view.blockCount(), kept);
    QVERIFY(view.viewport()->updatesEnabled());
    view.repaint();
    QCOMPARE(view.document()->firstBlock().text(), QString("::/src/f0.txt"));
    QVERIFY(!view.document()->firstBlock().layout()->formats().isEmpty());
}

// At start-up a standing log longer than a part shows its first part, says
// so in the status bar, and the result view's context menu shows the rest.
void tst_LogParts::logLongerThanAPartAsksForTheRest()
{
    const QString body = logBody(ResultLogLoader::partLines / 11 * 10 + 40);
    const int lines = body.count('\n') + 1;
    QVERIFY(lines > ResultLogLoader::partLines);
    writeLog(appFolder() + "morfind.log", body);
    auto w = makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isHandlingLogs(), 60000);
    QCOMPARE(w->results()->blockCount(), ResultLogLoader::partLines);
    QCOMPARE(w->statusBar()->currentMessage(),
             QString::fromUtf8("長いログのため先頭から 1,200,000 行を表示しています。続きは結果の右クリック"
                               "メニュー「ログの続きを表示」で表示します"));

    QVERIFY(chooseFromContextMenu(w->results(), QString::fromUtf8("(&L)ログの続きを表示")));
    QTRY_VERIFY_WITH_TIMEOUT(!w->isHandlingLogs(), 60000);
    QCOMPARE(w->results()->blockCount(), lines);
    QCOMPARE(w->results()->toPlainText(), body);
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    // The whole log is shown: the menu offers no more.
    QVERIFY(!chooseFromContextMenu(w->results(), QString::fromUtf8("(&L)ログの続きを表示")));
}

// The user starts a search while the standing log is still coming in: the
// load ends there, the view holds the search's result alone, repaints, and
// Ctrl+Z takes none of it away.
void tst_LogParts::searchStartedWhileALogLoadsShowsOnlyItsResult()
{
    writeLog(appFolder() + "morfind.log", logBody(300000));
    writeFooTree(3, 3);
    auto w = makeWindow();
    QVERIFY(w->isHandlingLogs());
    search(*w, "foo", root, "*.txt");
    QTRY_VERIFY(!w->isHandlingLogs());
    const QString text = w->results()->toPlainText();
    QCOMPARE(text.count(QRegularExpression("^  .*:foo$", QRegularExpression::MultilineOption)), 1200);
    QVERIFY(!text.contains(QRegularExpression(":foo \\d")));
    QVERIFY(w->results()->viewport()->updatesEnabled());
    w->results()->setFocus();
    QTest::keyClick(w->results(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->results()->toPlainText(), text);
}

QTEST_MAIN(tst_LogParts)
#include "tst_logparts.moc"
