#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include "dialogs/replacedialog.h"
#include "dialogs/replacehitmodel.h"
#include "engine/searchsession.h"
#include "platform/appdirs.h"
#include "tests/dialogtest.h"
#include "tests/windowtest.h"
#include "textfile/replacejournal.h"
#include "textfile/replacer.h"

namespace {

// The last lines of the result view.
QString lastLines(MainWindow &w, int count)
{
    const QStringList lines = w.results()->toPlainText().split('\n');
    return lines.mid(qMax(0, lines.size() - count)).join('\n');
}

// Opens the menu bar's menu whose title holds title with a click, and clicks
// its entry whose text holds entry.
void clickMenuEntry(MainWindow &w, const QString &title, const QString &entry)
{
    QMenuBar *bar = w.menuBar();
    QAction *menu = nullptr;
    for (QAction *action : bar->actions()) {
        if (action->text().contains(title))
            menu = action;
    }
    QVERIFY(menu);
    bool clicked = false;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction *action : popup->actions()) {
            if (action->text().contains(entry)) {
                timer->stop();
                timer->deleteLater();
                clicked = true;
                QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                                  popup->actionGeometry(action).center());
                return;
            }
        }
    });
    timer->start();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu).center());
    QTRY_VERIFY(clicked);
}

void endChildAtOnce()
{
    ::_exit(9);
}

} // namespace

class tst_ReplaceWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void replacesTheCheckedHitsAndUndoesThem();
    void replaceOfALoggedResultRunsItsSearchAgain();
    void interruptedReplaceIsOfferedForUndoAtStart();
};

// Ctrl+H after a search: the dialog lists every hit with what it becomes;
// the toggles for none, the current file and all count what they check;
// the second hit is unchecked with the space key, 置換 writes the rest but
// the read-only file, the result view says what was done and what was not,
// the preview shows the new text, the log holds the summary, and the undo of
// the ツール menu, in the next window, puts every byte back.
void tst_ReplaceWindow::replacesTheCheckedHitsAndUndoesThem()
{
    const QByteArray a = "abc 1\nabc 2\n";
    const QByteArray b = "x abc abc\n";
    writeFile(root + "/a.txt", a);
    writeFile(root + "/b.txt", b);
    writeFile(root + "/c.txt", "abc\n");
    QVERIFY(QFile::setPermissions(root + "/c.txt", QFile::ReadOwner | QFile::ReadGroup));
    auto w = makeWindow();
    search(*w, "abc", root, "*.txt");
    // a.txt in the preview, which follows the replace.
    clickResultLine(*w, "      2:");
    QTRY_VERIFY(w->preview()->toPlainText().startsWith("abc 1\nabc 2"));

    QString listed;
    whenModal<ReplaceDialog>([&](ReplaceDialog *dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "replaceText"), "XY");
        auto *view = child<QTableView>(dialog, "hitView");
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString().replace(root, "");
            QStringList marks;
            for (const QVariant &mark :
                 model->index(row, ReplaceHitModel::AfterColumn).data(ReplaceHitModel::MarksRole).toList())
                marks << QString("%1+%2").arg(mark.toPoint().x()).arg(mark.toPoint().y());
            listed += cells.join('|') + " [" + marks.join(' ') + "]\n";
        }
        auto *count = child<QLabel>(dialog, "checkedCount");
        QStringList counts;
        const auto click = [&](const char *button) {
            QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
            counts << count->text();
        };
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        click("noneButton");
        click("fileButton"); // a.txt's two hits on
        click("fileButton"); // and off again
        click("allButton");
        QCOMPARE(counts, QStringList({"0 / 4 件", "2 / 4 件", "0 / 4 件", "4 / 4 件"}));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(count->text(), QString("3 / 4 件"));
        QTest::mouseClick(child<QPushButton>(dialog, "replaceButton"), Qt::LeftButton);
    });
    QTest::keyClick(w->results(), Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(pendingWatchers.isEmpty());

    QCOMPARE(listed, QString("/a.txt|1|abc 1|XY 1 [0+2]\n"
                             "/a.txt|2|abc 2|XY 2 [0+2]\n"
                             "/b.txt|1|x abc abc|x XY XY [2+2 5+2]\n"
                             "/c.txt|1|abc|XY [0+2]\n"));
    QCOMPARE(readFile(root + "/a.txt"), QByteArray("XY 1\nabc 2\n"));
    QCOMPARE(readFile(root + "/b.txt"), QByteArray("x XY XY\n"));
    QCOMPARE(lastLines(*w, 2), "置換しました: 2 ファイル、2 行（置換後の文字列「XY」）\n"
                               "  書き込み権限がありません: "
                                   + root + "/c.txt");
    QCOMPARE(w->statusBar()->currentMessage(), QString("置換しなかったファイルがあります"));
    QCOMPARE(readFile(root + "/c.txt"), QByteArray("abc\n"));
    QTRY_VERIFY(w->preview()->toPlainText().startsWith("XY 1\nabc 2"));

    // The journal outlives the window: the next one undoes the replace.
    w.reset();
    QVERIFY(QString::fromUtf8(readFile(AppDirs::dataFolder() + "morfind.log"))
                .contains("置換しました: 2 ファイル、2 行（置換後の文字列「XY」）\n"));
    w = makeWindow();
    clickMenuEntry(*w, "ツール", "置換を元に戻す");
    QTRY_COMPARE(lastLines(*w, 1), QString("置換を元に戻しました: 2 ファイル"));
    QCOMPARE(readFile(root + "/a.txt"), a);
    QCOMPARE(readFile(root + "/b.txt"), b);
}

// Before any result 置換 is off; the last search's log shown at the next
// start turns it on, and the dialog then offers the hits a new search finds
// in the files as they are now, not the log's.
void tst_ReplaceWindow::replaceOfALoggedResultRunsItsSearchAgain()
{
    writeFile(root + "/a.txt", "abc 1\n");
    {
        auto w = makeWindow();
        QVERIFY(!child<QAction>(*w, "replaceAction")->isEnabled());
        QVERIFY(!child<QToolButton>(*w, "replaceBtn")->isEnabled());
        search(*w, "abc", root, "*.txt");
        QVERIFY(child<QAction>(*w, "replaceAction")->isEnabled());
    }
    writeFile(root + "/a.txt", "abc 1\nline\nabc 3\n");
    auto w = makeWindow();
    QTRY_VERIFY(child<QAction>(*w, "replaceAction")->isEnabled());
    QVERIFY(!w->results()->toPlainText().contains("abc 3"));
    QStringList offered;
    whenModal<ReplaceDialog>([&](ReplaceDialog *dialog) {
        QAbstractItemModel *model = child<QTableView>(dialog, "hitView")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            offered << model->index(row, ReplaceHitModel::BeforeColumn).data().toString();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(child<QToolButton>(*w, "replaceBtn"), Qt::LeftButton);
    QTRY_VERIFY(pendingWatchers.isEmpty());
    QCOMPARE(offered, QStringList({"abc 1", "abc 3"}));
    QCOMPARE(readFile(root + "/a.txt"), QByteArray("abc 1\nline\nabc 3\n"));
}

// A replace killed between its files leaves its journal; the next window
// asks whether to undo it, and a yes puts the written file back.
void tst_ReplaceWindow::interruptedReplaceIsOfferedForUndoAtStart()
{
    writeFile(root + "/a.txt", "abc 1\n");
    writeFile(root + "/b.txt", "abc 2\n");
    SearchRequest request;
    request.paths = QStringList{root + '/'};
    request.mask = "*.txt";
    request.keyword1 = "abc";
    request.keepMatches = true;
    SearchSession session;
    QSignalSpy ended(&session, &SearchSession::finished);
    QVERIFY(session.start(request) && ended.wait(30000));
    QVector<FileMatches> found;
    session.takeMatches(&found);
    std::sort(found.begin(), found.end(),
              [](const FileMatches &x, const FileMatches &y) { return x.fileLine < y.fileLine; });
    QVector<ReplaceFile> files;
    for (const FileMatches &file : found)
        files.append(ReplacePlan(request, "X").forFile(file));
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ReplaceJournal::setBetweenFilesHook(endChildAtOnce);
        Replacer::run(files, AppDirs::dataFolder(), 20);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QCOMPARE(readFile(root + "/a.txt"), QByteArray("X 1\n"));

    auto w = makeWindow();
    w->answers = {QMessageBox::Yes};
    QTRY_COMPARE(w->asked.size(), 1);
    QVERIFY2(w->asked.first().contains(
                 "の置換は途中で中断されました（1 ファイル書き込み済み）。\n置換前の内容に戻しますか？"),
             qPrintable(w->asked.first()));
    QCOMPARE(readFile(root + "/a.txt"), QByteArray("abc 1\n"));
    QCOMPARE(readFile(root + "/b.txt"), QByteArray("abc 2\n"));
    QVERIFY(ReplaceJournal::interrupted(AppDirs::dataFolder()).isEmpty());
}

QTEST_MAIN(tst_ReplaceWindow)
#include "tst_replacewindow.moc"
