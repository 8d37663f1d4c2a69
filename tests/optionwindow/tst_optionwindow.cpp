#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "dialogs/optiondialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/prompter.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/dialogtest.h"
#include "tests/windowtest.h"
#include "views/grepeditor.h"

namespace {

void clickBox(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(which), Qt::LeftButton);
}

// Sets a spin box of the dialog by typing into it.
void typeValue(QWidget *dialog, const char *name, int value)
{
    auto *spin = child<QSpinBox>(dialog, name);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
}

// What the result view was built with.
QString viewSettings(GrepEditor *view)
{
    const QFont font = view->font();
    return QString("%1 %2pt, tab stop %3 spaces, background %4")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(qRound(view->tabStopDistance() / QFontMetricsF(font).horizontalAdvance(' ')))
        .arg(QRegularExpression("background-color: (#[0-9a-f]{6})").match(view->styleSheet()).captured(1));
}

} // namespace

class tst_OptionWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void acceptedFontsRebuildTheViewsAndShowTheLastSearch();
    void cancelLeavesTheViews();
    void oneSetOfMenusAfterFiveAccepts();
    void acceptDuringARunningSearchLosesNoLine();
    void anEditedPreviewIsAskedAboutFirst_data();
    void anEditedPreviewIsAskedAboutFirst();

private:
    std::unique_ptr<MainWindow> makeWindow();
    void search(MainWindow &w, const QString &keyword);
    void startSearch(MainWindow &w, const QString &keyword);
    void waitForEnd(MainWindow &w);
    // Clicks the options button; steps act on the dialog, then `close` is pressed.
    void runOptions(MainWindow &w, const std::function<void(optionDialog *)> &steps,
                    QDialogButtonBox::StandardButton close = QDialogButtonBox::Ok);

    std::unique_ptr<QTemporaryDir> appDir;
    QString root;
    TestPrompter prompter;
};

void tst_OptionWindow::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    root = appDir->path() + "/tree";
    QDir().mkpath(root);
    prompter.answers.clear();
    prompter.asked.clear();
}

void tst_OptionWindow::cleanup()
{
    const int left = pendingWatchers.size();
    qDeleteAll(pendingWatchers);
    pendingWatchers.clear();
    appDir.reset();
    QCOMPARE(left, 0);
}

std::unique_ptr<MainWindow> tst_OptionWindow::makeWindow()
{
    auto w = std::make_unique<MainWindow>(QStringList(), QString(), QString(), &prompter);
    // The height these tests were written for: the window fits itself into
    // the offscreen screen, which is 600 high.
    w->show();
    w->resize(w->width(), 800);
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

void tst_OptionWindow::startSearch(MainWindow &w, const QString &keyword)
{
    ::startSearch(w, keyword, root, "*.txt");
}

void tst_OptionWindow::search(MainWindow &w, const QString &keyword)
{
    startSearch(w, keyword);
    waitForEnd(w);
}

void tst_OptionWindow::waitForEnd(MainWindow &w)
{
    ::waitForEnd(w, 60000);
}

void tst_OptionWindow::runOptions(MainWindow &w, const std::function<void(optionDialog *)> &steps,
                                  QDialogButtonBox::StandardButton close)
{
    whenModal<optionDialog>([steps, close](optionDialog *dialog) {
        steps(dialog);
        clickBox(dialog, close);
    });
    QTest::mouseClick(child<QToolButton>(&w, "optionBtn"), Qt::LeftButton);
}

void tst_OptionWindow::acceptedFontsRebuildTheViewsAndShowTheLastSearch()
{
    writeFile(root + "/a.txt", "alpha\n\tfoo bar\n");
    auto w = makeWindow();
    search(*w, "foo");
    const QString shown = w->results()->toPlainText();
    QVERIFY(shown.startsWith(QString("::%1/a.txt\n      2:    5:\tfoo bar\n").arg(root)));
    QCOMPARE(viewSettings(w->results()), QString("IPAゴシック 14pt, tab stop 4 spaces, background #0a1b34"));
    QPointer<GrepEditor> old = w->results();

    // A view colour alone is no palette change.
    MessageLog messages;
    whenModal<QColorDialog>([](QColorDialog *dialog) {
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (edit->text().startsWith('#')) {
                edit->selectAll();
                QTest::keyClicks(edit, "#102030");
            }
        }
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    runOptions(*w, [](optionDialog *d) {
        QTest::mouseClick(child<QPushButton>(d, "pb_c01"), Qt::LeftButton);
        auto *family = child<QFontComboBox>(d, "font2");
        family->lineEdit()->selectAll();
        QTest::keyClicks(family->lineEdit(), "Noto Sans Mono");
        typeValue(d, "fontsize2", 17);
        typeValue(d, "prvtabpix", 6);
    });
    QTRY_VERIFY(!old);
    QCOMPARE(viewSettings(w->results()),
             QString("Noto Sans Mono 17pt, tab stop 6 spaces, background #102030"));
    QCOMPARE(messages.seen, QStringList());
    QCOMPARE(w->preview()->font().pointSize(), 14);
    // The last search is shown again, marked where it is shown (the lines
    // are coloured when they are painted).
    QCOMPARE(w->results()->toPlainText(), shown);
    QTRY_COMPARE(marksOf(w->results()->document()->findBlockByNumber(1)), QString("foo=1"));
    // Written to the settings file.
    const QByteArray ini = readFile(appFolder() + "morfind.ini");
    QVERIFY(ini.contains("\ngrep_family=Noto Sans Mono\n"));
    QVERIFY(ini.contains("\ngrep_pointSize=17\n"));
    QVERIFY(ini.contains("\ntabcolm=6\n"));
    QCOMPARE(prompter.asked, QStringList());
}

void tst_OptionWindow::cancelLeavesTheViews()
{
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    search(*w, "foo");
    const QString shown = w->results()->toPlainText();
    QPointer<GrepEditor> old = w->results();
    runOptions(
        *w, [](optionDialog *d) { typeValue(d, "fontsize2", 20); }, QDialogButtonBox::Cancel);
    QTest::qWait(50);
    QVERIFY(old);
    QCOMPARE(w->results(), old.data());
    QCOMPARE(w->results()->font().pointSize(), 14);
    QCOMPARE(w->results()->toPlainText(), shown);
    QVERIFY(!QFile::exists(appFolder() + "morfind.ini"));
}

void tst_OptionWindow::oneSetOfMenusAfterFiveAccepts()
{
    auto w = makeWindow();
    auto inventory = [&w]() {
        int menus = 0;
        for (QMenu *menu : w->findChildren<QMenu *>())
            menus += menu->parent() != w->menuBar() || !menu->title().isEmpty();
        QStringList titles;
        for (QAction *menu : w->menuBar()->actions())
            titles << menu->text();
        return QString("menus %1 (%2), actions %3, corner buttons %4, views %5, splitters %6")
            .arg(menus)
            .arg(titles.join(", "))
            .arg(w->findChildren<QAction *>().size())
            .arg(w->menuBar()->cornerWidget(Qt::TopLeftCorner)->findChildren<QToolButton *>().size())
            .arg(w->findChildren<GrepEditor *>().size())
            .arg(w->findChildren<QSplitter *>().size());
    };
    const QString once = inventory();
    QVERIFY2(once.startsWith("menus 5 ((&F) ファイル, (&T) ツール, (&H) ヘルプ), "), qPrintable(once));
    for (int i = 0; i < 5; ++i) {
        QPointer<GrepEditor> old = w->results();
        runOptions(*w, [i](optionDialog *d) { typeValue(d, "fontsize2", 10 + i); });
        QTRY_VERIFY(!old);
        QCOMPARE(w->results()->font().pointSize(), 10 + i);
    }
    QCOMPARE(inventory(), once);
    QVERIFY(child<QToolButton>(w.get(), "arrowBackBtn")->menu());
}

void tst_OptionWindow::acceptDuringARunningSearchLosesNoLine()
{
    // Enough hits that the search is still running, or still writing its
    // last lines, when the dialog is accepted.
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += QByteArray("line ") + QByteArray::number(i) + " with the keyword foo in it\n";
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 50; ++f)
            writeFile(QString("%1/d%2/f%3.txt").arg(root).arg(d).arg(f), lines);
    auto w = makeWindow();

    startSearch(*w, "foo");
    QVERIFY(w->isBusy());
    QPointer<GrepEditor> old = w->results();
    // The running search keeps writing into the view it started with: the
    // views are not replaced before its end.
    int busyTicksAfterAccept = 0;
    bool accepted = false;
    bool replacedWhileBusy = false;
    QTimer sampler;
    sampler.setInterval(2);
    connect(&sampler, &QTimer::timeout, [&]() {
        if (!w->isBusy())
            return;
        busyTicksAfterAccept += accepted;
        replacedWhileBusy = replacedWhileBusy || !old;
    });
    sampler.start();
    bool busyAtAccept = false;
    runOptions(*w, [&](optionDialog *d) {
        typeValue(d, "fontsize2", 11);
        typeValue(d, "codechksize", 8192);
        busyAtAccept = w->isBusy();
        accepted = true;
    });
    waitForEnd(*w);
    QTRY_VERIFY(!old);
    // The rebuilt view shows the standing log of that search, a portion at a time.
    QTRY_VERIFY_WITH_TIMEOUT(!w->isHandlingLogs(), 120000);
    sampler.stop();
    QVERIFY(busyAtAccept);
    QVERIFY(busyTicksAfterAccept > 0);
    QVERIFY(!replacedWhileBusy);
    QCOMPARE(w->results()->font().pointSize(), 11);
    const QString withAccept = normalised(w->results()->toPlainText());

    search(*w, "foo");
    const QString without = normalised(w->results()->toPlainText());
    QVERIFY2(without.contains(QString("\n該当ファイル数 2,000 / 2,000\n該当行数 400,000\n")),
             qPrintable(without.right(300)));
    QCOMPARE(withAccept.size(), without.size());
    QVERIFY(withAccept == without);
}

void tst_OptionWindow::anEditedPreviewIsAskedAboutFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("No gives the edit up") << int(QMessageBox::No) << true;
    QTest::newRow("Cancel keeps it and the old views") << int(QMessageBox::Cancel) << false;
}

void tst_OptionWindow::anEditedPreviewIsAskedAboutFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, rebuilt);
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    auto w = makeWindow();
    search(*w, "foo");
    GrepEditor *results = w->results();
    results->setFocus();
    QTRY_VERIFY(results->hasFocus());
    results->setTextCursor(QTextCursor(results->document()->findBlockByNumber(1)));
    QTRY_COMPARE(w->previewedPath(), path);
    QTextCursor(w->preview()->document()).insertText("new ");

    prompter.answers << QMessageBox::StandardButton(answer);
    QPointer<GrepEditor> old = w->preview();
    runOptions(*w, [](optionDialog *d) { typeValue(d, "fontsize3", 12); });
    QTRY_COMPARE(prompter.asked, QStringList{path + " \nは修正されています。保存しますか？"});
    QTest::qWait(50);
    QCOMPARE(!old, rebuilt);
    QCOMPARE(w->preview()->font().pointSize(), rebuilt ? 12 : 14);
    if (!rebuilt) {
        QCOMPARE(w->preview()->toPlainText(), QString("new foo line\n"));
        QCOMPARE(w->statusBar()->currentMessage(),
                 QString("プレビューの修正を残したため、表示の設定は次の起動で反映されます"));
        w->preview()->document()->setModified(false);
    }
    // The file is written only by a save.
    QCOMPARE(readFile(path), QByteArray("foo line\n"));
}

QTEST_MAIN(tst_OptionWindow)
#include "tst_optionwindow.moc"
