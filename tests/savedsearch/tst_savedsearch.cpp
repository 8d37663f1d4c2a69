#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "tests/dialogtest.h"
#include "tests/windowtest.h"

namespace {

// Opens the menu bar's menu whose title holds path[0] with a click, then
// clicks in each popup the entry holding the next part of path (a
// sub-menu's entry opens it). Returns the texts of the last popup's entries.
QStringList clickMenuPath(MainWindow &w, const QStringList &path)
{
    QMenuBar *bar = w.menuBar();
    QAction *menu = nullptr;
    for (QAction *action : bar->actions()) {
        if (action->text().contains(path.first()))
            menu = action;
    }
    if (!menu)
        return {"no menu " + path.first()};
    int next = 1;
    QStringList lastEntries;
    QMenu *lastPopup = nullptr;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup || popup == lastPopup || !popup->isVisible())
            return;
        for (QAction *action : popup->actions()) {
            if (!action->text().contains(path.at(next)))
                continue;
            lastPopup = popup;
            lastEntries.clear();
            for (QAction *entry : popup->actions())
                lastEntries << entry->text();
            if (++next == path.size()) {
                timer->stop();
                timer->deleteLater();
            }
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(action).center());
            return;
        }
    });
    timer->start();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu).center());
    if (!QTest::qWaitFor([&] { return next == path.size(); }, 5000))
        return {"no entry " + path.at(next)};
    return lastEntries;
}

// Answers the next name dialog by typing name and pressing Return.
void answerName(const QString &name)
{
    whenModal<QInputDialog>([name](QInputDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

} // namespace

class tst_SavedSearch : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void aSavedSearchRunsAgainWithItsInputsAndToggles();
    void aSavedSearchWhosePathIsGoneSaysSoAndDoesNotSearch();
};

// A search with its case toggle and mask is saved under a name; a new
// window, its form showing something else, lists the name in the menu and
// runs it: the form holds the saved inputs and toggles again and the result
// view the hits of a search run now.
void tst_SavedSearch::aSavedSearchRunsAgainWithItsInputsAndToggles()
{
    writeFile(root + "/a.txt", "abc\nABC\nzzz\n");
    writeFile(root + "/b.log", "abc\n");
    QString firstResult;
    bool caseChecked = false;
    {
        auto w = makeWindow();
        QTest::mouseClick(child<QPushButton>(*w, "btn_case"), Qt::LeftButton);
        caseChecked = child<QPushButton>(*w, "btn_case")->isChecked();
        search(*w, "abc", root, "*.txt");
        firstResult = normalised(w->results()->toPlainText());
        answerName("mine & yours");
        clickMenuPath(*w, {"ファイル", "検索条件を保存"});
        QTRY_VERIFY(pendingWatchers.isEmpty());
        QCOMPARE(w->statusBar()->currentMessage(), QString("検索条件「mine & yours」を保存しました"));
    }
    QVERIFY(firstResult.contains("::" + root + "/a.txt"));
    // Found only by the search run again, not by the log shown at the start.
    writeFile(root + "/c.txt", "abc\n");

    auto w = makeWindow();
    child<QComboBox>(*w, "le_keyword1")->setEditText("zzz");
    child<QComboBox>(*w, "le_mask")->setEditText("*.log");
    if (child<QPushButton>(*w, "btn_case")->isChecked() == caseChecked)
        QTest::mouseClick(child<QPushButton>(*w, "btn_case"), Qt::LeftButton);
    const QStringList listed = clickMenuPath(*w, {"ファイル", "保存した検索条件", "mine"});
    QCOMPARE(listed, QStringList{"mine && yours"});
    waitForEnd(*w);
    QCOMPARE(child<QComboBox>(*w, "le_keyword1")->currentText(), QString("abc"));
    QCOMPARE(child<QComboBox>(*w, "le_mask")->currentText(), QString("*.txt"));
    QCOMPARE(child<QPushButton>(*w, "btn_case")->isChecked(), caseChecked);
    const QString again = normalised(w->results()->toPlainText());
    QVERIFY2(again.contains("::" + root + "/c.txt"), qPrintable(again));
    QVERIFY2(again.contains("::" + root + "/a.txt"), qPrintable(again));
    QVERIFY2(!again.contains("b.log"), qPrintable(again));
}

// A saved search of a folder removed since, beside an entry a hand edit
// left without a name: only the valid one is listed, and choosing it shows
// its inputs, names the missing path in the status bar and runs nothing.
void tst_SavedSearch::aSavedSearchWhosePathIsGoneSaysSoAndDoesNotSearch()
{
    const QString gone = root + "/gone";
    writeFile(appDir->path() + "/savedsearch.ini", QString("[search]\n"
                                                           "size=2\n"
                                                           "1\\name=old\n"
                                                           "1\\keyword1=abc\n"
                                                           "1\\pathlist=%1/\n"
                                                           "1\\mask=*.txt\n"
                                                           "2\\keyword1=nameless\n")
                                                       .arg(gone)
                                                       .toUtf8());
    auto w = makeWindow();
    const QString before = w->results()->toPlainText();
    const QStringList listed = clickMenuPath(*w, {"ファイル", "保存した検索条件", "old"});
    QCOMPARE(listed, QStringList{"old"});
    QTRY_COMPARE(w->statusBar()->currentMessage(),
                 QString("検索条件「old」のパスがありません: %1").arg(gone));
    QCOMPARE(child<QComboBox>(*w, "le_keyword1")->currentText(), QString("abc"));
    QVERIFY(!w->isSearching());
    QCOMPARE(w->results()->toPlainText(), before);
}

QTEST_MAIN(tst_SavedSearch)
#include "tst_savedsearch.moc"
