#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

#include "mainwindow/mainwindow.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/dialogtest.h"
#include "tests/windowtest.h"
#include "views/grepeditor.h"

class tst_SearchEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopButtonAndEscapeLeaveTheSameViewAndLog_data();
    void stopButtonAndEscapeLeaveTheSameViewAndLog();
    void binaryFilesAreCountedAndListedWithTheSkipped_data();
    void binaryFilesAreCountedAndListedWithTheSkipped();

private:
    std::unique_ptr<MainWindow> makeWindow();
    void startSearch(MainWindow &w, const QString &keyword);
    void waitForEnd(MainWindow &w);
    // The body of the standing log, below its header.
    QString standingLogBody() const;

    std::unique_ptr<QTemporaryDir> appDir;
    QString root;
    TestPrompter prompter;
};

void tst_SearchEnd::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    root = appDir->path() + "/tree";
    QDir().mkpath(root);
    ConfigStore::instance().warningmsg = false;
}

void tst_SearchEnd::cleanup()
{
    const int left = pendingWatchers.size();
    qDeleteAll(pendingWatchers);
    pendingWatchers.clear();
    appDir.reset();
    QCOMPARE(left, 0);
}

std::unique_ptr<MainWindow> tst_SearchEnd::makeWindow()
{
    auto w = std::make_unique<MainWindow>(QStringList(), QString(), QString(), &prompter);
    w->resize(900, 700);
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

void tst_SearchEnd::startSearch(MainWindow &w, const QString &keyword)
{
    auto *k1 = child<QComboBox>(&w, "le_keyword1");
    k1->setEditText(keyword);
    child<QPlainTextEdit>(&w, "pltePath")->setPlainText(root);
    child<QComboBox>(&w, "le_mask")->setEditText("*.txt");
    QTest::keyClick(k1, Qt::Key_Return);
}

void tst_SearchEnd::waitForEnd(MainWindow &w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w.isBusy() && !w.isHandlingLogs(), 60000);
}

QString tst_SearchEnd::standingLogBody() const
{
    const QStringList lines = QString::fromUtf8(readFile(appDir->path() + "/morfind.log")).split('\n');
    return lines.mid(15).join('\n');
}

void tst_SearchEnd::stopButtonAndEscapeLeaveTheSameViewAndLog_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("stop button") << "stop button";
    QTest::newRow("Escape") << "Escape";
}

void tst_SearchEnd::stopButtonAndEscapeLeaveTheSameViewAndLog()
{
    // The stop comes while the engine's lines wait in the spool: one
    // progress tick has shown the first hundred. The stop button used to
    // write all the rest, Escape only some, and the summary counted them
    // all either way.
    QFETCH(QString, how);
    QByteArray text;
    for (int i = 1; i <= 3000; ++i)
        text += "foo " + QByteArray::number(i) + '\n';
    writeFile(root + "/a.txt", text);
    auto w = makeWindow();
    auto *button = child<QPushButton>(w.get(), "pushButton");

    startSearch(*w, "foo");
    QVERIFY(w->isSearching());
    // The window's event loop stays still here, so the search's end is not
    // taken yet: the progress tick is called until the file's hits are in.
    for (int tries = 0; w->results()->toPlainText().isEmpty() && tries < 5000; ++tries) {
        QThread::msleep(2);
        QMetaObject::invokeMethod(w.get(), "onTimerProgressReport");
    }
    QCOMPARE(w->results()->blockCount(), 100);
    QCOMPARE(button->text(), QString("中止"));

    if (how == "Escape")
        QTest::keyClick(w->results(), Qt::Key_Escape);
    else
        QTest::mouseClick(button, Qt::LeftButton);
    waitForEnd(*w);

    QString expected = QString("::%1/a.txt\n").arg(root);
    for (int i = 1; i <= 99; ++i)
        expected += QString("  %1:    1:foo %2\n").arg(i, 5).arg(i);
    expected += "/////////////////////// 中止しました ///////////////////////////\n"
                "該当ファイル数 1 / 1\n"
                "該当行数 3,000（表示 99 行: 中止のため残りは表示していません）\n"
                "処理時間: X\n";
    const QString shown = w->results()->toPlainText();
    QCOMPARE(normalised(shown), expected);
    QCOMPARE(standingLogBody(), shown);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QString("検索開始"));
}

void tst_SearchEnd::binaryFilesAreCountedAndListedWithTheSkipped_data()
{
    QTest::addColumn<bool>("listSkipped");
    QTest::addColumn<QString>("blocks");

    QTest::newRow("skipped entries hidden") << false
                                            << QString("---------- Read Error File ------------\n"
                                                       "Error File size over 1 MByte:%1/big.txt");
    QString listed = "---------- Warning skip foler or file ------------\n";
    for (int i = 0; i < 60; ++i)
        listed += QString("Warning Binary file:%1/bin/") + QString("%1.txt\n").arg(i, 2, 10, QChar('0'));
    listed += "---------- Read Error File ------------\n"
              "Error File size over 1 MByte:%1/big.txt";
    QTest::newRow("skipped entries listed") << true << listed;
}

void tst_SearchEnd::binaryFilesAreCountedAndListedWithTheSkipped()
{
    // A tree of sources among many binary files: the hits, their count and
    // the files that could not be read stay in sight.
    QFETCH(bool, listSkipped);
    QFETCH(QString, blocks);
    writeFile(root + "/a.txt", "foo one\nbar\nfoo two\n");
    for (int i = 0; i < 60; ++i)
        writeFile(root + QString("/bin/%1.txt").arg(i, 2, 10, QChar('0')),
                  QByteArray("foo\0\0\0\0 binary", 15));
    writeFile(root + "/big.txt", QByteArray(1100 * 1024, 'x') + "\nfoo\n");
    auto w = makeWindow();
    auto *check = child<QCheckBox>(w.get(), "chk_warningmsg");
    if (check->isChecked() != listSkipped)
        QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(check->isChecked(), listSkipped);

    startSearch(*w, "foo");
    waitForEnd(*w);

    const QString expected = QString("::%1/a.txt\n"
                                     "      1:    1:foo one\n"
                                     "      3:    1:foo two\n"
                                     "-------------------------------------------------\n"
                                     "該当ファイル数 1 / 1\n"
                                     "該当行数 2\n"
                                     "バイナリファイル 60 件をスキップしました\n"
                                     "処理時間: X\n"
                                     "\n")
                                 .arg(root)
                             + blocks.arg(root);
    // The skipped entries come in the order the loaders took the files.
    QStringList shown = normalised(w->results()->toPlainText()).split('\n');
    const int first = shown.indexOf(QRegularExpression("^Warning Binary file:.*"));
    if (first >= 0)
        std::sort(shown.begin() + first, shown.begin() + first + 60);
    QCOMPARE(shown.join('\n'), expected);
    // The view ends at its top, on the first hit, not at the end of the blocks.
    QScrollBar *bar = w->results()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    if (listSkipped)
        QVERIFY(bar->maximum() > 0);
}

QTEST_MAIN(tst_SearchEnd)
#include "tst_searchend.moc"
