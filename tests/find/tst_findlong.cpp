#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"

namespace {

const QString notFound = QStringLiteral("見つかりませんでした");

// A result of minified lines: hits far apart on lines of a few hundred
// thousand characters, one line holding a surrogate that is not in a pair.
QString longLineResult()
{
    const QString filler(60000, QLatin1Char('x'));
    const QString prefix = QStringLiteral("    1:    1:");
    return QStringList{QStringLiteral("::/src/min.js"),
                       prefix + filler + "cat" + filler + QString::fromUtf8("ねこ") + filler + "CAT" + filler
                           + QString::fromUtf8("ネコ") + filler,
                       prefix + QChar(0xD800) + " cat " + QString::fromUtf8("ねこ"),
                       prefix + "cat" + filler + QString::fromUtf8("ネコ") + filler}
        .join('\n');
}

void setBox(QCheckBox *box, bool on)
{
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
}

// Answers the next find dialog with real keys and clicks: the text typed
// over the field's, the check boxes clicked into place, then Return.
void answerNextFindDialog(const QString &text, bool ignoreCase, bool regexp)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, text, ignoreCase, regexp]() {
        auto *dialog = qobject_cast<findDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        setBox(dialog->findChild<QCheckBox *>("chk_fcase"), ignoreCase);
        setBox(dialog->findChild<QCheckBox *>("chk_fword"), false);
        setBox(dialog->findChild<QCheckBox *>("chk_fregexp"), regexp);
        QLineEdit *edit = dialog->findChild<QComboBox *>("le_keyword")->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Each character as a key event of its own, kana too.
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    });
    timer->start();
}

// The view's selection as "block:column text", the text cut to 12
// characters.
QString selection(const GrepEditor *view)
{
    const QTextCursor c = view->textCursor();
    const QTextBlock block = view->document()->findBlock(c.selectionStart());
    return QString("%1:%2 %3")
        .arg(block.blockNumber())
        .arg(c.selectionStart() - block.position())
        .arg(c.selectedText().left(12));
}

} // namespace

class tst_FindLong : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stepsLandOnEachHitOfLongLinesInOrder_data();
    void stepsLandOnEachHitOfLongLinesInOrder();

private:
    void press(const QKeySequence &keys);
    // Presses keys until the find says it found nothing; the selections
    // before that.
    QStringList stepToTheEnd(const QKeySequence &keys);

    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<MainWindow> window;
    GrepEditor *view = nullptr;
};

void tst_FindLong::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    window.reset(new MainWindow({}, {}, {}));
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    view = window->results();
    view->setPlainText(longLineResult());
    view->moveCursor(QTextCursor::Start);
    view->setFocus();
}

void tst_FindLong::cleanup()
{
    ConfigStore::instance().foldkana = false;
    window.reset();
    appDir.reset();
}

void tst_FindLong::press(const QKeySequence &keys)
{
    const char *name = keys == QKeySequence("Ctrl+F")      ? "findBtn"
                       : keys == QKeySequence("Ctrl+Down") ? "findNextBtn"
                                                           : "findPrevBtn";
    auto *button = window->menuBar()->cornerWidget(Qt::TopLeftCorner)->findChild<QToolButton *>(name);
    QVERIFY(button);
    QSignalSpy clicked(button, &QToolButton::clicked);
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY(window->isActiveWindow());
    QTest::keySequence(window.get(), keys);
    QVERIFY(clicked.wait(2000));
}

QStringList tst_FindLong::stepToTheEnd(const QKeySequence &keys)
{
    QStringList seen;
    for (int i = 0; i < 10; ++i) {
        window->statusBar()->clearMessage();
        press(keys);
        if (window->statusBar()->currentMessage() == notFound)
            break;
        seen << selection(view);
    }
    return seen;
}

// Each row: the find text and its options, and the selections of the first
// find and the Ctrl+Down steps after it. Ctrl+Up from the last goes back
// through the same ones. Past either end the find stops where it is and says
// so. The line with the unpaired surrogate holds no match, as before.
void tst_FindLong::stepsLandOnEachHitOfLongLinesInOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<bool>("foldKana");
    QTest::addColumn<QStringList>("hits");

    QTest::newRow("plain text, any case")
        << "cat" << true << false << false << QStringList{"1:60012 cat", "1:180017 CAT", "3:12 cat"};
    QTest::newRow("expression")
        << "c[a-z]t" << false << true << false << QStringList{"1:60012 cat", "3:12 cat"};
    QTest::newRow("kana fold")
        << QString::fromUtf8("ねこ") << false << false << true
        << QStringList{QString::fromUtf8("1:120015 ねこ"), QString::fromUtf8("1:240020 ネコ"),
                       QString::fromUtf8("3:60015 ネコ")};
    QTest::newRow("line end") << "xx\\n"
                              << false << false << false << QStringList{"1:300020 xx", "3:120015 xx"};
    QTest::newRow("empty match at each line end")
        << "$" << false << true << false << QStringList{"0:13 ", "1:300022 ", "3:120017 "};
}

void tst_FindLong::stepsLandOnEachHitOfLongLinesInOrder()
{
    QFETCH(QString, text);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, regexp);
    QFETCH(bool, foldKana);
    QFETCH(QStringList, hits);
    ConfigStore::instance().foldkana = foldKana;

    answerNextFindDialog(text, ignoreCase, regexp);
    press(QKeySequence("Ctrl+F"));
    QStringList forwards{selection(view)};
    forwards << stepToTheEnd(QKeySequence("Ctrl+Down"));
    QCOMPARE(forwards, hits);
    QCOMPARE(selection(view), hits.last());

    QStringList backwards = stepToTheEnd(QKeySequence("Ctrl+Up"));
    std::reverse(backwards.begin(), backwards.end());
    backwards << hits.last();
    QCOMPARE(backwards, hits);
    QCOMPARE(selection(view), hits.first());
}

QTEST_MAIN(tst_FindLong)
#include "tst_findlong.moc"
