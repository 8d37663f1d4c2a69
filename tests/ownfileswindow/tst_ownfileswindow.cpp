#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <unistd.h>

#include "mainwindow/mainwindow.h"
#include "mainwindow/startupsteps.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/hangguard.h"
#include "tests/windowtest.h"

class tst_OwnFilesWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithSpecialFilesAndSaysSo();
    void historyTurnedIntoAFifoLeavesTheWindowResponsive();

private:
    std::unique_ptr<MainWindow> makeWindow();
    QByteArray own(const char *name) const { return QFile::encodeName(appFolder() + name); }

    std::unique_ptr<QTemporaryDir> appDir;
    TestPrompter prompter;
};

void tst_OwnFilesWindow::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
}

void tst_OwnFilesWindow::cleanup()
{
    appDir.reset();
}

std::unique_ptr<MainWindow> tst_OwnFilesWindow::makeWindow()
{
    ConfigStore::instance().readSettings(appFolder());
    const HandOff h = StartupSteps::readHandOff(appFolder());
    auto w = std::make_unique<MainWindow>(h.pathlist, h.mask, h.findword, &prompter);
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

// The settings and the history as fifos, the standing log a link to an
// endless device: the window still comes up, with defaults, and its status
// bar names what it did not read.
void tst_OwnFilesWindow::startsWithSpecialFilesAndSaysSo()
{
    QVERIFY(HangGuard::makeFifo(own("morfind.ini")));
    QVERIFY(HangGuard::makeFifo(own("keywordhistory.ini")));
    QVERIFY(HangGuard::makeFifo(own("morfindpara.ini")));
    QVERIFY(HangGuard::makeFifo(own("morify.qss")));
    QVERIFY(symlink("/dev/zero", own("morfind.log").constData()) == 0);
    const HangGuard guard(
        {own("morfind.ini"), own("keywordhistory.ini"), own("morfindpara.ini"), own("morify.qss")});

    StartupSteps::installStyleSheet(appFolder());
    std::unique_ptr<MainWindow> w = makeWindow();
    QVERIFY(!guard.rescued());
    auto *keyword1 = w->findChild<QComboBox *>("le_keyword1");
    QCOMPARE(keyword1->count(), 0);
    QCOMPARE(w->statusBar()->currentMessage(),
             QString::fromUtf8("通常のファイルではないので読み込みません: ") + appFolder() + "morfind.log");
}

// A sibling tool's history replaced by a fifo while the window runs: the
// watch's reload refuses it, and typing goes on.
void tst_OwnFilesWindow::historyTurnedIntoAFifoLeavesTheWindowResponsive()
{
    writeFile(appFolder() + "keywordhistory.ini", "[keyword]\n001=000alpha\n");
    std::unique_ptr<MainWindow> w = makeWindow();
    auto *keyword1 = w->findChild<QComboBox *>("le_keyword1");
    QCOMPARE(keyword1->itemText(0), QString("alpha"));

    const QByteArray fifo = own("pipe");
    QVERIFY(HangGuard::makeFifo(fifo));
    const HangGuard guard({own("keywordhistory.ini")});
    QVERIFY(::rename(fifo.constData(), own("keywordhistory.ini").constData()) == 0);
    QTRY_COMPARE(w->statusBar()->currentMessage(),
                 QString::fromUtf8("通常のファイルではないので読み込みません: ") + appFolder()
                     + "keywordhistory.ini");
    keyword1->setFocus();
    QTest::keyClicks(keyword1->lineEdit(), "typed");
    QCOMPARE(keyword1->currentText(), QString("typed"));
    QVERIFY(!guard.rescued());
}

QTEST_MAIN(tst_OwnFilesWindow)
#include "tst_ownfileswindow.moc"
