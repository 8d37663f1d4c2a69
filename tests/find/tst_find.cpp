#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "dialogs/finddialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/resultfinder.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/dialogtest.h"
#include "views/grepeditor.h"

namespace {

const QString results = QStringLiteral("::/src/zoo.cpp\n"
                                       "    1:    1:abc concatenate\n"
                                       "    2:    1:ABC cat here\n"
                                       "    3:    1:a.c and a dot.\n"
                                       "\n"
                                       "    5:    1:ends with cat\n"
                                       "    6:    1:path C:\\temp\\n value\n"
                                       "\n"
                                       "    8:    1:last cat");

// What the dialog is to be answered with.
struct Answer
{
    QString text;
    bool ignoreCase = false;
    bool wholeWord = false;
    bool regexp = false;
    bool accept = true;
};

// What the dialog showed when it was answered.
struct Seen
{
    QStringList items;
    QString editText;
    bool ignoreCase = false;
    bool wholeWord = false;
    bool regexp = false;
    QString title;
    bool contextHelp = true;
};

void setBox(QCheckBox *box, bool on)
{
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
}

// Answers the next find dialog with real keys and clicks: the text typed over
// what the field holds, the check boxes clicked into place, then Return (or
// Escape to cancel).
void answerNextFindDialog(const Answer &answer, Seen *seen)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, seen]() {
        auto *dialog = qobject_cast<findDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        auto *combo = dialog->findChild<QComboBox *>("le_keyword");
        auto *fcase = dialog->findChild<QCheckBox *>("chk_fcase");
        auto *fword = dialog->findChild<QCheckBox *>("chk_fword");
        auto *fregexp = dialog->findChild<QCheckBox *>("chk_fregexp");
        if (seen) {
            for (int i = 0; i < combo->count(); ++i)
                seen->items << combo->itemText(i);
            seen->editText = combo->currentText();
            seen->ignoreCase = fcase->isChecked();
            seen->wholeWord = fword->isChecked();
            seen->regexp = fregexp->isChecked();
            seen->title = dialog->windowTitle();
            seen->contextHelp = dialog->windowFlags() & Qt::WindowContextHelpButtonHint;
        }
        setBox(fcase, answer.ignoreCase);
        setBox(fword, answer.wholeWord);
        setBox(fregexp, answer.regexp);
        QLineEdit *edit = combo->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, answer.text);
        QTest::keyClick(edit, answer.accept ? Qt::Key_Return : Qt::Key_Escape);
    });
    timer->start();
}

// The view's selection as "block:column text".
QString selection(const GrepEditor *view)
{
    const QTextCursor c = view->textCursor();
    const QTextBlock block = view->document()->findBlock(c.selectionStart());
    return QString("%1:%2 %3")
        .arg(block.blockNumber())
        .arg(c.selectionStart() - block.position())
        .arg(c.selectedText());
}

} // namespace

class tst_Find : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findsThroughTheDialog_data();
    void findsThroughTheDialog();
    void noMatchLeavesTheCursorAndSaysSo_data();
    void noMatchLeavesTheCursorAndSaysSo();
    void dialogShowsTheStoredOptionsAndHistory();
    void cancelChangesNothing();
    void blankTextIsFoundButNotLearnt();
    void historyKeepsFiftyNewestFirst();
    void findNextMovesPastAnEmptyMatch();
    void longResultIsSearchedInSlices();
    void replacedResultStopsARunningFind();
    void findButtonsGoneAfterTheViewsWereRebuilt();
    void everyTextFitsAtTheDefaultSize();

private:
    void makeWindow();
    void press(const QKeySequence &keys);

    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<MainWindow> window;
    GrepEditor *view = nullptr;
};

void tst_Find::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    makeWindow();
}

void tst_Find::cleanup()
{
    window.reset();
    appDir.reset();
}

void tst_Find::makeWindow()
{
    window.reset(new MainWindow({}, {}, {}));
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    view = window->results();
    view->setPlainText(results);
    view->moveCursor(QTextCursor::Start);
    view->setFocus();
}

// A tool button's shortcut clicks it after a short animation; the press is
// over when the click has been handled (a dialog it opens answered).
void tst_Find::press(const QKeySequence &keys)
{
    const char *name = keys == QKeySequence("Ctrl+F")      ? "findBtn"
                       : keys == QKeySequence("Ctrl+Down") ? "findNextBtn"
                                                           : "findPrevBtn";
    auto *button = window->menuBar()->cornerWidget(Qt::TopLeftCorner)->findChild<QToolButton *>(name);
    QVERIFY(button);
    QSignalSpy clicked(button, &QToolButton::clicked);
    // The offscreen platform leaves no window active after a dialog, and a
    // window's shortcuts work only while it is active.
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY(window->isActiveWindow());
    QTest::keySequence(window.get(), keys);
    QVERIFY(clicked.wait(2000));
}

// Each row: the dialog's answer, then the keys pressed after it (n: Ctrl+Down,
// p: Ctrl+Up), with the selection after the dialog and after each key.
void tst_Find::findsThroughTheDialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("selections");

    QTest::newRow("case ignored stops at ABC too")
        << "ABC" << true << false << false << "n" << QStringList{"1:12 abc", "2:12 ABC"};
    QTest::newRow("case kept skips abc")
        << "ABC" << false << false << false << "n" << QStringList{"2:12 ABC", "2:12 ABC"};
    QTest::newRow("part of a word")
        << "cat" << false << false << false << "nn" << QStringList{"1:19 cat", "2:16 cat", "5:22 cat"};
    QTest::newRow("whole word skips concatenate")
        << "cat" << false << true << false << "np" << QStringList{"2:16 cat", "5:22 cat", "2:16 cat"};
    QTest::newRow("final \\n: only at a line end")
        << "cat\\n"
        << false << false << false << "n" << QStringList{"5:22 cat", "8:17 cat"};
    QTest::newRow("final \\n in an expression")
        << "c[a-z]t\\n"
        << false << false << true << "n" << QStringList{"5:22 cat", "8:17 cat"};
    QTest::newRow("plain dot is a dot")
        << "." << false << false << false << "n" << QStringList{"0:10 .", "3:13 ."};
    QTest::newRow("expression dot is any character")
        << "." << false << false << true << "" << QStringList{"0:0 :"};
    QTest::newRow("plain backslashes are literal, a \\n inside too")
        << "C:\\temp\\n v" << false << false << false << "" << QStringList{"6:17 C:\\temp\\n v"};
    QTest::newRow("plain brackets and bar")
        << "a.c and" << false << false << false << "" << QStringList{"3:12 a.c and"};
    QTest::newRow("expression, then backwards") << "[el][an][ds][st]" << false << false << true << "np"
                                                << QStringList{"5:12 ends", "8:12 last", "5:12 ends"};
    QTest::newRow("expression alternation, then backwards")
        << "ends|last" << false << false << true << "np"
        << QStringList{"5:12 ends", "8:12 last", "5:12 ends"};
}

void tst_Find::findsThroughTheDialog()
{
    QFETCH(QString, text);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, regexp);
    QFETCH(QString, keys);
    QFETCH(QStringList, selections);

    answerNextFindDialog({text, ignoreCase, wholeWord, regexp, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    QStringList seen{selection(view)};
    for (const QChar key : keys) {
        press(QKeySequence(key == 'n' ? "Ctrl+Down" : "Ctrl+Up"));
        seen << selection(view);
    }
    QCOMPARE(seen, selections);

    const ConfigStore &store = ConfigStore::instance();
    QCOMPARE(store.find_case, ignoreCase);
    QCOMPARE(store.find_word, wholeWord);
    QCOMPARE(store.find_regexp, regexp);
    QCOMPARE(store.keyhistory.value(0), text);
}

void tst_Find::noMatchLeavesTheCursorAndSaysSo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<QString>("keys"); // d: the dialog, n: Ctrl+Down, p: Ctrl+Up
    QTest::addColumn<QString>("selection");

    QTest::newRow("find previous at the top") << "cat" << false << "p"
                                              << "0:0 ";
    QTest::newRow("find next before any find text") << "" << false << "n"
                                                    << "0:0 ";
    QTest::newRow("find previous before any find text") << "" << false << "p"
                                                        << "0:0 ";
    QTest::newRow("invalid expression") << "a(b" << true << "d"
                                        << "0:0 ";
    QTest::newRow("plain text that only an expression matches") << "a[.]c" << false << "d"
                                                                << "0:0 ";
    QTest::newRow("past the last match") << "last" << false << "dn"
                                         << "8:12 last";
}

void tst_Find::noMatchLeavesTheCursorAndSaysSo()
{
    QFETCH(QString, text);
    QFETCH(bool, regexp);
    QFETCH(QString, keys);
    QFETCH(QString, selection);

    QSignalSpy messages(window->statusBar(), &QStatusBar::messageChanged);
    for (const QChar key : keys) {
        if (key == 'd') {
            answerNextFindDialog({text, false, false, regexp, true}, nullptr);
            press(QKeySequence("Ctrl+F"));
        } else {
            press(QKeySequence(key == 'n' ? "Ctrl+Down" : "Ctrl+Up"));
        }
    }
    QCOMPARE(::selection(view), selection);
    QCOMPARE(window->statusBar()->currentMessage(), QString("見つかりませんでした"));
    QCOMPARE(messages.count(), 1);
}

void tst_Find::dialogShowsTheStoredOptionsAndHistory()
{
    ConfigStore &store = ConfigStore::instance();
    store.keyhistory = QStringList{"first", "second"};
    store.find_case = false;
    store.find_word = true;
    store.find_regexp = true;
    Seen seen;
    answerNextFindDialog({"cat", false, true, true, false}, &seen);
    press(QKeySequence("Ctrl+F"));

    QCOMPARE(seen.items, QStringList({"first", "second"}));
    QCOMPARE(seen.editText, QString("first"));
    QCOMPARE(seen.ignoreCase, false);
    QCOMPARE(seen.wholeWord, true);
    QCOMPARE(seen.regexp, true);
    QCOMPARE(seen.title, QString("Find"));
    QCOMPARE(seen.contextHelp, false);
}

void tst_Find::cancelChangesNothing()
{
    ConfigStore &store = ConfigStore::instance();
    store.keyhistory = QStringList{"old"};
    store.find_case = true;
    store.find_word = false;
    store.find_regexp = false;
    answerNextFindDialog({"cat", false, true, true, false}, nullptr);
    press(QKeySequence("Ctrl+F"));

    QCOMPARE(selection(view), QString("0:0 "));
    QCOMPARE(store.keyhistory, QStringList{"old"});
    QCOMPARE(store.find_case, true);
    QCOMPARE(store.find_word, false);
    QCOMPARE(store.find_regexp, false);
    // Nothing was accepted, so find next has no text to look for.
    press(QKeySequence("Ctrl+Down"));
    QCOMPARE(window->statusBar()->currentMessage(), QString("見つかりませんでした"));
}

void tst_Find::blankTextIsFoundButNotLearnt()
{
    ConfigStore &store = ConfigStore::instance();
    store.keyhistory = QStringList{"old"};
    answerNextFindDialog({"   ", false, false, false, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    QCOMPARE(selection(view), QString("1:0    "));
    QCOMPARE(store.keyhistory, QStringList{"old"});
}

void tst_Find::historyKeepsFiftyNewestFirst()
{
    ConfigStore &store = ConfigStore::instance();
    store.keyhistory.clear();
    for (int i = 50; i >= 1; --i)
        store.keyhistory << QString("text%1").arg(i);

    answerNextFindDialog({"text51", false, false, false, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    QCOMPARE(store.keyhistory.size(), 50);
    QCOMPARE(store.keyhistory.first(), QString("text51"));
    QCOMPARE(store.keyhistory.last(), QString("text2"));

    answerNextFindDialog({"text30", false, false, false, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    QCOMPARE(store.keyhistory.size(), 50);
    QCOMPARE(store.keyhistory.mid(0, 3), QStringList({"text30", "text51", "text50"}));
    QCOMPARE(store.keyhistory.count("text30"), 1);

    // A text with spaces around it is learnt as typed.
    answerNextFindDialog({" cat ", false, false, false, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    QCOMPARE(store.keyhistory.first(), QString(" cat "));
}

// An expression that matches an empty text at the cursor (a line end, an
// empty line) was found again and again: find next never moved on.
void tst_Find::findNextMovesPastAnEmptyMatch()
{
    answerNextFindDialog({"^\\n", false, false, true, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    QStringList seen{selection(view)};
    press(QKeySequence("Ctrl+Down"));
    seen << selection(view);
    press(QKeySequence("Ctrl+Down"));
    seen << selection(view);
    press(QKeySequence("Ctrl+Up"));
    seen << selection(view);
    QCOMPARE(seen, QStringList({"4:0 ", "7:0 ", "7:0 ", "4:0 "}));
}

namespace {
QString longResult()
{
    QStringList lines;
    for (int i = 0; i < 600000; ++i)
        lines << QString("  %1:    1:int value = compute(%2);").arg(i + 1, 5).arg(i);
    lines << "    1:    1:the needle";
    return lines.join('\n');
}
} // namespace

// The find hands control back to the event loop while it goes through a
// long result, and selects the match in the end.
void tst_Find::longResultIsSearchedInSlices()
{
    view->setPlainText(longResult());
    view->moveCursor(QTextCursor::Start);
    QSignalSpy messages(window->statusBar(), &QStatusBar::messageChanged);
    answerNextFindDialog({"needle", false, false, false, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    QCOMPARE(selection(view), QString("0:0 "));
    QTRY_COMPARE(selection(view), QString("600000:16 needle"));
    QCOMPARE(messages.count(), 0);

    press(QKeySequence("Ctrl+Up"));
    QTRY_COMPARE(window->statusBar()->currentMessage(), QString("見つかりませんでした"));
    QCOMPARE(selection(view), QString("600000:16 needle"));
}

// A find still going through a result that is then replaced (a new search,
// a log loaded) stops: it neither selects a place in the new text nor
// reports a miss for the old one.
void tst_Find::replacedResultStopsARunningFind()
{
    view->setPlainText(longResult());
    view->moveCursor(QTextCursor::Start);
    QSignalSpy messages(window->statusBar(), &QStatusBar::messageChanged);
    answerNextFindDialog({"needle", false, false, false, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    view->setPlainText("::/src/new.cpp\n    1:    1:a needle here");
    QTest::qWait(300);
    QCOMPARE(selection(view), QString("0:0 "));
    QCOMPARE(messages.count(), 0);

    press(QKeySequence("Ctrl+Down"));
    QCOMPARE(selection(view), QString("1:14 needle"));
}

// After the options are accepted the views and the corner buttons are built
// anew. The new buttons stayed hidden, so their keys did nothing; now the
// find goes on in the new result view with the text it had.
void tst_Find::findButtonsGoneAfterTheViewsWereRebuilt()
{
    answerNextFindDialog({"cat", false, true, false, true}, nullptr);
    press(QKeySequence("Ctrl+F"));
    QCOMPARE(selection(view), QString("2:16 cat"));

    window->rebuildViews();
    view = window->results();
    view->setPlainText("::/src/other.cpp\n    1:    1:one cat");
    view->moveCursor(QTextCursor::Start);
    press(QKeySequence("Ctrl+Down"));
    QCOMPARE(selection(view), QString("1:16 cat"));
}

// The label before the field reads "キーワード" whole.
void tst_Find::everyTextFitsAtTheDefaultSize()
{
    const DesktopLook look;
    findDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(clippedTexts(&dialog), QString());
}

QTEST_MAIN(tst_Find)
#include "tst_find.moc"
