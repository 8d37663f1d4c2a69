#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "dialogs/replacedialog.h"
#include "dialogs/replacehitmodel.h"
#include "tests/dialogtest.h"
#include "tests/windowtest.h"

// The window's replace after a search with the width toggle on: the dialog
// offers each half-width hit whole, marks its replacement, and the file
// gets the new characters in its own encoding and nothing else changed.
class tst_ReplaceFoldWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void replacesTheHalfWidthHitsTheSearchFound();
};

void tst_ReplaceFoldWindow::replacesTheHalfWidthHitsTheSearchFound()
{
    // ｶﾞｲﾄﾞの説明 / なし / ガイドの例 in Shift-JIS, CRLF
    writeFile(root + "/a.txt",
              QByteArray::fromHex("b6deb2c4de82cc90e096be0d0a82c882b50d0a834b8343836882cc97e10d0a"));
    auto w = makeWindow();
    QTest::mouseClick(child<QPushButton>(*w, "btn_width"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    search(*w, "ガイド", root, "*.txt");

    QString listed;
    whenModal<ReplaceDialog>([&](ReplaceDialog *dialog) {
        // Typed as the input method commits it.
        auto *field = child<QLineEdit>(dialog, "replaceText");
        field->setFocus();
        QInputMethodEvent typed;
        typed.setCommitString("案内");
        QApplication::sendEvent(field, &typed);
        QAbstractItemModel *model = child<QTableView>(dialog, "hitView")->model();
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
        QTest::mouseClick(child<QPushButton>(dialog, "replaceButton"), Qt::LeftButton);
    });
    QTest::keyClick(w->results(), Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY(pendingWatchers.isEmpty());

    QCOMPARE(listed, QString("/a.txt|1|ｶﾞｲﾄﾞの説明|案内の説明 [0+2]\n"
                             "/a.txt|3|ガイドの例|案内の例 [0+2]\n"));
    QCOMPARE(readFile(root + "/a.txt"),
             QByteArray::fromHex("88c493e082cc90e096be0d0a82c882b50d0a88c493e082cc97e10d0a"));
}

QTEST_MAIN(tst_ReplaceFoldWindow)
#include "tst_replacefoldwindow.moc"
