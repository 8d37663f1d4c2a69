#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "engine/searchlogreader.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/prompter.h"
#include "mainwindow/startupsteps.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/windowtest.h"
#include "views/grepeditor.h"

namespace {

// Answers every question with its default button.
class DefaultPrompter : public Prompter
{
public:
    QMessageBox::StandardButton ask(QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        return defaultButton;
    }
};

// The marked words of the first block of view that starts with prefix:
// "foo=1 bar=2" for the first and second search-word colours.
QString marksAt(GrepEditor *view, const QString &prefix)
{
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().startsWith(prefix))
            return marksOf(block);
    }
    return "no line " + prefix;
}

// A log file as the window writes it, for logs the test puts in place.
QByteArray logBytes(const QString &keyword1, const QString &flags, const QString &keyword2,
                    const QString &body)
{
    // flags: case, word, regexp, subdir, groupbox, exclsive as six digits.
    return QString("version :5.00\n"
                   "keyword1:%1\n"
                   "case    :%2\n"
                   "word    :%3\n"
                   "regexp  :%4\n"
                   "subdir  :%5\n"
                   "groupbox:%6\n"
                   "keyword2:%7\n"
                   "plusline:0\n"
                   "pathlist:/src/%1/\n"
                   "mask    :*.txt\n"
                   "ext     :txt\n"
                   "exclsive:%8\n"
                   "keyword3:\n"
                   "-----------------------\n"
                   "%9")
        .arg(keyword1, flags.mid(0, 1), flags.mid(1, 1), flags.mid(2, 1), flags.mid(3, 1), flags.mid(4, 1),
             keyword2, flags.mid(5, 1), body)
        .toUtf8();
}

// Everything a log restores, as the window shows it.
QString inputs(MainWindow &w)
{
    const ConfigStore &store = ConfigStore::instance();
    auto *groupBox = child<QGroupBox>(w, "groupBox");
    auto *exclusive = child<QGroupBox>(w, "grpExclusive");
    return QStringList{
        "keyword1=" + child<QComboBox>(w, "le_keyword1")->currentText(),
        QString("toggles=%1%2%3").arg(store.caseinsensitive).arg(store.wordFlag).arg(store.regexp),
        QString("subdir=%1").arg(child<QCheckBox>(w, "chk_subdir")->isChecked()),
        QString("keyword2 button=%1").arg(child<QPushButton>(w, "btnKeyword2")->isChecked()),
        QString("groupBox=%1,%2").arg(groupBox->isChecked()).arg(groupBox->isVisible()),
        "keyword2=" + child<QComboBox>(w, "le_keyword2")->currentText(),
        QString("plusline=%1").arg(child<QSpinBox>(w, "spinBox")->value()),
        "paths=" + child<QPlainTextEdit>(w, "pltePath")->toPlainText(),
        "mask=" + child<QComboBox>(w, "le_mask")->currentText(),
        QString("grpExclusive=%1,%2").arg(exclusive->isChecked()).arg(exclusive->isVisible()),
        "keyword3=" + child<QComboBox>(w, "le_keyword3")->currentText(),
    }
        .join('\n');
}

QString buttons(MainWindow &w)
{
    return QString("back=%1 forward=%2")
        .arg(child<QToolButton>(w, "arrowBackBtn")->isEnabled())
        .arg(child<QToolButton>(w, "arrowForwardBtn")->isEnabled());
}

} // namespace

class tst_LogHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchLogsRoundTrip();
    void twoPathsAndTwoMasks();
    void pruningDeletesOnlyHistoryLogs();
    void keyword2AndExclusionFlags();
    void forwardAtTheNewestLogResets();
    void backMenuChoiceKeepsThePositionOfTheRebuild();
    void lineCountWritesNoLog();
    void secondLogOfTheSameSecondKeepsTheFirst();
    void failedLogWriteIsReported();
    void largeLogIsShownInPortions();
    void searchStartStopsALogBeingShown();
    void openLogThroughTheChooser();
    void shortLogLoadsWhatItHas();
    void rebuiltViewsShowTheStandingLogAgain();
    void logIsTakenToItsEndBeforeTheViewChanges_data();
    void logIsTakenToItsEndBeforeTheViewChanges();
    void standingLogWithAHugeLineIsShownCut();

private:
    std::unique_ptr<MainWindow> makeWindow();
    void search(MainWindow &w, const QString &keyword, const QString &paths, const QString &mask);
    void waitForLogs(MainWindow &w);
    // Opens the back menu as the user does and triggers entry index (or,
    // with -1, just closes it); returns the entries' texts.
    QStringList useBackMenu(MainWindow &w, int index);
    QStringList historyFiles() const;

    DefaultPrompter prompter;
    std::unique_ptr<QTemporaryDir> appDir;
    QString root;
    QString logDir;
};

void tst_LogHistory::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    root = appDir->path() + "/tree";
    logDir = appDir->path() + "/morfindlog";
    writeFile(root + "/a.txt", "foo bar\nnothing\nfoo\nbaz foo\n");
    writeFile(root + "/sub/b.cpp", "int qux;\n");
    writeFile(root + "/sub/c.h", "// qux\n");
    writeFile(root + "/d.md", "zap\n");
}

void tst_LogHistory::cleanup()
{
    appDir.reset();
}

std::unique_ptr<MainWindow> tst_LogHistory::makeWindow()
{
    const HandOff h = StartupSteps::readHandOff(appFolder());
    auto w = std::make_unique<MainWindow>(h.pathlist, h.mask, h.findword, &prompter);
    showAndActivate(*w);
    waitForLogs(*w);
    return w;
}

void tst_LogHistory::search(MainWindow &w, const QString &keyword, const QString &paths, const QString &mask)
{
    ::search(w, keyword, paths, mask);
    waitForLogs(w);
}

void tst_LogHistory::waitForLogs(MainWindow &w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w.isHandlingLogs(), 30000);
}

QStringList tst_LogHistory::useBackMenu(MainWindow &w, int index)
{
    QStringList texts;
    QTimer::singleShot(0, [&]() {
        QMenu *menu = nullptr;
        (void)QTest::qWaitFor(
            [&]() { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 5000);
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            texts << action->text();
        if (index >= 0 && index < menu->actions().size())
            menu->actions().at(index)->trigger();
        menu->close();
    });
    child<QToolButton>(w, "arrowBackBtn")->showMenu();
    return texts;
}

QStringList tst_LogHistory::historyFiles() const
{
    return QDir(logDir).entryList(QDir::Files, QDir::Name);
}

void tst_LogHistory::searchLogsRoundTrip()
{
    QString firstBody;
    QString secondBody;
    {
        auto w = makeWindow();
        // First search: keyword 2 and keyword 3 conditions, two following lines.
        child<QPushButton>(*w, "btnKeyword2")->click();
        child<QGroupBox>(*w, "groupBox")->setChecked(true);
        child<QComboBox>(*w, "le_keyword2")->setEditText("bar");
        child<QSpinBox>(*w, "spinBox")->setValue(2);
        child<QGroupBox>(*w, "grpExclusive")->setChecked(true);
        child<QComboBox>(*w, "le_keyword3")->setEditText("baz");
        search(*w, "foo", root, "*.txt");
        firstBody = w->results()->toPlainText();
        QVERIFY(firstBody.startsWith("::" + root + "/a.txt\n      1:    1:foo bar\n"));

        const QString header = QString("version :5.00\n"
                                       "keyword1:foo\n"
                                       "case    :1\n"
                                       "word    :0\n"
                                       "regexp  :1\n"
                                       "subdir  :1\n"
                                       "groupbox:1\n"
                                       "keyword2:bar\n"
                                       "plusline:2\n"
                                       "pathlist:%1/\n"
                                       "mask    :*.txt\n"
                                       "ext     :txt\n"
                                       "exclsive:1\n"
                                       "keyword3:baz\n"
                                       "-----------------------\n")
                                   .arg(root);
        const QByteArray standing = readFile(appFolder() + "morfind.log");
        QCOMPARE(QString::fromUtf8(standing), header + firstBody);
        const QStringList named = historyFiles();
        QCOMPARE(named.size(), 1);
        QVERIFY(QRegularExpression("^\\d{8}-\\d{6}\\.log$").match(named.at(0)).hasMatch());
        QCOMPARE(readFile(logDir + "/" + named.at(0)), standing);
        QCOMPARE(w->statusBar()->currentMessage(), QString("セーブしました"));
        QVERIFY(!w->results()->document()->isModified());
    }

    // A fresh window shows the standing log with the inputs of its search.
    auto w = makeWindow();
    QCOMPARE(w->results()->toPlainText(), firstBody);
    QCOMPARE(inputs(*w), QString("keyword1=foo\n"
                                 "toggles=101\n"
                                 "subdir=1\n"
                                 "keyword2 button=1\n"
                                 "groupBox=1,1\n"
                                 "keyword2=bar\n"
                                 "plusline=2\n"
                                 "paths=%1/\n"
                                 "mask=*.txt\n"
                                 "grpExclusive=1,1\n"
                                 "keyword3=baz")
                             .arg(root));
    QCOMPARE(marksAt(w->results(), "      1:"), QString("foo=1 bar=2"));
    QCOMPARE(buttons(*w), QString("back=0 forward=0"));

    // Second search: other toggles, no conditions, no sub-folders.
    child<QPushButton>(*w, "btnKeyword2")->click();
    child<QGroupBox>(*w, "groupBox")->setChecked(false);
    child<QGroupBox>(*w, "grpExclusive")->setChecked(false);
    child<QComboBox>(*w, "le_keyword2")->setEditText(QString());
    child<QSpinBox>(*w, "spinBox")->setValue(10);
    w->findChild<QPushButton *>("btn_case")->click();
    w->findChild<QPushButton *>("btn_word")->click();
    child<QCheckBox>(*w, "chk_subdir")->setChecked(false);
    search(*w, "qux", root + "/sub", "*.cpp *.h");
    secondBody = w->results()->toPlainText();
    QCOMPARE(buttons(*w), QString("back=1 forward=0"));
    // Third search.
    search(*w, "zap", root, "*.md");
    const QString thirdBody = w->results()->toPlainText();
    QCOMPARE(historyFiles().size(), 3);
    QCOMPARE(buttons(*w), QString("back=1 forward=0"));

    const QString secondInputs = QString("keyword1=qux\n"
                                         "toggles=011\n"
                                         "subdir=0\n"
                                         "keyword2 button=0\n"
                                         "groupBox=0,0\n"
                                         "keyword2=\n"
                                         "plusline=10\n"
                                         "paths=%1/sub/\n"
                                         "mask=*.cpp *.h\n"
                                         "grpExclusive=0,0\n"
                                         "keyword3=")
                                     .arg(root);
    const QString firstInputs = QString("keyword1=foo\n"
                                        "toggles=101\n"
                                        "subdir=1\n"
                                        "keyword2 button=1\n"
                                        "groupBox=1,1\n"
                                        "keyword2=bar\n"
                                        "plusline=2\n"
                                        "paths=%1/\n"
                                        "mask=*.txt\n"
                                        "grpExclusive=1,1\n"
                                        "keyword3=baz")
                                    .arg(root);

    // Back with the corner button, then with the mouse's back button.
    QTest::mouseClick(child<QToolButton>(*w, "arrowBackBtn"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), secondBody);
    QCOMPARE(inputs(*w), secondInputs);
    QCOMPARE(marksAt(w->results(), "      1:"), QString("qux=1"));
    QCOMPARE(buttons(*w), QString("back=1 forward=1"));

    QTest::mouseClick(w->results()->viewport(), Qt::BackButton);
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), firstBody);
    QCOMPARE(inputs(*w), firstInputs);
    QCOMPARE(marksAt(w->results(), "      1:"), QString("foo=1 bar=2"));
    QCOMPARE(buttons(*w), QString("back=0 forward=1"));

    // Forward with the corner button and with the mouse over the preview.
    QTest::mouseClick(child<QToolButton>(*w, "arrowForwardBtn"), Qt::LeftButton);
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), secondBody);
    // The second log's off conditions leave the first log's boxes and
    // keyword 2 as they were; only the button and the visibility follow.
    QString secondAfterFirst = secondInputs;
    secondAfterFirst.replace("groupBox=0,0\nkeyword2=\n", "groupBox=1,0\nkeyword2=bar\n");
    secondAfterFirst.replace("grpExclusive=0,0", "grpExclusive=1,0");
    QCOMPARE(inputs(*w), secondAfterFirst);
    QTest::mouseClick(w->preview()->viewport(), Qt::ForwardButton);
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), thirdBody);
    QCOMPARE(marksAt(w->results(), "      1:"), QString("zap=1"));
    QCOMPARE(buttons(*w), QString("back=1 forward=0"));
}

void tst_LogHistory::twoPathsAndTwoMasks()
{
    auto w = makeWindow();
    search(*w, "qux", root + "/sub\n" + root + "/", "*.cpp *.h");
    const QString standing = QString::fromUtf8(readFile(appFolder() + "morfind.log"));
    QCOMPARE(standing.section('\n', 9, 11),
             QString("pathlist:%1/sub/, %1/\nmask    :*.cpp *.h\next     :cpp").arg(root));
    QCOMPARE(useBackMenu(*w, -1),
             QStringList{QString::fromUtf8("qux\u3000---\u3000%1/sub/*.cpp *.h").arg(root)});
}

void tst_LogHistory::pruningDeletesOnlyHistoryLogs()
{
    // Twelve history logs, an hour apart, the newest first in the menu;
    // beside them files of the user's that only look alike.
    const QDateTime base(QDate(2026, 12, 1), QTime(9, 0, 0));
    QStringList expectedMenu;
    for (int i = 0; i < 12; ++i) {
        const QDateTime t = base.addSecs(3600 * i);
        const QString path = logDir + "/" + t.toString("yyyyMMdd-hhmmss") + ".log";
        writeFile(path, logBytes(QString("k%1").arg(i), "101000", "", ""));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(t, QFileDevice::FileModificationTime));
        if (i >= 2)
            expectedMenu.prepend(QString::fromUtf8("k%1\u3000---\u3000/src/k%1/*.txt").arg(i));
    }
    const QStringList userFiles{"notes.txt", "my-search.log", "20261201-090000 copy.log"};
    for (const QString &name : userFiles)
        writeFile(logDir + "/" + name, "kept\n");
    {
        // Older than every history log: by time alone it would be pruned.
        QFile file(logDir + "/notes.txt");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(base.addDays(-30), QFileDevice::FileModificationTime));
    }

    auto w = makeWindow();
    QCOMPARE(buttons(*w), QString("back=1 forward=0"));
    QCOMPARE(useBackMenu(*w, -1), expectedMenu);
    const QStringList left = historyFiles();
    QVERIFY(!left.contains("20261201-090000.log"));
    QVERIFY(!left.contains("20261201-100000.log"));
    QVERIFY(left.contains("20261201-110000.log"));
    QCOMPARE(left.size(), 10 + userFiles.size());
    for (const QString &name : userFiles)
        QCOMPARE(readFile(logDir + "/" + name), QByteArray("kept\n"));
}

void tst_LogHistory::keyword2AndExclusionFlags()
{
    // An empty keyword 2 with the exclusion flag on: the keyword-2 button
    // goes on and both boxes show; "groupbox:0" leaves the box as it is.
    writeFile(logDir + "/20261201-090000.log", logBytes("foo", "101001", "", "::/x\n"));
    auto w = makeWindow();
    auto *groupBox = child<QGroupBox>(*w, "groupBox");
    groupBox->setChecked(true);
    useBackMenu(*w, 0);
    waitForLogs(*w);
    QVERIFY(child<QPushButton>(*w, "btnKeyword2")->isChecked());
    QVERIFY(groupBox->isChecked());
    QVERIFY(groupBox->isVisible());
    QVERIFY(child<QGroupBox>(*w, "grpExclusive")->isChecked());
    QVERIFY(child<QGroupBox>(*w, "grpExclusive")->isVisible());

    // A log without either condition turns the button off and hides both.
    writeFile(logDir + "/20261201-090000.log", logBytes("foo", "101000", "", "::/x\n"));
    useBackMenu(*w, 0);
    waitForLogs(*w);
    QVERIFY(!child<QPushButton>(*w, "btnKeyword2")->isChecked());
    QVERIFY(!groupBox->isVisible());
    QVERIFY(!child<QGroupBox>(*w, "grpExclusive")->isVisible());
}

void tst_LogHistory::forwardAtTheNewestLogResets()
{
    writeFile(appFolder() + "morfindpara.ini", QByteArray());
    StartupSteps::writeHandOff(appFolder(), HandOff{{root + "/"}, "*.txt", "start"});
    auto w = makeWindow();
    const QString atStart = inputs(*w);
    w->findChild<QPushButton *>("btn_case")->click();
    w->findChild<QPushButton *>("btn_regexp")->click();
    search(*w, "qux", root + "/sub", "*.cpp");
    QVERIFY(!w->results()->toPlainText().isEmpty());
    QCOMPARE(buttons(*w), QString("back=0 forward=0"));

    QTest::mouseClick(w->results()->viewport(), Qt::ForwardButton);
    QCOMPARE(w->results()->toPlainText(), QString());
    QCOMPARE(inputs(*w), atStart);
    QVERIFY(atStart.contains("keyword1=start\ntoggles=101\n"));
    // Position -1: one log behind is there to go back to.
    QCOMPARE(buttons(*w), QString("back=1 forward=0"));
    QTest::mouseClick(w->results()->viewport(), Qt::BackButton);
    waitForLogs(*w);
    QVERIFY(w->results()->toPlainText().startsWith("::" + root + "/sub/b.cpp"));
}

void tst_LogHistory::backMenuChoiceKeepsThePositionOfTheRebuild()
{
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    const QString first = w->results()->toPlainText();
    search(*w, "qux", root + "/sub", "*.cpp");
    const QString second = w->results()->toPlainText();
    search(*w, "zap", root, "*.md");
    const QString third = w->results()->toPlainText();

    QTest::mouseClick(w->results()->viewport(), Qt::BackButton);
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), second);
    QCOMPARE(buttons(*w), QString("back=1 forward=1"));
    // The menu's rebuild puts the position at 0; the choice does not move it.
    const QStringList menu = useBackMenu(*w, 2);
    QCOMPARE(menu.size(), 3);
    QVERIFY(menu.at(2).startsWith("foo"));
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), first);
    QCOMPARE(marksAt(w->results(), "      1:"), QString("foo=1"));
    QCOMPARE(buttons(*w), QString("back=1 forward=0"));
    QTest::mouseClick(w->results()->viewport(), Qt::BackButton);
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), second);
    Q_UNUSED(third);
}

void tst_LogHistory::lineCountWritesNoLog()
{
    auto w = makeWindow();
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root);
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    for (QAction *action : w->findChildren<QAction *>()) {
        if (action->text() == QString("(&L) 行数カウント集計"))
            action->trigger();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->isBusy(), 30000);
    QVERIFY(w->results()->toPlainText().contains("a.txt"));
    waitForLogs(*w);
    QVERIFY(!QFile::exists(appFolder() + "morfind.log"));
    QCOMPARE(historyFiles(), QStringList());
}

void tst_LogHistory::secondLogOfTheSameSecondKeepsTheFirst()
{
    // Logs named after each of the next seconds are there already: the
    // search's log takes the number 2 of its second and leaves them be.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    // Nine of them: the tenth log fits the history without a prune.
    for (int s = 0; s < 9; ++s) {
        const QString name = now.addSecs(s).toString("yyyyMMdd-hhmmss") + ".log";
        writeFile(logDir + "/" + name, logBytes("older", "101000", "", ""));
        earlier << name;
    }
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    QStringList added = historyFiles();
    for (const QString &name : earlier) {
        QCOMPARE(readFile(logDir + "/" + name), logBytes("older", "101000", "", ""));
        added.removeOne(name);
    }
    QCOMPARE(added.size(), 1);
    QVERIFY2(QRegularExpression("^\\d{8}-\\d{6}-2\\.log$").match(added.at(0)).hasMatch(),
             qPrintable(added.at(0)));
    QVERIFY(earlier.contains(added.at(0).left(15) + ".log"));
    // The newest log is the first entry of the history.
    QVERIFY(useBackMenu(*w, -1).value(0).startsWith("foo"));
}

void tst_LogHistory::failedLogWriteIsReported()
{
    auto w = makeWindow();
    // The log folder has become a file: the history log cannot be written.
    QVERIFY(QDir(logDir).removeRecursively());
    writeFile(logDir, "not a folder\n");
    search(*w, "foo", root, "*.txt");
    QVERIFY(w->statusBar()->currentMessage().startsWith("検索ログを保存できませんでした: " + logDir + "/"));
    // The standing log is written all the same.
    QVERIFY(QString::fromUtf8(readFile(appFolder() + "morfind.log")).startsWith("version :5.00\n"));
    QCOMPARE(readFile(logDir), QByteArray("not a folder\n"));
}

void tst_LogHistory::largeLogIsShownInPortions()
{
    QStringList lines;
    for (int i = 0; i < 10000; ++i) {
        if (i % 100 == 0)
            lines << QString("::/src/file%1.txt").arg(i / 100);
        lines << QString("  %1:    1:foo line %2").arg(i % 100 + 1, 5).arg(i);
    }
    const QString body = lines.join('\n');
    writeFile(logDir + "/20261201-090000.log", logBytes("foo", "101000", "", body));
    auto w = makeWindow();
    QTest::mouseClick(w->results()->viewport(), Qt::BackButton);
    QCOMPARE(buttons(*w), QString("back=0 forward=0"));
    useBackMenu(*w, 0);
    // The first portion is there at once, the rest follows.
    QVERIFY(w->isHandlingLogs());
    QVERIFY(w->results()->blockCount() < lines.size());
    QVERIFY(w->results()->toPlainText().startsWith("::/src/file0.txt\n"));
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), body);
    QVERIFY(!w->results()->document()->isModified());
    // The view stayed at the top.
    QCOMPARE(w->results()->verticalScrollBar()->value(), 0);
    QCOMPARE(marksAt(w->results(), "   5000:"), QString("no line    5000:"));
    QCOMPARE(marksAt(w->results(), "      1:"), QString("foo=1"));
}

void tst_LogHistory::searchStartStopsALogBeingShown()
{
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines << QString("  %1:    1:logged %2").arg(i % 100 + 1, 5).arg(i);
    writeFile(logDir + "/20261201-090000.log", logBytes("foo", "101000", "", lines.join('\n')));
    auto w = makeWindow();
    useBackMenu(*w, 0);
    QVERIFY(w->isHandlingLogs());
    search(*w, "zap", root, "*.md");
    QVERIFY2(!w->results()->toPlainText().contains("logged"),
             qPrintable(w->results()->toPlainText().left(200)));
    QVERIFY(w->results()->toPlainText().startsWith("::" + root + "/d.md\n"));
}

void tst_LogHistory::openLogThroughTheChooser()
{
    const QString log = logDir + "/20261201-090000.log";
    writeFile(log, logBytes("chosen", "001110", "second", "::/x\n  1:    1:chosen second\n"));
    auto w = makeWindow();
    QTimer::singleShot(0, [&]() {
        QDialog *dialog = nullptr;
        (void)QTest::qWaitFor(
            [&]() { return (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())); }, 5000);
        if (!dialog)
            return;
        auto *files = dialog->findChild<QTreeView *>("fileView");
        auto *model = qobject_cast<QFileSystemModel *>(files->model());
        QModelIndex index;
        (void)QTest::qWaitFor(
            [&]() {
                index = model->index(log);
                return index.isValid() && !files->visualRect(index).isEmpty();
            },
            5000);
        const QPoint at = files->visualRect(index).center();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (dialog->isVisible())
            dialog->reject();
    });
    for (QAction *action : w->findChildren<QAction *>()) {
        if (action->text() == QString("(&R) 過去の検索ログ読み込み"))
            action->trigger();
    }
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), QString("::/x\n  1:    1:chosen second\n"));
    QVERIFY(inputs(*w).startsWith("keyword1=chosen\ntoggles=001\nsubdir=1\nkeyword2 button=1\n"
                                  "groupBox=1,1\nkeyword2=second\n"));
    QCOMPARE(marksAt(w->results(), "  1:"), QString("chosen=1 second=2"));
}

void tst_LogHistory::shortLogLoadsWhatItHas()
{
    writeFile(logDir + "/20261201-090000.log", "version :5.00\nkeyword1:short\ncase    :0\n");
    auto w = makeWindow();
    child<QSpinBox>(*w, "spinBox")->setValue(4);
    w->results()->setPlainText("before");
    useBackMenu(*w, 0);
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), QString());
    QVERIFY(inputs(*w).startsWith("keyword1=short\ntoggles=000\nsubdir=0\n"));
    QCOMPARE(child<QSpinBox>(*w, "spinBox")->value(), 0);
    QCOMPARE(child<QPlainTextEdit>(*w, "pltePath")->toPlainText(), QString());
}

void tst_LogHistory::rebuiltViewsShowTheStandingLogAgain()
{
    writeFile(appFolder() + "morfind.log", logBytes("standing", "011000", "", "::/x\n  1:    1:standing\n"));
    auto w = makeWindow();
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText("/being/edited");
    child<QComboBox>(*w, "le_mask")->setEditText("*.cpp");
    w->rebuildViews();
    waitForLogs(*w);
    QCOMPARE(w->results()->toPlainText(), QString("::/x\n  1:    1:standing\n"));
    // Not a start-up load: the inputs come back, but for the paths.
    QVERIFY(inputs(*w).startsWith("keyword1=standing\ntoggles=011\n"));
    QCOMPARE(child<QPlainTextEdit>(*w, "pltePath")->toPlainText(), QString("/being/edited"));
    QCOMPARE(child<QComboBox>(*w, "le_mask")->currentText(), QString("*.txt"));
    QCOMPARE(marksAt(w->results(), "  1:"), QString("standing=1"));
}

void tst_LogHistory::logIsTakenToItsEndBeforeTheViewChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("next search") << "search";
    QTest::newRow("forward reset") << "forward";
    QTest::newRow("views rebuilt") << "rebuild";
    QTest::newRow("window destroyed") << "destroy";
    QTest::newRow("user deletes the results") << "edit";
}

// The text of a large result is taken over several turns of the event loop;
// whatever empties the view meanwhile waits for it.
void tst_LogHistory::logIsTakenToItsEndBeforeTheViewChanges()
{
    QFETCH(QString, change);
    QByteArray many;
    for (int i = 0; i < 2000; ++i)
        many += "many foo lines " + QByteArray::number(i) + "\n";
    for (int f = 0; f < 60; ++f)
        writeFile(QString("%1/big/f%2.txt").arg(root).arg(f), many);
    auto w = makeWindow();
    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    k1->setEditText("foo");
    child<QPlainTextEdit>(*w, "pltePath")->setPlainText(root + "/big");
    child<QComboBox>(*w, "le_mask")->setEditText("*.txt");
    QTest::keyClick(k1, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isBusy(), 60000);
    const QString body = w->results()->toPlainText();
    QVERIFY(body.count('\n') > 120000);
    if (change == "search") {
        search(*w, "zap", root, "*.md");
    } else if (change == "forward") {
        QTest::mouseClick(w->results()->viewport(), Qt::ForwardButton);
        QCOMPARE(w->results()->toPlainText(), QString());
    } else if (change == "rebuild") {
        w->rebuildViews();
    } else if (change == "edit") {
        w->results()->setFocus();
        QTest::keyClick(w->results(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->results(), Qt::Key_Delete);
    } else {
        w.reset();
    }
    if (w)
        waitForLogs(*w);
    QString first;
    for (const QString &name : historyFiles()) {
        const QString log = QString::fromUtf8(readFile(logDir + "/" + name));
        if (log.section('\n', 1, 1) == "keyword1:foo")
            first = log;
    }
    // An edit while the text is taken leaves the part taken before it.
    if (change == "edit")
        QVERIFY(body.startsWith(first.section('\n', 15).left(1000)));
    else
        QCOMPARE(first.section('\n', 15), body);
}

// A standing log of one line of megabytes (a damaged or foreign file): the
// window comes up with the line cut and the lines after it whole.
void tst_LogHistory::standingLogWithAHugeLineIsShownCut()
{
    const int length = 3 * 1024 * 1024;
    writeFile(appFolder() + "morfind.log",
              logBytes("foo", "101000", "", "::/x\n" + QString(length, 'z') + "\n      2:    1:foo\n"));
    std::unique_ptr<MainWindow> w = makeWindow();
    QCOMPARE(w->results()->toPlainText(),
             "::/x\n" + QString(SearchLogReader::lineLimit, 'z')
                 + QString::fromUtf8("…（以下省略: %1 文字）")
                       .arg(QLocale().toString(length - SearchLogReader::lineLimit))
                 + "\n      2:    1:foo\n");
}

QTEST_MAIN(tst_LogHistory)
#include "tst_loghistory.moc"
