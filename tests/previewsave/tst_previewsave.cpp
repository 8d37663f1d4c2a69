#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTextBlock>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/appdirs.h"
#include "platform/filereplace.h"
#include "platform/nativepath.h"
#include "tests/windowtest.h"
#include "textfile/savejournal.h"

namespace {

// Another program's write that keeps the file's size and modification time.
void rewriteKeepingSizeAndTime(const QString &path, const QByteArray &bytes)
{
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    writeFile(path, bytes);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Another program's save that renames a new file into place.
void replaceByRename(const QString &path, const QByteArray &bytes)
{
    writeFile(path + ".new", bytes);
    QVERIFY(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
}

} // namespace

using Answers = QList<QMessageBox::StandardButton>;
Q_DECLARE_METATYPE(Answers)

class tst_PreviewSave : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveOverAChangedFileAsksFirst_data();
    void saveOverAChangedFileAsksFirst();
    void uneditedPreviewFollowsTheFile_data();
    void uneditedPreviewFollowsTheFile();
    void editedPreviewIsMarkedUntilSaved();
    void saveWithoutWritePermissionSaysSo();
    void fieldAndStatusNameTheFileThePreviewHolds();
    void interruptedSaveIsReportedAtStart_data();
    void interruptedSaveIsReportedAtStart();
    void interruptedSaveIsReportedWhenItsFileIsPreviewed();

private:
    void search(MainWindow &w, const QString &keyword) { ::search(w, keyword, root, "*.txt"); }
    // Types text at the start of the preview's first line, as a user does.
    void typeInPreview(MainWindow &w, const QString &text);
    static QString field(MainWindow &w);
};

void tst_PreviewSave::init()
{
    makeAppFolder();
}

void tst_PreviewSave::cleanup()
{
    removeAppFolder();
}

void tst_PreviewSave::typeInPreview(MainWindow &w, const QString &text)
{
    w.preview()->setFocus();
    QTRY_VERIFY(w.preview()->hasFocus());
    QTest::keyClick(w.preview(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(w.preview(), text);
}

QString tst_PreviewSave::field(MainWindow &w)
{
    auto *label = w.statusBar()->findChild<QLabel *>("previewEncoding");
    return label ? label->text() : "(no field)";
}

void tst_PreviewSave::saveOverAChangedFileAsksFirst_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<QString>("previewAfter"); // its first line
    QTest::addColumn<bool>("editedAfter");
    QTest::addColumn<QString>("statusAfter"); // "%1" for the path

    using B = Answers;
    const QByteArray theirs("line 1 theirs\nline 2\n");
    QTest::newRow("overwrite") << "rename" << B{QMessageBox::Yes} << 1 << QByteArray("Xline 1\nline 2\n")
                               << "Xline 1" << false << "セーブしました";
    QTest::newRow("reload, confirmed") << "rename" << B{QMessageBox::No, QMessageBox::Yes} << 2 << theirs
                                       << "line 1 theirs" << false << "読み込み直しました: %1";
    QTest::newRow("reload, then cancelled") << "rename" << B{QMessageBox::No, QMessageBox::Cancel} << 2
                                            << theirs << "Xline 1" << true << "保存しませんでした: %1";
    QTest::newRow("cancel")
        << "rename" << B{QMessageBox::Cancel} << 1 << theirs << "Xline 1" << true << "保存しませんでした: %1";
    QTest::newRow("bytes changed, size and time kept")
        << "same size and time" << B{QMessageBox::Cancel} << 1 << QByteArray("LINE 1\nline 2\n") << "Xline 1"
        << true << "保存しませんでした: %1";
    QTest::newRow("unchanged file: no question")
        << "none" << B{} << 0 << QByteArray("Xline 1\nline 2\n") << "Xline 1" << false << "セーブしました";
}

// Ctrl+S on a preview whose file another program changed since it was
// loaded asks first: overwrite, reload (after a second question) or cancel.
void tst_PreviewSave::saveOverAChangedFileAsksFirst()
{
    QFETCH(QString, change);
    QFETCH(Answers, answers);
    QFETCH(int, questions);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QString, previewAfter);
    QFETCH(bool, editedAfter);
    QFETCH(QString, statusAfter);
    const QString path = root + "/a.txt";
    writeFile(path, "line 1\nline 2\n");
    auto w = makeWindow();
    search(*w, "line");
    clickResultLine(*w, "::");
    typeInPreview(*w, "X");
    if (change == "rename")
        replaceByRename(path, "line 1 theirs\nline 2\n");
    else if (change == "same size and time")
        rewriteKeepingSizeAndTime(path, "LINE 1\nline 2\n");

    w->answers = answers;
    QTest::keyClick(w->preview(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w->asked.size(), questions);
    if (questions > 0)
        QCOMPARE(w->asked.at(0).section('\n', 0, 1),
                 path + "\nは読み込んだ後に他のプログラムで変更されています。");
    if (questions > 1)
        QCOMPARE(w->asked.at(1), "プレビューでの編集を破棄して\n" + path + "\nを読み込み直しますか？");
    QCOMPARE(readFile(path), fileAfter);
    QCOMPARE(w->preview()->document()->firstBlock().text(), previewAfter);
    QCOMPARE(w->preview()->document()->isModified(), editedAfter);
    QCOMPARE(w->statusBar()->currentMessage(), statusAfter.arg(path));
    w->preview()->document()->setModified(false);
}

void tst_PreviewSave::uneditedPreviewFollowsTheFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("written in place") << "in place";
    QTest::newRow("new file renamed into place") << "rename";
}

// A change on disk reloads an unedited preview (the cursor stays on its
// line) and says so; an edited preview is kept and only told.
void tst_PreviewSave::uneditedPreviewFollowsTheFile()
{
    QFETCH(QString, change);
    const QString path = root + "/a.txt";
    writeFile(path, "line 1\nline 2\nline 3\n");
    auto w = makeWindow();
    search(*w, "line 3");
    clickResultLine(*w, "      3:");
    QCOMPARE(w->preview()->textCursor().blockNumber(), 2);
    const QByteArray theirs("line 1\nline 2 theirs\nline 3\n");
    if (change == "rename")
        replaceByRename(path, theirs);
    else
        writeFile(path, theirs);
    QTRY_COMPARE(w->preview()->document()->toPlainText(), QString::fromUtf8(theirs));
    QCOMPARE(w->statusBar()->currentMessage(), "他のプログラムで変更されたので読み込み直しました: " + path);
    QCOMPARE(w->preview()->textCursor().blockNumber(), 2);
    QVERIFY(!w->preview()->document()->isModified());

    // Watched still, after the rename too; now edited, it stays as it is.
    typeInPreview(*w, "X");
    writeFile(path, "line 1\nline 2 theirs again\nline 3\n");
    QTRY_COMPARE(w->statusBar()->currentMessage(),
                 "他のプログラムで変更されました（保存するときに確認します）: " + path);
    QCOMPARE(w->preview()->document()->firstBlock().text(), QString("Xline 1"));
    w->preview()->document()->setModified(false);
}

// The field says "編集中" from the first key to the save.
void tst_PreviewSave::editedPreviewIsMarkedUntilSaved()
{
    const QString path = root + "/a.txt";
    writeFile(path, "line 1\r\nline 2\r\n");
    auto w = makeWindow();
    search(*w, "line");
    clickResultLine(*w, "::");
    QCOMPARE(field(*w), QString("Shift-JIS · CRLF"));
    typeInPreview(*w, "X");
    QCOMPARE(field(*w), QString("Shift-JIS · CRLF · 編集中"));
    QTest::keyClick(w->preview(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readFile(path), QByteArray("Xline 1\r\nline 2\r\n"));
    QCOMPARE(field(*w), QString("Shift-JIS · CRLF"));
    // Undoing to the saved text takes the mark away too.
    typeInPreview(*w, "Y");
    QCOMPARE(field(*w), QString("Shift-JIS · CRLF · 編集中"));
    QTest::keyClick(w->preview(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field(*w), QString("Shift-JIS · CRLF"));
}

// A file the user may not write: Ctrl+S says so in the status bar and
// leaves the file and its folder as they were, no ".bak" made.
void tst_PreviewSave::saveWithoutWritePermissionSaysSo()
{
    if (::geteuid() != 0)
        QSKIP("acting as another user needs root");
    const QString path = root + "/a.txt";
    writeFile(path, "line 1\n");
    QCOMPARE(::chmod(QFile::encodeName(appDir->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    auto w = makeWindow();
    search(*w, "line");
    clickResultLine(*w, "::");
    typeInPreview(*w, "X");
    QVERIFY(::setegid(65534) == 0 && ::seteuid(65534) == 0);
    QTest::keyClick(w->preview(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(::seteuid(0) == 0 && ::setegid(0) == 0);
    QCOMPARE(w->statusBar()->currentMessage(), "書き込み権限がありません: " + path);
    QCOMPARE(readFile(path), QByteArray("line 1\n"));
    QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
    QVERIFY(w->preview()->document()->isModified());
    w->preview()->document()->setModified(false);
}

// After a cancelled question the status bar names the edited file the
// preview still holds, not the line clicked; a new search that empties the
// preview empties the field too, and the next file shows its own encoding.
void tst_PreviewSave::fieldAndStatusNameTheFileThePreviewHolds()
{
    const QString a = root + "/a.txt";
    const QString b = root + "/b.txt";
    writeFile(a, QByteArray("\xff\xfe") + QByteArray("l\0i\0n\0e\0\n\0", 10));
    writeFile(b, "line b\r\n");
    auto w = makeWindow();
    search(*w, "line");
    clickResultLine(*w, "::" + a);
    QCOMPARE(field(*w), QString("UTF-16LE BOM · LF"));
    const QString aLocation = w->statusBar()->currentMessage();
    QCOMPARE(aLocation, a + "  ---- 1:1");
    typeInPreview(*w, "X");
    w->answers << QMessageBox::Cancel;
    clickResultLine(*w, "::" + b);
    QCOMPARE(w->asked.size(), 1);
    QCOMPARE(w->statusBar()->currentMessage(), aLocation);
    QCOMPARE(field(*w), QString("UTF-16LE BOM · LF · 編集中"));

    // Unedited, the preview leaves with a new search, and so does its field.
    w->preview()->document()->setModified(false);
    search(*w, "nothing matches this");
    QCOMPARE(w->preview()->document()->toPlainText(), QString());
    QCOMPARE(field(*w), QString());
    search(*w, "line");
    clickResultLine(*w, "::" + b);
    QCOMPARE(field(*w), QString("Shift-JIS · CRLF"));
}

void tst_PreviewSave::interruptedSaveIsReportedAtStart_data()
{
    QTest::addColumn<bool>("touched");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("fileAfter");
    const QByteArray cut("line 1\nli");
    QTest::newRow("file being changed, .bak put back")
        << true << int(QMessageBox::Yes) << QByteArray("line 1\nline 2\n");
    QTest::newRow("file being changed, left as it is") << true << int(QMessageBox::No) << cut;
    QTest::newRow("file not yet touched: only told") << false << int(QMessageBox::Yes) << cut;
}

// A marker left in the application folder by a save that did not end is
// reported when the window starts; for a save that was changing the file
// the ".bak" is offered back. The temporaries it names are removed.
void tst_PreviewSave::interruptedSaveIsReportedAtStart()
{
    QFETCH(bool, touched);
    QFETCH(int, answer);
    QFETCH(QByteArray, fileAfter);
    const QString path = root + "/a.txt";
    writeFile(path, "line 1\nli");
    writeFile(path + ".bak", "line 1\nline 2\n");
    SaveJournal journal(AppDirs::dataFolder());
    FileReplace::Plan plan = FileReplace::plan(NativePath::toNative(path));
    const QString marker = journal.begin(path, plan);
    QVERIFY(!marker.isEmpty());
    if (touched)
        journal.touching(marker);
    writeFile(QString::fromLocal8Bit(plan.temporary), "line 1\nline 2 half");

    TestPrompter prompter;
    prompter.answers << QMessageBox::StandardButton(answer);
    auto w = makeWindow(&prompter);
    QTRY_VERIFY(touched ? prompter.asked.size() == 1
                        : w->statusBar()->currentMessage().startsWith("前回のセーブは中断されました"));
    if (touched) {
        QCOMPARE(prompter.asked.at(0), path + "\nのセーブが中断されました。\n元の内容は " + path
                                           + ".bak に残っています。\nバックアップの内容に戻しますか？");
    } else {
        QCOMPARE(w->statusBar()->currentMessage(),
                 "前回のセーブは中断されました（ファイルは変更されていません）: " + path);
        QCOMPARE(prompter.asked, QStringList());
    }
    QCOMPARE(readFile(path), fileAfter);
    QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt", "a.txt.bak"}));
    QCOMPARE(SaveJournal(AppDirs::dataFolder()).interrupted().size(), 0);
}

// A marker that appears while the window runs (another window's crash) is
// reported when its file is previewed, and only for that file.
void tst_PreviewSave::interruptedSaveIsReportedWhenItsFileIsPreviewed()
{
    const QString a = root + "/a.txt";
    const QString b = root + "/b.txt";
    writeFile(a, "line a\n");
    writeFile(b, "line b\n");
    writeFile(b + ".bak", "line b before\n");
    auto w = makeWindow();
    search(*w, "line");
    SaveJournal journal(AppDirs::dataFolder());
    journal.touching(journal.begin(b, FileReplace::plan(NativePath::toNative(b))));
    clickResultLine(*w, "::" + a);
    QCOMPARE(w->asked, QStringList());
    w->answers << QMessageBox::Yes;
    clickResultLine(*w, "::" + b);
    QCOMPARE(w->asked.size(), 1);
    QVERIFY(w->asked.at(0).startsWith(b + "\nのセーブが中断されました。"));
    QCOMPARE(readFile(b), QByteArray("line b before\n"));
    QCOMPARE(w->preview()->document()->firstBlock().text(), QString("line b before"));
    QCOMPARE(w->statusBar()->currentMessage(), "バックアップから戻しました: " + b);
}

QTEST_MAIN(tst_PreviewSave)
#include "tst_previewsave.moc"
