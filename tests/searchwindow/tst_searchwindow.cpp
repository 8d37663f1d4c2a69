// Searching from the window: the inputs, their checks and questions, the
// result text, stopping, line counts, and what the next window starts with.

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "tests/windowtest.h"

namespace {

// Clicks `button` in the next modal message box and records the box's text.
void answerNextBox(QMessageBox::StandardButton button, QString *seenText)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button, seenText]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *seenText = box->text();
        timer->stop();
        timer->deleteLater();
        box->button(button)->click();
    });
    timer->start();
}

} // namespace

class tst_SearchWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void constructionAppliesStartInputs();
    void searchWithReturnShowsHitsAndSummary();
    void searchFromTheKeywordLineEditReturn();
    void emptyInputsAreRefused_data();
    void emptyInputsAreRefused();
    void starDotStarMaskAsks_data();
    void starDotStarMaskAsks();
    void starDotStarQuestionInARealMessageBox();
    void missingSearchPathIsReported_data();
    void missingSearchPathIsReported();
    void invalidRegularExpressionIsReported_data();
    void invalidRegularExpressionIsReported();
    void escapeStopsALongSearch();
    void windowDestroyedDuringASearch();
    void lineCountShowsFolderGroups();
    void historiesAfterTwoSearches();
    void handOffFileFeedsTheNextWindow();
    void secondInstanceGetsTheFirstSearchedPath();
};

void tst_SearchWindow::constructionAppliesStartInputs()
{
    // A folder, a file list ending with "/", then a folder the file list cuts off.
    TestWindow w(QStringList{"/src/", "@/lists/files.ini/", "/never/"}, "*.cpp *.h", "\"abc\"");
    QCOMPARE(child<QPlainTextEdit>(w, "pltePath")->toPlainText(), QString("/src/\n@/lists/files.ini"));
    QCOMPARE(child<QComboBox>(w, "le_mask")->currentText(), QString("*.cpp *.h"));
    QCOMPARE(child<QComboBox>(w, "le_mask")->itemText(0), QString("*.cpp *.h"));
    QCOMPARE(child<QComboBox>(w, "le_keyword1")->currentText(), QString("abc"));
    QCOMPARE(w.windowTitle(), QString("morfind64"));
    QVERIFY(QDir(appFolder() + "morfindlog").exists());
    QVERIFY(qgetenv("UNICODEMAP_JP").contains("cp932"));
    QVERIFY(child<QGroupBox>(w, "groupBox")->isHidden());
    QVERIFY(child<QGroupBox>(w, "grpExclusive")->isHidden());
    QCOMPARE(child<QToolButton>(w, "findBtn")->shortcut(), QKeySequence("Ctrl+F"));

    // The mask "*.*" enters the history but not the field.
    TestWindow all(QStringList(), "*.*", QString());
    QCOMPARE(child<QComboBox>(all, "le_mask")->itemText(0), QString("*.*"));
    QCOMPARE(child<QComboBox>(all, "le_mask")->currentText(), QString("*.*"));
    QVERIFY(child<QPlainTextEdit>(all, "pltePath")->toPlainText().isEmpty());
}

void tst_SearchWindow::searchWithReturnShowsHitsAndSummary()
{
    writeFile(root + "/a.txt", "alpha\nfoo bar\nbaz\n\tfoo\n");
    writeFile(root + "/sub/b.txt", "no\r\nxFOOx\r\n");
    writeFile(root + "/none.txt", "nothing here\n");
    writeFile(root + "/skip.log", "foo\n");
    writeFile(root + "/bin.txt", QByteArray("foo\0\0\0\0bar", 11));
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");

    const QString expected = QString("::%1/a.txt\n"
                                     "      2:    1:foo bar\n"
                                     "      4:    5:\tfoo\n"
                                     "::%1/sub/b.txt\n"
                                     "      2:    2:xFOOx\n"
                                     "-------------------------------------------------\n"
                                     "該当ファイル数 2 / 3\n"
                                     "該当行数 3\n"
                                     "バイナリファイル 1 件をスキップしました\n"
                                     "処理時間: X\n")
                                 .arg(root);
    QCOMPARE(normalised(w->results()->toPlainText()), expected);
    QVERIFY(
        QRegularExpression("\n処理時間: \\d+\\.\\d\\d 秒\n").match(w->results()->toPlainText()).hasMatch());
    QCOMPARE(child<QPushButton>(*w, "pushButton")->text(), QString("検索開始"));
    QVERIFY(child<QPushButton>(*w, "pushButton")->isEnabled());
    QCOMPARE(w->windowTitle(), QString("foo -- morfind"));
    QVERIFY(child<QLabel>(*w, "lblThreadCnt")->toolTip().startsWith("スレッド処理数\n"));
    QCOMPARE(w->currentSearchPaths(), QStringList{root + "/"});
}

void tst_SearchWindow::searchFromTheKeywordLineEditReturn()
{
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    k1->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QSignalSpy returnPressed(k1->lineEdit(), &QLineEdit::returnPressed);
    QTest::keyClick(k1->lineEdit(), Qt::Key_Return);
    QVERIFY(w->isSearching() || w->isBusy());
    waitForEnd(*w);
    QCOMPARE(returnPressed.count(), 0);
    QVERIFY(w->results()->toPlainText().startsWith(QString("::%1/a.txt\n      1:    1:foo\n").arg(root)));
}

void tst_SearchWindow::emptyInputsAreRefused_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("message");
    QTest::newRow("no keyword") << ""
                                << "/tmp"
                                << "*.txt"
                                << "キーワード１を指定してください";
    QTest::newRow("no path") << "foo"
                             << ""
                             << "*.txt"
                             << "検索パスを指定してください";
    QTest::newRow("only empty path lines") << "foo"
                                           << "\n\n"
                                           << "*.txt"
                                           << "検索パスを指定してください";
    QTest::newRow("no mask") << "foo"
                             << "/tmp"
                             << ""
                             << "マスクを指定してください";
}

void tst_SearchWindow::emptyInputsAreRefused()
{
    QFETCH(QString, keyword);
    QFETCH(QString, path);
    QFETCH(QString, mask);
    QFETCH(QString, message);
    auto w = makeWindow();
    w->results()->setPlainText("old result");
    child<QComboBox>(*w, "le_keyword1")->setEditText(keyword);
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(path);
    child<QComboBox>(*w, "le_mask")->setEditText(mask);
    QTest::mouseClick(child<QPushButton>(*w, "pushButton"), Qt::LeftButton);
    QCOMPARE(w->statusBar()->currentMessage(), message);
    QVERIFY(!w->isSearching());
    QVERIFY(!w->isBusy());
    QCOMPARE(w->results()->toPlainText(), QString("old result"));
    QVERIFY(!QFile::exists(appFolder() + "morfindpara.ini"));
}

void tst_SearchWindow::starDotStarMaskAsks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("searches");
    QTest::newRow("*.* answered Yes") << "*.*" << int(QMessageBox::Yes) << true << true;
    QTest::newRow("*.* answered No") << "*.*" << int(QMessageBox::No) << true << false;
    QTest::newRow("*.* *.txt does not ask") << "*.* *.txt" << int(QMessageBox::No) << false << true;
}

void tst_SearchWindow::starDotStarMaskAsks()
{
    QFETCH(QString, mask);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    QFETCH(bool, searches);
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    w->answers << QMessageBox::StandardButton(answer);
    search(*w, "foo", root, mask);
    const QStringList expectedQuestions = asks ? QStringList{"マスクが(*.*)"
                                                             "で指定されると、テキストファイル以外も"
                                                             "対象になります。\nよろしいですか？。"}
                                               : QStringList();
    QCOMPARE(w->asked, expectedQuestions);
    QCOMPARE(w->results()->toPlainText().startsWith(QString("::%1/a.txt\n").arg(root)), searches);
}

void tst_SearchWindow::starDotStarQuestionInARealMessageBox()
{
    writeFile(root + "/a.txt", "foo\n");
    const HandOff none;
    MainWindow w(none.pathlist, none.mask, none.findword);
    w.show();
    child<QComboBox>(w, "le_keyword1")->setEditText("foo");
    child<QPlainTextEdit>(w, "pltePath")->setPlainText(root);
    child<QComboBox>(w, "le_mask")->setEditText("*.*");
    QString seen;
    answerNextBox(QMessageBox::No, &seen);
    QTest::mouseClick(child<QPushButton>(w, "pushButton"), Qt::LeftButton);
    QCOMPARE(seen, QString("マスクが(*.*)"
                           "で指定されると、テキストファイル以外も対象になります。\nよろしいですか？。"));
    QVERIFY(!w.isBusy());

    answerNextBox(QMessageBox::Yes, &seen);
    QTest::mouseClick(child<QPushButton>(w, "pushButton"), Qt::LeftButton);
    QVERIFY(w.isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isBusy(), 30000);
}

void tst_SearchWindow::missingSearchPathIsReported_data()
{
    QTest::addColumn<bool>("lineCount");
    QTest::newRow("search") << false;
    QTest::newRow("line count") << true;
}

void tst_SearchWindow::missingSearchPathIsReported()
{
    // A path that does not exist ended as an empty search: 0 / 0.
    QFETCH(bool, lineCount);
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    w->results()->setPlainText("old result");
    child<QComboBox>(*w, "le_keyword1")->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root + "\n" + root + "/gone");
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    if (lineCount)
        QMetaObject::invokeMethod(w.get(), "lineCountGrep");
    else
        QTest::keyClick(child<QComboBox>(*w, "le_keyword1"), Qt::Key_Return);
    QCOMPARE(w->statusBar()->currentMessage(), "検索パスが見つかりません: " + root + "/gone");
    QVERIFY(!w->isBusy());
    QCOMPARE(w->results()->toPlainText(), QString("old result"));
}

void tst_SearchWindow::invalidRegularExpressionIsReported_data()
{
    QTest::addColumn<QString>("keyword1");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<QString>("keyword2");
    QTest::addColumn<QString>("keyword3");
    QTest::addColumn<QString>("message"); // empty: the search runs
    QTest::newRow("keyword 1")
        << "foo(" << true << ""
        << ""
        << "キーワード１の正規表現が正しくありません: missing closing parenthesis (位置 4)";
    QTest::newRow("keyword 1 as plain text") << "foo(" << false << ""
                                             << ""
                                             << "";
    QTest::newRow("keyword 2")
        << "foo" << false << "[ab"
        << ""
        << "キーワード２の正規表現が正しくありません: missing terminating ] for character "
           "class (位置 3)";
    QTest::newRow("keyword 3")
        << "foo" << false << ""
        << "a)b"
        << "キーワード３の正規表現が正しくありません: unmatched closing parenthesis (位置 1)";
    QTest::newRow("look-behind of no fixed length")
        << "(?<=a+)b" << true << ""
        << ""
        << "キーワード１の正規表現が正しくありません: lookbehind assertion is not fixed length (位置 0)";
}

void tst_SearchWindow::invalidRegularExpressionIsReported()
{
    // The engine compiled the expression, found nothing and reported 0 / 0.
    QFETCH(QString, keyword1);
    QFETCH(bool, regexp);
    QFETCH(QString, keyword2);
    QFETCH(QString, keyword3);
    QFETCH(QString, message);
    writeFile(root + "/a.txt", "foo( bar\n");
    auto w = makeWindow();
    ConfigStore::instance().regexp = regexp;
    child<QPushButton>(*w, "btnKeyword2")->click();
    child<QGroupBox>(*w, "groupBox")->setChecked(!keyword2.isEmpty());
    child<QComboBox>(*w, "le_keyword2")->setEditText(keyword2);
    child<QGroupBox>(*w, "grpExclusive")->setChecked(!keyword3.isEmpty());
    child<QComboBox>(*w, "le_keyword3")->setEditText(keyword3);
    w->results()->setPlainText("old result");
    child<QComboBox>(*w, "le_keyword1")->setEditText(keyword1);
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QTest::keyClick(child<QComboBox>(*w, "le_keyword1"), Qt::Key_Return);
    if (message.isEmpty()) {
        waitForEnd(*w);
        QVERIFY(w->results()->toPlainText().startsWith(
            QString("::%1/a.txt\n      1:    1:foo( bar\n").arg(root)));
        return;
    }
    QCOMPARE(w->statusBar()->currentMessage(), message);
    QVERIFY(!w->isBusy());
    QCOMPARE(w->results()->toPlainText(), QString("old result"));
}

void tst_SearchWindow::escapeStopsALongSearch()
{
    // Enough hits that the search is still running when Escape arrives.
    QByteArray lines;
    for (int i = 0; i < 400; ++i)
        lines += "a line with the keyword foo in it\n";
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 50; ++f)
            writeFile(QString("%1/d%2/f%3.txt").arg(root).arg(d).arg(f), lines);
    auto w = makeWindow();
    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    k1->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QTest::keyClick(k1, Qt::Key_Return);
    QVERIFY(w->isSearching());
    QCOMPARE(child<QPushButton>(*w, "pushButton")->text(), QString("中止"));
    // The engine can finish these files within one progress tick, so Escape
    // follows at once: the spool may still be starting, or the engine walking.
    QTest::keyClick(k1, Qt::Key_Escape);
    QVERIFY(!child<QPushButton>(*w, "pushButton")->isEnabled() || !w->isBusy());
    waitForEnd(*w);

    const QString text = w->results()->toPlainText();
    // The banner follows the hits, or opens the view when the search was
    // stopped before the first file.
    QVERIFY2(QRegularExpression("(^|\n)/////////////////////// 中止しました "
                                "///////////////////////////\n該当ファイル数 ")
                 .match(text)
                 .hasMatch(),
             qPrintable(text.right(300)));
    QVERIFY(!text.contains("-------------------------------------------------"));
    const QRegularExpressionMatch m = QRegularExpression("\n該当行数 ([\\d,]+)\n").match(text);
    QVERIFY(m.hasMatch());
    const int hits = QString(m.captured(1)).remove(',').toInt();
    QVERIFY2(hits < 2000 * 400, "the search ran to its end");
    // Every hit that was counted is in the view.
    QCOMPARE(text.count(":a line with the keyword foo in it"), hits);
    QVERIFY(child<QPushButton>(*w, "pushButton")->isEnabled());
    QVERIFY(!w->isSearching());
}

void tst_SearchWindow::windowDestroyedDuringASearch()
{
    writeFooTree(2000, 50);
    auto w = makeWindow();
    child<QCheckBox>(*w, "chk_fname")->setChecked(true);
    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    k1->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QTest::keyClick(k1, Qt::Key_Return);
    // The engine may well finish these files within one progress tick, so the
    // window is destroyed right after the start, while the spool and its
    // engine are still coming up or walking.
    QCoreApplication::processEvents();
    QVERIFY(w->isSearching());
    // The spool and its threads are stopped, not left running behind a
    // destroyed window, and the settings are still written.
    w.reset();
    QSettings ini(appFolder() + "morfind.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("fname").toBool(), true);
}

void tst_SearchWindow::lineCountShowsFolderGroups()
{
    // A final line break starts one more (empty) line, which is counted.
    writeFile(root + "/a/x.txt", "1\n2\n3\n");
    writeFile(root + "/a/y.txt", "1\n2");
    writeFile(root + "/b/z.txt", "1\r\n2\r\n3\r\n4\r\n");
    auto w = makeWindow();
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QMetaObject::invokeMethod(w.get(), "lineCountGrep");
    waitForEnd(*w);

    // The files arrive in the workers' order; the groups follow that order.
    const QStringList lines = w->results()->toPlainText().split('\n');
    QStringList order;
    for (const QString &line : lines)
        if (line.startsWith("      "))
            order << line.trimmed().section(' ', 1);
    QCOMPARE(order.size(), 3);
    const QHash<QString, int> counts{{root + "/a/x.txt", 4}, {root + "/a/y.txt", 2}, {root + "/b/z.txt", 5}};
    QString expected;
    QString lastDir;
    int dirLines = 0;
    for (const QString &file : order) {
        const QString dir = QFileInfo(file).path();
        if (!lastDir.isEmpty() && dir != lastDir) {
            expected += QString("---------------------------------------\n合計 %1\n\n").arg(dirLines);
            dirLines = 0;
        }
        expected += QString("      %1 %2\n").arg(counts.value(file)).arg(file);
        dirLines += counts.value(file);
        lastDir = dir;
    }
    // The last group ends with its separator like the others.
    expected += QString("---------------------------------------\n"
                        "合計 %1\n\n"
                        "-------------------------------------------------\n"
                        "合計行数 11  該当ファイル数 3")
                    .arg(dirLines);
    QCOMPARE(w->results()->toPlainText(), expected);
    QVERIFY(!QFile::exists(appFolder() + "morfind.log"));
}

void tst_SearchWindow::historiesAfterTwoSearches()
{
    writeFile(root + "/a.txt", "foo bar\n");
    writeFile(root + "/a.log", "bar\n");
    {
        auto w = makeWindow();
        search(*w, "foo", root, "*.txt");
        search(*w, "bar", root, "*.log");
        auto *k1 = child<QComboBox>(*w, "le_keyword1");
        QCOMPARE(k1->count(), 2);
        QCOMPARE(k1->itemText(0), QString("bar"));
        QCOMPARE(k1->itemText(1), QString("foo"));
        auto *mask = child<QComboBox>(*w, "le_mask");
        QCOMPARE(mask->count(), 2);
        QCOMPARE(mask->itemText(0), QString("*.log"));
        QCOMPARE(mask->itemText(1), QString("*.txt"));
        QCompleter *completer = k1->completer();
        QVERIFY(completer);
        QCOMPARE(completer->model()->rowCount(), 2);
        QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);

        // The same keyword again moves to the front instead of doubling.
        search(*w, "foo", root, "*.txt");
        QCOMPARE(k1->count(), 2);
        QCOMPARE(k1->itemText(0), QString("foo"));
        QCOMPARE(mask->itemText(0), QString("*.txt"));
        QCOMPARE(mask->count(), 2);
    }
    // Written at the window's end: the keyword history file and the mask list.
    QSettings keywords(appFolder() + "keywordhistory.ini", QSettings::IniFormat);
    QCOMPARE(keywords.value("keyword/001").toString(), QString("101foo"));
    QCOMPARE(keywords.value("keyword/002").toString(), QString("101bar"));
    auto w = makeWindow();
    QCOMPARE(child<QComboBox>(*w, "le_mask")->itemText(0), QString("*.txt"));
    QCOMPARE(child<QComboBox>(*w, "le_keyword1")->itemText(0), QString("foo"));
}

void tst_SearchWindow::handOffFileFeedsTheNextWindow()
{
    writeFile(root + "/a.txt", "say \"abc\"\n");
    writeFile(root + "/sub/b.txt", "\"abc\"\n");
    {
        auto w = makeWindow();
        // Two path lines that differ only by the final "/" are one path.
        search(*w, "\"abc\"", root + "\n" + root + "/\n\n" + root + "/sub", "*.txt");
        QCOMPARE(w->currentSearchPaths(), (QStringList{root + "/", root + "/sub/"}));
    }
    const HandOff h = StartupSteps::readHandOff(appFolder());
    QCOMPARE(h.pathlist, (QStringList{root + "/", root + "/sub/"}));
    QCOMPARE(h.mask, QString("*.txt"));
    QCOMPARE(h.findword, QString("\"abc\""));

    auto w = makeWindow();
    QCOMPARE(child<QComboBox>(*w, "le_keyword1")->currentText(), QString("abc"));
    QCOMPARE(child<QPlainTextEdit>(*w, "pltePath")->toPlainText(), root + "/\n" + root + "/sub/");
    QCOMPARE(child<QComboBox>(*w, "le_mask")->currentText(), QString("*.txt"));
}

void tst_SearchWindow::secondInstanceGetsTheFirstSearchedPath()
{
    // The second instance was handed the path field's first line as typed,
    // without its final "/" and perhaps never searched.
    writeFile(root + "/sub/a.txt", "foo\n");
    auto w = makeWindow();
    search(*w, "foo", root + "\n" + root + "/sub", "*.txt");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText("/typed/but/not/searched");
    QCOMPARE(w->firstSearchPath(), root + "/");
    // At start: the first start path.
    TestWindow started(QStringList{root + "/sub/", root + "/"}, "*.txt", "foo");
    QCOMPARE(started.firstSearchPath(), root + "/sub/");
}

QTEST_MAIN(tst_SearchWindow)
#include "tst_searchwindow.moc"
