// Saving the preview: the questions about an edit (closing, switching
// files, the destructor), Ctrl+S, the file's form kept and lossy saves refused.

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QStatusBar>
#include <QTextCodec>
#include <QtTest>

#include "tests/windowtest.h"

class tst_SaveWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init() { makeAppFolder(); }
    void cleanup() { removeAppFolder(); }

    void closeWithAnEditedPreview_data();
    void closeWithAnEditedPreview();
    void destructorAsksAgainAfterNo();
    void destructorDuringASearchAsksTheGivenPrompter();
    void switchingFilesAsksAboutTheEdit();
    void savePreviewKeepsTheFilesForm_data();
    void savePreviewKeepsTheFilesForm();
    void lossySaveIsRefused_data();
    void lossySaveIsRefused();
    void ctrlSSavesThePreviewFromAnyView_data();
    void ctrlSSavesThePreviewFromAnyView();
    void refusedSaveNamesThePreviewedFile();
};

void tst_SaveWindow::closeWithAnEditedPreview_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Cancel keeps the window") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("Yes saves and closes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("No closes without saving") << int(QMessageBox::No) << true << false;
}

void tst_SaveWindow::closeWithAnEditedPreview()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QTextCursor(w->preview()->document()).insertText("new ");

    w->answers << QMessageBox::StandardButton(answer);
    w->close();
    QCOMPARE(w->asked, QStringList{path + " \nは修正されています。保存しますか？"});
    QCOMPARE(w->icons.value(0), QMessageBox::Information);
    QCOMPARE(w->isVisible(), !closes);
    QCOMPARE(readFile(path), saved ? QByteArray("new foo line\n") : QByteArray("foo line\n"));
    QCOMPARE(w->preview()->document()->isModified(), !saved);
    w->preview()->document()->setModified(false);
}

void tst_SaveWindow::destructorAsksAgainAfterNo()
{
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    TestPrompter prompter;
    auto w = makeWindow(&prompter);
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QTextCursor(w->preview()->document()).insertText("new ");
    prompter.answers << QMessageBox::No << QMessageBox::Yes;
    w->close();
    QVERIFY(!w->isVisible());
    QCOMPARE(readFile(path), QByteArray("foo line\n"));

    w.reset();
    const QString question = path + " \nは修正されています。保存しますか？";
    QCOMPARE(prompter.asked, (QStringList{question, question}));
    QCOMPARE(readFile(path), QByteArray("new foo line\n"));
    QVERIFY(QFile::exists(appFolder() + "morfind.ini"));
}

void tst_SaveWindow::destructorDuringASearchAsksTheGivenPrompter()
{
    // The destructor's question reached only the window's own message box,
    // not the answers the test had given.
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    writeFooTree(500, 50);
    TestPrompter prompter;
    auto w = makeWindow(&prompter);
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "::" + path);
    QTextCursor(w->preview()->document()).insertText("new ");

    auto *k1 = child<QComboBox>(*w, "le_keyword1");
    QTest::keyClick(k1, Qt::Key_Return);
    QVERIFY(w->isSearching());
    prompter.answers << QMessageBox::No;
    w.reset();
    QCOMPARE(prompter.asked, QStringList{path + " \nは修正されています。保存しますか？"});
    QCOMPARE(readFile(path), QByteArray("foo line\n"));
}

void tst_SaveWindow::switchingFilesAsksAboutTheEdit()
{
    const QString a = root + "/a.txt";
    const QString b = root + "/b.txt";
    writeFile(a, "foo a\n");
    writeFile(b, "foo b\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "::" + a);
    QTextCursor(w->preview()->document()).insertText("x");

    // Cancel keeps the edited file in the preview.
    w->answers << QMessageBox::Cancel;
    clickResultLine(*w, "::" + b);
    QCOMPARE(w->asked, QStringList{a + " \nは修正されています。保存しますか？"});
    QCOMPARE(w->previewedPath(), a);
    QCOMPARE(w->preview()->document()->toPlainText(), QString("xfoo a\n"));

    // A new search clears the preview path but not the edit: the next file
    // still asks, and No lets it go.
    search(*w, "foo", root, "*.txt");
    w->answers << QMessageBox::No;
    clickResultLine(*w, "::" + b);
    QCOMPARE(w->asked.size(), 2);
    QCOMPARE(w->previewedPath(), b);
    QCOMPARE(w->preview()->document()->toPlainText(), QString("foo b\n"));
    QVERIFY(!w->preview()->document()->isModified());
    QCOMPARE(readFile(a), QByteArray("foo a\n"));
}

void tst_SaveWindow::savePreviewKeepsTheFilesForm_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("expected");
    QTextCodec *sjis = QTextCodec::codecForName("Shift-JIS");
    QTest::newRow("Shift-JIS with CRLF")
        << sjis->fromUnicode(QString::fromUtf8("一行目 foo\r\n日本語の二行目\r\n"))
        << sjis->fromUnicode(QString::fromUtf8("追加一行目 foo\r\n日本語の二行目\r\n"));
    QTest::newRow("UTF-8 with a byte-order mark and LF")
        << QByteArray("\xef\xbb\xbf") + QString::fromUtf8("一行目 foo\n日本語の二行目\n").toUtf8()
        << QByteArray("\xef\xbb\xbf") + QString::fromUtf8("追加一行目 foo\n日本語の二行目\n").toUtf8();
}

void tst_SaveWindow::savePreviewKeepsTheFilesForm()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, expected);
    const QString path = root + "/jp.txt";
    writeFile(path, original);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(path);
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QCOMPARE(w->preview()->document()->firstBlock().text(), QString::fromUtf8("一行目 foo"));
    QTextCursor(w->preview()->document()).insertText(QString::fromUtf8("追加"));

    QVERIFY(w->savePreview());
    QCOMPARE(readFile(path), expected);
    QCOMPARE(readFile(path + ".bak"), original);
    QCOMPARE(QFile::permissions(path), permissions);
    QCOMPARE(w->statusBar()->currentMessage(), QString("セーブしました"));
    QVERIFY(!w->preview()->document()->isModified());
    QVERIFY(w->asked.isEmpty());
}

void tst_SaveWindow::lossySaveIsRefused_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("typed");
    QTest::newRow("invalid UTF-8 byte in the file") << QByteArray("foo ok\nbad \xff here\n") << QString("x");
    QTest::newRow("emoji typed into a Shift-JIS file")
        << QByteArray("foo\r\n\x93\xfa\x96\x7b\r\n") << QString::fromUtf8("😀");
}

void tst_SaveWindow::lossySaveIsRefused()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, typed);
    const QString path = root + "/a.txt";
    writeFile(path, original);
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    QTextCursor(w->preview()->document()).insertText(typed);

    QVERIFY(!w->savePreview());
    QCOMPARE(w->asked.size(), 1);
    QCOMPARE(w->icons.value(0), QMessageBox::Warning);
    QVERIFY2(w->asked.value(0).contains(path), qPrintable(w->asked.value(0)));
    QVERIFY(w->preview()->document()->isModified());
    QCOMPARE(readFile(path), original);
    QVERIFY(!QFile::exists(path + ".bak"));

    // Closing asks; Yes runs the refused save again and keeps the window open.
    w->answers << QMessageBox::Yes;
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(readFile(path), original);
    w->preview()->document()->setModified(false);
}

void tst_SaveWindow::ctrlSSavesThePreviewFromAnyView_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("in the preview") << "previewView";
    QTest::newRow("in the result view") << "resultView";
    QTest::newRow("in keyword 1") << "le_keyword1";
}

void tst_SaveWindow::ctrlSSavesThePreviewFromAnyView()
{
    QFETCH(QString, from);
    const QString path = root + "/a.txt";
    writeFile(path, "foo line\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");

    // Unchanged: nothing to write.
    QWidget *target = child<QWidget>(*w, qPrintable(from));
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w->statusBar()->currentMessage(), "保存する変更はありません: " + path);
    QVERIFY(!QFile::exists(path + ".bak"));

    w->preview()->setFocus();
    QTRY_VERIFY(w->preview()->hasFocus());
    QTest::keyClicks(w->preview(), "new ");
    QVERIFY(w->preview()->document()->isModified());
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readFile(path), QByteArray("new foo line\n"));
    QCOMPARE(readFile(path + ".bak"), QByteArray("foo line\n"));
    QCOMPARE(w->statusBar()->currentMessage(), QString("セーブしました"));
    QVERIFY(!w->preview()->document()->isModified());
    QVERIFY(w->asked.isEmpty());
}

void tst_SaveWindow::refusedSaveNamesThePreviewedFile()
{
    // After the refusal the status bar still showed the result line's
    // position, which after a new search may belong to another file.
    const QString a = root + "/a.txt";
    const QByteArray original("foo ok\nbad \xff here\n");
    writeFile(a, original);
    writeFile(root + "/b.txt", "bar\n");
    auto w = makeWindow();
    search(*w, "foo", root, "*.txt");
    clickResultLine(*w, "      1:");
    w->preview()->setFocus();
    QTRY_VERIFY(w->preview()->hasFocus());
    QTest::keyClicks(w->preview(), "x");
    // The edited preview stays through the next search.
    search(*w, "bar", root, "*.txt");
    w->answers << QMessageBox::Cancel;
    clickResultLine(*w, "::" + root + "/b.txt");
    // The cancelled question leaves the status bar naming the edited file.
    QCOMPARE(w->statusBar()->currentMessage(), a + "  ---- 1:1");
    QCOMPARE(w->preview()->currentHitPath(), a);

    QTest::keyClick(w->preview(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w->icons.value(1), QMessageBox::Warning);
    QCOMPARE(w->statusBar()->currentMessage(), "保存しませんでした: " + a);
    QCOMPARE(readFile(a), original);
    w->preview()->document()->setModified(false);
}

QTEST_MAIN(tst_SaveWindow)
#include "tst_savewindow.moc"
