#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

#include "tests/dialogtest.h"
#include "tests/textfixtures.h"
#include "tests/windowtest.h"

namespace {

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

} // namespace

class tst_ExportWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void writesTheSearchedHitsAsRecords_data();
    void writesTheSearchedHitsAsRecords();
    void nothingToWriteIsRefused();
};

void tst_ExportWindow::writesTheSearchedHitsAsRecords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // "R" stands for the fixture folder

    QTest::newRow("tsv") << "out.tsv"
                         << "path\tencoding\tlinebreak\tline\toffset\tcolumn\tstart\tlength\ttext\n"
                            "R/a.txt\tUTF-8\tLF\t2\t5\t5\t2\t3\tx\\tabc \\\\\n"
                            "R/b.txt\tUTF-16LE BOM\tCRLF\t1\t2\t3\t1\t3\t一abc\n";
    QTest::newRow("json lines")
        << "out.jsonl"
        << "{\"type\":\"begin\",\"path\":\"R/a.txt\",\"encoding\":\"UTF-8\",\"linebreak\":\"LF\"}\n"
           "{\"type\":\"match\",\"path\":\"R/a.txt\",\"encoding\":\"UTF-8\",\"linebreak\":\"LF\",\"line\":2,"
           "\"offset\":5,\"column\":5,\"start\":2,\"length\":3,\"text\":\"x\\tabc \\\\\"}\n"
           "{\"type\":\"end\",\"path\":\"R/a.txt\",\"matches\":1}\n"
           "{\"type\":\"begin\",\"path\":\"R/b.txt\",\"encoding\":\"UTF-16LE BOM\",\"linebreak\":\"CRLF\"}\n"
           "{\"type\":\"match\",\"path\":\"R/b.txt\",\"encoding\":\"UTF-16LE BOM\",\"linebreak\":\"CRLF\","
           "\"line\":1,\"offset\":2,\"column\":3,\"start\":1,\"length\":3,\"text\":\"一abc\"}\n"
           "{\"type\":\"end\",\"path\":\"R/b.txt\",\"matches\":1}\n"
           "{\"type\":\"summary\",\"files\":2,\"scanned\":2,\"matches\":2,\"binary\":0,\"errors\":0,"
           "\"aborted\":false}\n";
}

// A search, then ファイル → 結果を書き出す answered with a file name in the
// toolkit's file dialog: the file holds a record per hit in path order,
// with each file's own encoding and line break, and the status says so.
void tst_ExportWindow::writesTheSearchedHitsAsRecords()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    writeFile(root + "/a.txt", "none\nx\tabc \\\n");
    writeFile(root + "/b.txt", encodedBy("UTF-16LE", QStringLiteral("\uFEFF一abc\r\nzz\r\n")));
    const QString out = appDir->path() + "/" + name;
    auto w = makeWindow();
    search(*w, "abc", root, "*.txt");

    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, out);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    clickMenuEntry(*w, "ファイル", "結果を書き出す");
    QTRY_VERIFY(pendingWatchers.isEmpty());
    QTRY_VERIFY(QFile::exists(out));
    QCOMPARE(QString::fromUtf8(readFile(out)), expected.replace(QLatin1String("R/"), root + '/'));
    QCOMPARE(w->statusBar()->currentMessage(), QString("2 件を書き出しました: %1").arg(out));
}

// A window that shows no search: nothing is asked, the status says why.
void tst_ExportWindow::nothingToWriteIsRefused()
{
    auto w = makeWindow();
    clickMenuEntry(*w, "ファイル", "結果を書き出す");
    QCOMPARE(w->statusBar()->currentMessage(), QString("書き出せる検索結果がありません"));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(tst_ExportWindow)
#include "tst_exportwindow.moc"
