#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "dialogs/helpbrowser.h"
#include "dialogs/optiondialog.h"
#include "mainwindow/mainwindow.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/dialogtest.h"
#include "tests/windowtest.h"
#include "views/grepeditor.h"

namespace {

// The three toggles' tooltips, one line each.
QString toggleTips(QWidget *w)
{
    QStringList tips;
    for (const char *name : {"btn_case", "btn_word", "btn_regexp"})
        tips << child<QPushButton>(w, name)->toolTip();
    return tips.join('\n');
}

QAction *action(QWidget *w, const QString &text)
{
    for (QAction *a : w->findChildren<QAction *>())
        if (a->text() == text && !a->menu())
            return a;
    qFatal("no action %s", qPrintable(text));
    return nullptr;
}

} // namespace

class tst_WindowHints : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void togglesSayWhatTheyDoAndWhetherTheyAreOn();
    void anEditorThatDoesNotStartIsReported_data();
    void anEditorThatDoesNotStartIsReported();
    void helpWithoutADesktopViewerOpensTheProgramsOwnWindow();
    void aMaskWrittenAsAListIsHintedAt_data();
    void aMaskWrittenAsAListIsHintedAt();
    void macroHelpAnswersAClick();
    void acceptedOptionsKeepTheResultViewWhereItWas();

private:
    std::unique_ptr<MainWindow> makeWindow();
    void search(MainWindow &w, const QString &keyword, const QString &mask = "*.txt");
    void setCursorToBlock(MainWindow &w, int block);

    std::unique_ptr<QTemporaryDir> appDir;
    QString root;
    TestPrompter prompter;
};

void tst_WindowHints::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    root = appDir->path() + "/tree";
    QDir().mkpath(root);
}

void tst_WindowHints::cleanup()
{
    const int left = pendingWatchers.size();
    qDeleteAll(pendingWatchers);
    pendingWatchers.clear();
    appDir.reset();
    QCOMPARE(left, 0);
}

std::unique_ptr<MainWindow> tst_WindowHints::makeWindow()
{
    auto w = std::make_unique<MainWindow>(QStringList(), QString(), QString(), &prompter);
    w->resize(900, 700);
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

void tst_WindowHints::search(MainWindow &w, const QString &keyword, const QString &mask)
{
    startSearch(w, keyword, root, mask);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isBusy() && !w.isHandlingLogs(), 60000);
}

void tst_WindowHints::setCursorToBlock(MainWindow &w, int block)
{
    GrepEditor *view = w.results();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(block)));
}

void tst_WindowHints::togglesSayWhatTheyDoAndWhetherTheyAreOn()
{
    auto w = makeWindow();
    auto *caseButton = child<QPushButton>(w.get(), "btn_case");
    auto *wordButton = child<QPushButton>(w.get(), "btn_word");
    auto *regexpButton = child<QPushButton>(w.get(), "btn_regexp");
    // From a known state: case ignored, whole words and expressions off.
    ConfigStore &store = ConfigStore::instance();
    if (!store.caseinsensitive)
        QTest::mouseClick(caseButton, Qt::LeftButton);
    if (store.wordFlag)
        QTest::mouseClick(wordButton, Qt::LeftButton);
    if (store.regexp)
        QTest::mouseClick(regexpButton, Qt::LeftButton);
    QCOMPARE(toggleTips(w.get()), QString("大文字小文字を区別しない: オン (Ctrl+Shift+O)\n"
                                          "単語単位で検索する: オフ (Ctrl+Shift+W)\n"
                                          "正規表現で検索する: オフ (Ctrl+Shift+R)"));

    // Each click says the new state at once; so do the keyword field's keys.
    QTest::mouseClick(caseButton, Qt::LeftButton);
    QTest::mouseClick(regexpButton, Qt::LeftButton);
    QTest::keyClick(child<QComboBox>(w.get(), "le_keyword1"), Qt::Key_W, Qt::AltModifier);
    QCOMPARE(toggleTips(w.get()), QString("大文字小文字を区別しない: オフ (Ctrl+Shift+O)\n"
                                          "単語単位で検索する: オン (Ctrl+Shift+W)\n"
                                          "正規表現で検索する: オン (Ctrl+Shift+R)"));
    store.caseinsensitive = true;
    store.wordFlag = false;
    store.regexp = false;
}

void tst_WindowHints::anEditorThatDoesNotStartIsReported_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Return") << "Return";
    QTest::newRow("double click") << "double click";
}

void tst_WindowHints::anEditorThatDoesNotStartIsReported()
{
    // Return on a hit with an editor that does not exist did nothing.
    QFETCH(QString, how);
    writeFile(appDir->path() + "/morfind.ini", "[editor]\neditor=/nonexistent/editor\neditor_para=%f\n");
    writeFile(root + "/a.txt", "foo\n");
    auto w = makeWindow();
    search(*w, "foo");
    setCursorToBlock(*w, 1);
    w->statusBar()->clearMessage();
    if (how == "Return")
        QTest::keyClick(w->results(), Qt::Key_Return);
    else
        QTest::mouseDClick(w->results()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           w->results()->cursorRect().center());
    QCOMPARE(w->statusBar()->currentMessage(),
             QString("エディタを起動できませんでした: /nonexistent/editor (No such file or directory)"));
    ConfigStore::instance().editor.clear();
    ConfigStore::instance().editor_para.clear();
}

void tst_WindowHints::helpWithoutADesktopViewerOpensTheProgramsOwnWindow()
{
    // The test platform opens no URL, as a system without a handler.
    const QString docDir = appDir->path() + "/doc";
    auto w = makeWindow();

    QVERIFY(!w->findChild<HelpBrowser *>());
    action(w.get(), "(&H) ヘルプ")->trigger();
    auto *help = w->findChild<HelpBrowser *>();
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    auto *text = child<QTextBrowser>(help, "helpText");
    QCOMPARE(text->toPlainText(),
             QString("ヘルプファイルが見つかりません: %1/morfind/index.html").arg(docDir));
    help->close();

    // With the pages beside the program, as installed.
    const QString source = qEnvironmentVariable("MORFIND_SOURCE_DIR") + "/data/doc/morfind/";
    QVERIFY(QDir().mkpath(docDir + "/morfind"));
    for (const char *page : {"index.html", "morfind_regexp.html"})
        QVERIFY(QFile::copy(source + page, docDir + "/morfind/" + page));
    action(w.get(), "(&H) ヘルプ")->trigger();
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QString("morfind 操作説明"));
    QVERIFY2(text->toPlainText().contains("morfind は、フォルダの中のテキストファイルから文字列を探す"),
             qPrintable(text->toPlainText().left(200)));
    // The link to the regular-expression page is followed in the window.
    emit text->anchorClicked(QUrl("morfind_regexp.html"));
    QCOMPARE(help->windowTitle(), QString("morfind 正規表現の説明"));
    // The menu's regular-expression sample comes to the same window.
    help->close();
    action(w.get(), "(&H) ヘルプ")->trigger();
    action(w.get(), "(&R) 正規表現サンプル")->trigger();
    QCOMPARE(w->findChildren<HelpBrowser *>().size(), 1);
    QCOMPARE(help->windowTitle(), QString("morfind 正規表現の説明"));
    help->close();
}

void tst_WindowHints::aMaskWrittenAsAListIsHintedAt_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("lineCount");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("files");

    QTest::newRow(";") << "*.h;*.c" << false << "マスクはスペースで区切ります: *.h;*.c"
                       << "該当ファイル数 0 / 0";
    QTest::newRow(", in a line count") << "*.h,*.c" << true << "マスクはスペースで区切ります: *.h,*.c"
                                       << "合計行数 0  該当ファイル数 0";
    // Split at the space, the list still selects a file.
    QTest::newRow(", and a space") << "*.h, *.c" << false << "セーブしました"
                                   << "該当ファイル数 1 / 1";
    QTest::newRow("spaces") << "*.h *.c" << false << "セーブしました"
                            << "該当ファイル数 2 / 2";
    QTest::newRow("no list, nothing selected") << "*.cpp" << false << "セーブしました"
                                               << "該当ファイル数 0 / 0";
}

void tst_WindowHints::aMaskWrittenAsAListIsHintedAt()
{
    QFETCH(QString, mask);
    QFETCH(bool, lineCount);
    QFETCH(QString, status);
    QFETCH(QString, files);
    writeFile(root + "/a.h", "foo\n");
    writeFile(root + "/b.c", "foo\n");
    auto w = makeWindow();
    if (lineCount) {
        child<QPlainTextEdit>(w.get(), "pltePath")->setPlainText(root);
        child<QComboBox>(w.get(), "le_mask")->setEditText(mask);
        action(w.get(), "(&L) 行数カウント集計")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isBusy(), 60000);
    } else {
        search(*w, "foo", mask);
    }
    QVERIFY2(w->results()->toPlainText().contains(files), qPrintable(w->results()->toPlainText()));
    QCOMPARE(w->statusBar()->currentMessage(), status);
}

void tst_WindowHints::macroHelpAnswersAClick()
{
    // The macro help looks like a button; its click did nothing, and its
    // tooltip spelt the macros with full-width letters.
    auto w = makeWindow();
    MessageLog messages;
    QString tip;
    whenModal<optionDialog>([&tip](optionDialog *dialog) {
        auto *help = child<QLabel>(dialog, "label_9");
        tip = help->toolTip();
        QTest::mouseClick(help, Qt::LeftButton);
        QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    QTest::mouseClick(child<QToolButton>(w.get(), "optionBtn"), Qt::LeftButton);
    const QString text = "パラメータマクロ\n"
                         "%f  カレントファイル名（フルパス）に置換されます。\n"
                         "%l  (line) 行番号に置換されます。\n"
                         "%c  (column) 桁位置に置換されます（%b も同じ）。\n"
                         "\n"
                         "参考例 mortext.exe 「-j%l,%c %f」";
    QCOMPARE(messages.seen, QStringList{"パラメータマクロの説明: " + text});
    QCOMPARE(tip, text);
}

void tst_WindowHints::acceptedOptionsKeepTheResultViewWhereItWas()
{
    // After OK the rebuilt result view showed the last search from another
    // place than the user had it.
    QByteArray text;
    for (int i = 1; i <= 400; ++i)
        text += "foo " + QByteArray::number(i) + '\n';
    writeFile(root + "/a.txt", text);
    auto w = makeWindow();
    search(*w, "foo");
    setCursorToBlock(*w, 150);
    w->results()->verticalScrollBar()->setValue(120);
    const int blocks = w->results()->blockCount();
    QPointer<GrepEditor> old = w->results();

    whenModal<optionDialog>([](optionDialog *dialog) {
        QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QTest::mouseClick(child<QToolButton>(w.get(), "optionBtn"), Qt::LeftButton);
    QTRY_VERIFY(!old);
    QTRY_COMPARE(w->results()->verticalScrollBar()->value(), 120);
    QCOMPARE(w->results()->textCursor().blockNumber(), 150);
    QCOMPARE(w->results()->blockCount(), blocks);
    // Nothing was previewed by the view's return.
    QCOMPARE(w->previewedPath(), QString());
}

QTEST_MAIN(tst_WindowHints)
#include "tst_windowhints.moc"
