// The window's keys: focus moves, the toggles' shortcuts, Escape, and Return
// in the keyword fields (with their completion pop-ups open) and on a hit.

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "tests/windowtest.h"

class tst_KeyWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void keyHandling_data();
    void keyHandling();
    void escapeInFirstKeywordAsksBeforeClosing();
    void toggleShortcutsFlipTheStore();
    void returnInKeyword1CompletionPopupSearches();
    void returnInKeyword2CompletionPopupSearches();
    void returnOnAHitWithoutAnEditorIsReported_data();
    void returnOnAHitWithoutAnEditorIsReported();
};

void tst_KeyWindow::keyHandling_data()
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

void tst_KeyWindow::keyHandling()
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

void tst_KeyWindow::escapeInFirstKeywordAsksBeforeClosing()
{
    auto w = makeWindow();
    child<QPushButton>(*w, "btnKeyword2")->click();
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

void tst_KeyWindow::toggleShortcutsFlipTheStore()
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

void tst_KeyWindow::returnInKeyword1CompletionPopupSearches()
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

void tst_KeyWindow::returnInKeyword2CompletionPopupSearches()
{
    // The completer hands Return straight to the line edit, past the
    // window's key handling: the pop-up closed and no search started.
    writeFile(root + "/a.txt", "foo\nbarrel\n");
    auto useKeyword2 = [](MainWindow &w) {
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
    // The first search's inputs are back, keyword 2 on: a new word goes in.
    child<QComboBox>(*w, "le_keyword2")->setEditText(QString());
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

void tst_KeyWindow::returnOnAHitWithoutAnEditorIsReported_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("reported");
    QTest::newRow("no editor") << "" << true;
    QTest::newRow("an editor") << "true" << false;
}

void tst_KeyWindow::returnOnAHitWithoutAnEditorIsReported()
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

QTEST_MAIN(tst_KeyWindow)
#include "tst_keywindow.moc"
