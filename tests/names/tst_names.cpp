#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "mainwindow/mainwindow.h"
#include "mainwindow/prompter.h"
#include "mainwindow/startupsteps.h"
#include "platform/nativepath.h"
#include "settings/appfolder.h"
#include "tests/textfixtures.h"
#include "tests/windowtest.h"
#include "views/grepeditor.h"

namespace {

// Every question is answered with its default; none is expected here.
class QuietPrompter : public Prompter
{
public:
    QStringList asked;

    QMessageBox::StandardButton ask(QMessageBox::Icon, const QString &text, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        asked << text;
        return defaultButton;
    }
};

// "日本.txt" in Shift-JIS bytes, as archives made on Windows hold it, and a
// name that would print a hit line of its own if shown as it is.
const QByteArray shiftJisName("\x93\xfa\x96\x7b.txt");
const QByteArray newlineName("a\n      9:    9:fake.txt");

} // namespace

class tst_Names : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchPreviewAndSaveOfNamesInSystemBytes();

private:
    std::unique_ptr<QTemporaryDir> appDir;
    QByteArray root; // the fixture folder, in the system's bytes
    QuietPrompter prompter;
};

void tst_Names::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    root = QFile::encodeName(appDir->path()) + "/tree";
    QVERIFY(QDir().mkpath(QFile::decodeName(root)));
}

void tst_Names::cleanup()
{
    // QTemporaryDir cannot remove names that are not UTF-8.
    for (const QByteArray &name : {shiftJisName, newlineName}) {
        ::unlink((root + '/' + name).constData());
        ::unlink((root + '/' + name + ".bak").constData());
    }
    appDir.reset();
}

// Both files are found and shown under their escaped names, one line each;
// moving through the result text with the arrow keys previews each file;
// an edit saved from the preview reaches the same file.
void tst_Names::searchPreviewAndSaveOfNamesInSystemBytes()
{
    writeNative(root + '/' + shiftJisName, "foo in Shift-JIS name\r\nsecond\r\n");
    writeNative(root + '/' + newlineName, "first\nfoo in newline name\n");
    const QString shownRoot = NativePath::toDisplay(root);

    const HandOff handOff = StartupSteps::readHandOff(appFolder());
    MainWindow w(handOff.pathlist, handOff.mask, handOff.findword, &prompter);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    auto *keyword = w.findChild<QComboBox *>("le_keyword1");
    QVERIFY(keyword);
    keyword->setEditText("foo");
    w.findChild<QPlainTextEdit *>("pltePath")->setPlainText(shownRoot);
    w.findChild<QComboBox *>("le_mask")->setEditText("*.txt");
    QTest::keyClick(keyword, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSearching() && !w.isBusy(), 30000);

    const QString expected = QString("::%1/\\x93\\xfa\\x96{.txt\n"
                                     "      1:    1:foo in Shift-JIS name\n"
                                     "::%1/a\\x0a      9:    9:fake.txt\n"
                                     "      2:    1:foo in newline name\n"
                                     "-------------------------------------------------\n"
                                     "該当ファイル数 2 / 2\n"
                                     "該当行数 2\n"
                                     "処理時間: X\n")
                                 .arg(shownRoot);
    QCOMPARE(normalised(w.results()->toPlainText()), expected);

    // Down from the top visits every line; each file's lines preview it.
    GrepEditor *results = w.results();
    results->setFocus();
    QTRY_VERIFY(results->hasFocus());
    QTest::keyClick(results, Qt::Key_Home, Qt::ControlModifier);
    QStringList visited;
    for (int line = 0; line < 4; ++line) {
        if (line > 0)
            QTest::keyClick(results, Qt::Key_Down);
        const QString path = w.previewedPath();
        const QString text = w.preview()->toPlainText();
        const int at = w.preview()->textCursor().blockNumber() + 1;
        visited << QStringLiteral("%1 | line %2 | %3")
                       .arg(path.mid(shownRoot.size()), QString::number(at),
                            w.preview()->textCursor().block().text());
        QVERIFY2(text.contains("foo in "), qPrintable(text));
    }
    visited.sort();
    QCOMPARE(visited.join('\n'), QString("/\\x93\\xfa\\x96{.txt | line 1 | foo in Shift-JIS name\n"
                                         "/\\x93\\xfa\\x96{.txt | line 1 | foo in Shift-JIS name\n"
                                         "/a\\x0a      9:    9:fake.txt | line 1 | first\n"
                                         "/a\\x0a      9:    9:fake.txt | line 2 | foo in newline name"));

    // Back to the newline-named file (the groups come in any order): edit
    // its first line in the preview and save.
    const QString newlineShown = shownRoot + "/a\\x0a      9:    9:fake.txt";
    QTest::keyClick(results, Qt::Key_Home, Qt::ControlModifier);
    for (int line = 0; line < 4 && w.previewedPath() != newlineShown; ++line)
        QTest::keyClick(results, Qt::Key_Down);
    QCOMPARE(w.previewedPath(), newlineShown);
    w.preview()->setFocus();
    QTRY_VERIFY(w.preview()->hasFocus());
    QTest::keyClick(w.preview(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(w.preview(), Qt::Key_End);
    QTest::keyClicks(w.preview(), " edited");
    QVERIFY(w.savePreview());
    QCOMPARE(readNative(root + '/' + newlineName), QByteArray("first edited\nfoo in newline name\n"));
    QCOMPARE(readNative(root + '/' + newlineName + ".bak"), QByteArray("first\nfoo in newline name\n"));
    QCOMPARE(readNative(root + '/' + shiftJisName), QByteArray("foo in Shift-JIS name\r\nsecond\r\n"));
    QCOMPARE(prompter.asked, QStringList());
}

QTEST_MAIN(tst_Names)
#include "tst_names.moc"
