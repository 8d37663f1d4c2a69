#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "dialogs/dialogstate.h"
#include "dialogs/filedialog.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/dialogtest.h"
#include "tests/hangguard.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QFileSystemModel *modelOf(QTreeView *view)
{
    return qobject_cast<QFileSystemModel *>(view->model());
}

// The row of path in view, once the file system model has listed it and the
// view has laid it out.
QModelIndex shownIndex(QTreeView *view, const QString &path)
{
    QModelIndex index;
    (void)QTest::qWaitFor(
        [&]() {
            index = modelOf(view)->index(path);
            if (!index.isValid())
                return false;
            view->scrollTo(index);
            return !view->visualRect(index).isEmpty();
        },
        5000);
    return index;
}

void click(QTreeView *view, const QModelIndex &index)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

void doubleClick(QTreeView *view, const QModelIndex &index)
{
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

struct Outcome
{
    bool accepted = false;
    QString path = "untouched";
};

// Runs the chooser on folder and hands the open dialog to act; a dialog that
// act leaves open is cancelled, so a failed check never hangs the test.
Outcome runChooser(const QString &folder, const std::function<void(QDialog *)> &act)
{
    QTimer::singleShot(0, [act]() {
        QDialog *dialog = nullptr;
        (void)QTest::qWaitFor(
            [&]() { return (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())); }, 5000);
        if (!dialog)
            return;
        act(dialog);
        if (dialog->isVisible() && QApplication::activeModalWidget() == dialog)
            dialog->reject();
    });
    Outcome outcome;
    outcome.accepted = fileDialog::chooseFile(folder, &outcome.path, nullptr);
    return outcome;
}

} // namespace

class tst_FileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstUseAndRestoredSplitters();
    void startFolderIsScrolledIntoView();
    void everyTextFitsAtTheDefaultSize();
    void doubleClickOnAFileAccepts();
    void doubleClickOnAFolderDescends();
    void okWithoutACurrentFileGivesAnEmptyPath();
    void onlyAClickInTheTreeChangesTheFileList();
    void previewShowsTheFirstCharacters();
    void previewText_data();
    void previewText();
    void damagedIniOpensWithNaturalLayout_data();
    void damagedIniOpensWithNaturalLayout();
    void splitterStateCheck_data();
    void splitterStateCheck();
    void previewRefusesAFifo();

private:
    std::unique_ptr<QTemporaryDir> appDir;
    QString logDir;
};

void tst_FileDialog::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    ConfigStore::instance().readSettings(appFolder());
    logDir = appDir->path() + "/morfindlog";
    writeFile(logDir + "/20261218-100000.log", "version :5.00\nkeyword1:foo\n");
    writeFile(logDir + "/20261218-110000.log", "version :5.00\nkeyword1:bar\n");
    writeFile(logDir + "/sub/inner.log", "version :5.00\nkeyword1:inner\n");
}

void tst_FileDialog::cleanup()
{
    appDir.reset();
}

void tst_FileDialog::firstUseAndRestoredSplitters()
{
    QList<int> natural;
    QList<int> moved;
    QList<int> restoredV;
    QList<int> restoredH;
    QSize firstSize;
    Outcome first = runChooser(logDir, [&](QDialog *d) {
        firstSize = d->size();
        QCOMPARE(d->windowTitle(), QString("ログファイルを選択してください"));
        QVERIFY(!(d->windowFlags() & Qt::WindowContextHelpButtonHint));
        auto *v = child<QSplitter>(d, "splitterV");
        auto *h = child<QSplitter>(d, "splitterH");
        natural = v->sizes();
        v->setSizes({150, 600});
        h->setSizes({200, 400});
        moved = v->sizes() + h->sizes();
        QTest::mouseClick(child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    QVERIFY(!first.accepted);
    QCOMPARE(first.path, QString("untouched"));
    QCOMPARE(firstSize, QSize(800, 700));
    QVERIFY(natural != moved.mid(0, 2));

    QSettings ini(appFolder() + "fileDialog.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("size").toSize(), QSize(800, 700));
    QVERIFY(ini.contains("pos"));

    runChooser(logDir, [&](QDialog *d) {
        restoredV = child<QSplitter>(d, "splitterV")->sizes();
        restoredH = child<QSplitter>(d, "splitterH")->sizes();
    });
    QCOMPARE(restoredV + restoredH, moved);
}

void tst_FileDialog::startFolderIsScrolledIntoView()
{
    // Forty folders above the start folder at each of two levels put it
    // below the tree's first screen whatever the rest of the file system
    // holds.
    QString start = appDir->path();
    for (int level = 0; level < 2; ++level) {
        for (int i = 0; i < 40; ++i)
            QVERIFY(QDir().mkpath(QString("%1/a%2").arg(start).arg(i, 2, 10, QChar('0'))));
        start += "/z";
        QVERIFY(QDir().mkpath(start));
    }
    QString current;
    bool inSight = false;
    runChooser(start, [&](QDialog *d) {
        auto *tree = child<QTreeView>(d, "treeView");
        QFileSystemModel *model = modelOf(tree);
        current = model->filePath(tree->currentIndex());
        // Once the folders above it are listed, the rows above it are all
        // there: the start folder stays in sight after that.
        const QModelIndex parent = model->index(QFileInfo(start).path());
        const QModelIndex top = model->index(QFileInfo(QFileInfo(start).path()).path());
        QVERIFY(
            QTest::qWaitFor([&]() { return model->rowCount(parent) == 41 && model->rowCount(top) >= 41; }));
        QTest::qWait(100);
        const QRect row = tree->visualRect(tree->currentIndex());
        inSight = !row.isEmpty() && tree->viewport()->rect().contains(row);
    });
    QCOMPARE(current, start);
    QVERIFY(inSight);
}

void tst_FileDialog::everyTextFitsAtTheDefaultSize()
{
    const DesktopLook look;
    QString cut = "not shown";
    runChooser(logDir, [&cut](QDialog *d) { cut = clippedTexts(d); });
    QCOMPARE(cut, QString());
}

void tst_FileDialog::doubleClickOnAFileAccepts()
{
    const QString log = logDir + "/20261218-110000.log";
    const Outcome o = runChooser(logDir, [&](QDialog *d) {
        auto *files = child<QTreeView>(d, "fileView");
        const QModelIndex index = shownIndex(files, log);
        QVERIFY(index.isValid());
        doubleClick(files, index);
    });
    QVERIFY(o.accepted);
    QCOMPARE(o.path, log);
}

void tst_FileDialog::doubleClickOnAFolderDescends()
{
    const QString sub = logDir + "/sub";
    QString treeCurrent;
    QString fileRoot;
    const Outcome o = runChooser(logDir, [&](QDialog *d) {
        auto *files = child<QTreeView>(d, "fileView");
        auto *tree = child<QTreeView>(d, "treeView");
        QCOMPARE(modelOf(tree)->filePath(tree->currentIndex()), logDir);
        const QModelIndex folder = shownIndex(files, sub);
        QVERIFY(folder.isValid());
        doubleClick(files, folder);
        QVERIFY(d->isVisible());
        treeCurrent = modelOf(tree)->filePath(tree->currentIndex());
        fileRoot = modelOf(files)->filePath(files->rootIndex());
        const QModelIndex inner = shownIndex(files, sub + "/inner.log");
        QVERIFY(inner.isValid());
        doubleClick(files, inner);
    });
    QCOMPARE(treeCurrent, sub);
    QCOMPARE(fileRoot, sub);
    QVERIFY(o.accepted);
    QCOMPARE(o.path, sub + "/inner.log");
}

void tst_FileDialog::okWithoutACurrentFileGivesAnEmptyPath()
{
    const Outcome o = runChooser(logDir, [&](QDialog *d) {
        QTest::mouseClick(child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QVERIFY(o.accepted);
    QCOMPARE(o.path, QString());
}

void tst_FileDialog::onlyAClickInTheTreeChangesTheFileList()
{
    const QString sub = logDir + "/sub";
    QString afterKeys;
    QString afterClick;
    runChooser(logDir, [&](QDialog *d) {
        auto *files = child<QTreeView>(d, "fileView");
        auto *tree = child<QTreeView>(d, "treeView");
        const QModelIndex subInTree = shownIndex(tree, sub);
        QVERIFY(subInTree.isValid());
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(modelOf(tree)->filePath(tree->currentIndex()), sub);
        afterKeys = modelOf(files)->filePath(files->rootIndex());
        click(tree, subInTree);
        afterClick = modelOf(files)->filePath(files->rootIndex());
    });
    QCOMPARE(afterKeys, logDir);
    QCOMPARE(afterClick, sub);
}

void tst_FileDialog::previewShowsTheFirstCharacters()
{
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += "line " + QByteArray::number(i % 10) + "..\n"; // 10 characters a line
    writeFile(logDir + "/long.log", text);
    QString filePreview;
    QString folderPreview = "untouched";
    runChooser(logDir, [&](QDialog *d) {
        auto *files = child<QTreeView>(d, "fileView");
        auto *preview = child<QPlainTextEdit>(d, "plainTextEdit");
        const QModelIndex file = shownIndex(files, logDir + "/long.log");
        QVERIFY(file.isValid());
        click(files, file);
        filePreview = preview->toPlainText();
        click(files, shownIndex(files, logDir + "/sub"));
        folderPreview = preview->toPlainText();
    });
    QCOMPARE(filePreview, QString::fromLatin1(text.left(1024)));
    QCOMPARE(folderPreview, QString());
}

void tst_FileDialog::previewText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTextCodec *sjis = QTextCodec::codecForName("Shift-JIS");
    const QString japanese = QString::fromUtf8("keyword1:検索語\n::c:/資料/a.txt\n");
    QTest::newRow("UTF-8") << japanese.toUtf8() << japanese;
    QTest::newRow("Shift-JIS, CR LF") << sjis->fromUnicode(japanese).replace("\n", "\r\n") << japanese;
    const QString wide = QString(2000, QChar(0x5024));
    QTest::newRow("1024 of 2000 three-byte characters") << wide.toUtf8() << wide.left(1024);
}

void tst_FileDialog::previewText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    writeFile(logDir + "/p.log", bytes);
    QCOMPARE(fileDialog::previewText(logDir + "/p.log"), text);
    QCOMPARE(fileDialog::previewText(logDir + "/none.log"),
             logDir + "/none.log" + QString::fromUtf8(" プレビューできません。"));
}

// The state QSplitter writes for two widgets of sizes a and b.
static QByteArray splitterState(Qt::Orientation orientation, int a, int b)
{
    QSplitter splitter(orientation);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(a + b + splitter.handleWidth(), a + b + splitter.handleWidth());
    splitter.setSizes({a, b});
    return splitter.saveState();
}

void tst_FileDialog::damagedIniOpensWithNaturalLayout_data()
{
    QTest::addColumn<QByteArray>("ini");
    QFile fixture(QFINDTESTDATA("damaged-splitter.ini"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // One byte inserted into the stored list count: billions of sizes.
    QTest::newRow("list count") << fixture.readAll();
    QTest::newRow("size past the screen") << QByteArray("[General]\nsize=@Size(100000 100000)\n");
    QTest::newRow("negative size") << QByteArray("[General]\nsize=@Size(-5 300)\n");
}

// A damaged fileDialog.ini is ignored: the chooser opens as on first use and
// writes sound values back.
void tst_FileDialog::damagedIniOpensWithNaturalLayout()
{
    QFETCH(QByteArray, ini);
    writeFile(appFolder() + "fileDialog.ini", ini);
    QList<int> natural;
    QSize size;
    runChooser(logDir, [&](QDialog *d) {
        natural = child<QSplitter>(d, "splitterV")->sizes() + child<QSplitter>(d, "splitterH")->sizes();
        size = d->size();
    });
    QCOMPARE(size, QSize(800, 700));
    QCOMPARE(natural.size(), 4);
    for (int side : qAsConst(natural))
        QVERIFY2(side >= 0 && side <= 800, qPrintable(QString::number(side)));

    QSettings written(appFolder() + "fileDialog.ini", QSettings::IniFormat);
    QVERIFY(
        DialogState::isSoundSplitterState(written.value("splitterV").toByteArray(), 2, Qt::Horizontal, 800));
    QVERIFY(
        DialogState::isSoundSplitterState(written.value("splitterH").toByteArray(), 2, Qt::Vertical, 800));
}

void tst_FileDialog::splitterStateCheck_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("sound");
    const QByteArray good = splitterState(Qt::Horizontal, 200, 300);
    auto changed = [&good](int at, char byte) {
        QByteArray state = good;
        state[at] = byte;
        return state;
    };
    QTest::newRow("as the splitter wrote it") << good << true;
    QTest::newRow("version 0: no last flag") << changed(7, 0).left(good.size() - 1) << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut short") << good.left(good.size() - 1) << false;
    QTest::newRow("a byte more") << good + '\0' << false;
    QTest::newRow("inserted byte in the count") << good.left(8) + '\x7f' + good.mid(8) << false;
    QTest::newRow("other mark") << changed(3, '\xfe') << false;
    QTest::newRow("newer version") << changed(7, 2) << false;
    QTest::newRow("three sizes") << changed(11, 3) << false;
    QTest::newRow("size past the screen") << changed(13, '\x7f') << false;
    QTest::newRow("negative size") << changed(16, '\xff') << false;
    QTest::newRow("flag of 2") << changed(20, 2) << false;
    QTest::newRow("other orientation") << changed(29, 2) << false;
}

void tst_FileDialog::splitterStateCheck()
{
    QFETCH(QByteArray, state);
    QFETCH(bool, sound);
    QCOMPARE(DialogState::isSoundSplitterState(state, 2, Qt::Horizontal, 1920), sound);
    // What passes is restored as written.
    QSplitter splitter(Qt::Horizontal);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    QCOMPARE(DialogState::restoreSplitter(&splitter, state, QSize(1920, 1080)), sound);
}

// The chooser's preview does not wait on a fifo: it says why it shows nothing.
void tst_FileDialog::previewRefusesAFifo()
{
    const QString fifo = logDir + "/pipe.log";
    QVERIFY(HangGuard::makeFifo(QFile::encodeName(fifo)));
    const HangGuard guard({QFile::encodeName(fifo)});
    QCOMPARE(fileDialog::previewText(fifo),
             fifo + QString::fromUtf8(" プレビューできません。\n通常のファイルではないので読み込みません: ")
                 + fifo);
    QVERIFY(!guard.rescued());
}

QTEST_MAIN(tst_FileDialog)
#include "tst_filedialog.moc"
