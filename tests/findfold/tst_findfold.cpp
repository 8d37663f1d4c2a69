// Find in results folds as the form's toggles fold a search: with 幅 on,
// ガイド stops at ｶﾞｲﾄﾞ and selects its five characters; the variant pairs
// fold by their setting.
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

#include "dialogs/finddialog.h"
#include "tests/dialogtest.h"
#include "tests/windowtest.h"

namespace {

// The view's selection as "line text", the line counted from 1.
QString selection(const GrepEditor *view)
{
    const QTextCursor c = view->textCursor();
    return QString("%1 %2")
        .arg(view->document()->findBlock(c.selectionStart()).blockNumber() + 1)
        .arg(c.selectedText());
}

} // namespace

class tst_FindFold : public WindowTestCase
{
    Q_OBJECT

    void clickCorner(MainWindow &w, const char *name)
    {
        auto *button = w.menuBar()->cornerWidget(Qt::TopLeftCorner)->findChild<QToolButton *>(name);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void findFoldsAsTheTogglesDo_data();
    void findFoldsAsTheTogglesDo();
};

// Each row: the toggles clicked on, the find text, then the selection after
// the dialog and after each find-next.
void tst_FindFold::findFoldsAsTheTogglesDo_data()
{
    QTest::addColumn<QStringList>("toggles");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("selections");
    QTest::newRow("no fold") << QStringList() << "ガイド" << QStringList{"4 ガイド", "4 ガイド"};
    QTest::newRow("width")
        << QStringList{"btn_width"} << "ガイド" << QStringList{"2 ｶﾞｲﾄﾞ", "4 ガイド", "4 ガイド"};
    QTest::newRow("kana and width") << QStringList{"btn_kana", "btn_width"} << "ガイド"
                                    << QStringList{"2 ｶﾞｲﾄﾞ", "3 がいど", "4 ガイド", "4 ガイド"};
    QTest::newRow("width, at the end of a line only") << QStringList{"btn_width"} << "ｶﾞｲﾄﾞ\\n"
                                                      << QStringList{"4 ガイド", "4 ガイド"};
    QTest::newRow("the variant pairs") << QStringList() << "10〜20" << QStringList{"5 10～20", "5 10～20"};
}

void tst_FindFold::findFoldsAsTheTogglesDo()
{
    QFETCH(QStringList, toggles);
    QFETCH(QString, text);
    QFETCH(QStringList, selections);
    writeFile(root + "/a.txt", QString("行 旧ｶﾞｲﾄﾞ版\n行 がいど\n行 ガイド\n行 10～20\n").toUtf8());
    auto w = makeWindow();
    search(*w, "行", root, "*.txt");
    for (const QString &name : toggles)
        QTest::mouseClick(child<QPushButton>(*w, qPrintable(name)), Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, 5));
    GrepEditor *view = w->results();
    view->moveCursor(QTextCursor::Start);

    whenModal<findDialog>([text](findDialog *dialog) {
        QLineEdit *edit = child<QComboBox>(dialog, "le_keyword")->lineEdit();
        edit->setFocus();
        // Japanese text comes from the input method.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(edit, &typed);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    clickCorner(*w, "findBtn");
    QTRY_VERIFY(pendingWatchers.isEmpty());
    QStringList seen{selection(view)};
    while (seen.size() < selections.size()) {
        clickCorner(*w, "findNextBtn");
        seen << selection(view);
    }
    QCOMPARE(seen, selections);
    // Past the last one the status bar says so.
    QCOMPARE(w->statusBar()->currentMessage(), QString("見つかりませんでした"));
}

QTEST_MAIN(tst_FindFold)
#include "tst_findfold.moc"
