// The end-of-search pass that writes the remaining result lines: stopping
// it, every line written once, the view following the end, nothing to undo.

#include <QAbstractTextDocumentLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "engine/searchlogreader.h"
#include "mainwindow/resultappender.h"
#include "tests/windowtest.h"

class tst_EndPassWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void stopEndsTheEndOfSearchPass_data();
    void stopEndsTheEndOfSearchPass();
    void endOfSearchPassWritesEveryLineOnce();
    void resultRunFollowsTheEndWhereLeft_data();
    void resultRunFollowsTheEndWhereLeft();
    void undoLeavesTheSearchResults();
};

void tst_EndPassWindow::stopEndsTheEndOfSearchPass_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("stop button") << "stop button";
    QTest::newRow("closing the window") << "close";
}

void tst_EndPassWindow::stopEndsTheEndOfSearchPass()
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

    // The summary counts the hit lines the view holds, and the standing
    // log holds the view's text, whichever way the pass was stopped.
    const int hitLinesShown = int(std::count_if(shown.begin(), shown.begin() + shownAtStop,
                                                [](const QString &line) { return line.startsWith("  "); }));
    QCOMPARE(shown.value(shownAtStop + 2),
             QString("該当行数 40,000（表示 %L1 行: 中止のため残りは表示していません）").arg(hitLinesShown));
    QTRY_VERIFY_WITH_TIMEOUT(!w->isHandlingLogs(), 30000);
    SearchLogReader log(1024);
    QVERIFY(log.open(appFolder() + "morfind.log"));
    QVector<QString> logged;
    while (!log.atEnd())
        log.nextLines(100000, &logged);
    QCOMPARE(QStringList(logged.toList()).join('\n'), w->results()->toPlainText());
}

void tst_EndPassWindow::endOfSearchPassWritesEveryLineOnce()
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

void tst_EndPassWindow::resultRunFollowsTheEndWhereLeft_data()
{
    QTest::addColumn<QStringList>("scrolls");
    QTest::addColumn<bool>("follows");
    QTest::newRow("left at the end") << QStringList() << true;
    QTest::newRow("scrolled to the top") << QStringList{"top"} << false;
    QTest::newRow("scrolled up, then back to the end") << QStringList{"top", "end"} << true;
}

void tst_EndPassWindow::resultRunFollowsTheEndWhereLeft()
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

void tst_EndPassWindow::undoLeavesTheSearchResults()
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

QTEST_MAIN(tst_EndPassWindow)
#include "tst_endpasswindow.moc"
