#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "dialogs/inputfolderdialog.h"
#include "mainwindow/mainwindow.h"
#include "settings/appfolder.h"

class tst_AddPath : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addPathButton_data();
    void addPathButton();
    void pathOfTheLastSearchIsRefused();

private:
    // Clicks the add-path button and answers its dialog: types `typed`
    // into the field and presses `key`. Returns the dialog's title.
    QString clickAddPath(MainWindow &w, const QString &typed, Qt::Key key);

    template <typename T>
    static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(name);
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    std::unique_ptr<QTemporaryDir> appDir;
};

void tst_AddPath::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
}

void tst_AddPath::cleanup()
{
    appDir.reset();
}

QString tst_AddPath::clickAddPath(MainWindow &w, const QString &typed, Qt::Key key)
{
    QString title;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<InputFolderDialog *>(QApplication::activeModalWidget());
        if (!d)
            qFatal("the add-path dialog is not open");
        title = d->windowTitle();
        auto *field = d->findChild<QLineEdit *>("lineEdit");
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, key);
        if (d->isVisible())
            d->reject();
    });
    QTest::mouseClick(child<QPushButton>(w, "btnPlus"), Qt::LeftButton);
    return title;
}

void tst_AddPath::addPathButton_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("paths");
    QTest::addColumn<bool>("appended");
    QTest::addColumn<bool>("refused");

    // The cursor stands before the final "/", ready for a sub-folder name.
    QTest::newRow("appended with its slash")
        << "/src/"
        << "C:/src" << int(Qt::Key_Return) << "/src/\nC:/src/" << true << false;
    QTest::newRow("slash not doubled") << "/src/"
                                       << "/data/" << int(Qt::Key_Return) << "/src/\n/data/" << true << false;
    QTest::newRow("first line") << ""
                                << "/data" << int(Qt::Key_Return) << "/data/" << true << false;
    // The window starts with the paths of the last search.
    QTest::newRow("path of the last search") << "/src/"
                                             << "/src" << int(Qt::Key_Return) << "/src/" << false << true;
    // Compared exactly as typed.
    QTest::newRow("case differs from the last search")
        << "/src/"
        << "/SRC" << int(Qt::Key_Return) << "/src/\n/SRC/" << true << false;
    QTest::newRow("cancelled") << "/src/"
                               << "/data" << int(Qt::Key_Escape) << "/src/" << false << false;
    QTest::newRow("accepted empty") << "/src/"
                                    << "" << int(Qt::Key_Return) << "/src/" << false << false;
}

void tst_AddPath::addPathButton()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, paths);
    QFETCH(bool, appended);
    QFETCH(bool, refused);

    MainWindow w(start.isEmpty() ? QStringList() : QStringList{start}, "*.txt", QString());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *pathField = child<QPlainTextEdit>(w, "pltePath");
    const int cursorBefore = pathField->textCursor().position();

    QCOMPARE(clickAddPath(w, typed, Qt::Key(key)), QString("追加する検索パス"));
    QCOMPARE(pathField->toPlainText(), paths);
    QCOMPARE(pathField->textCursor().position(), appended ? paths.size() - 1 : cursorBefore);
    QCOMPARE(w.statusBar()->currentMessage() == QString("既に登録されています"), refused);
    // The dialog keeps its history beside the program under its own name.
    QSettings ini(appFolder() + "inputSearchPath.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("history/list").toStringList(),
             key == Qt::Key_Return && !typed.isEmpty() ? QStringList{typed} : QStringList());
}

void tst_AddPath::pathOfTheLastSearchIsRefused()
{
    const QString root = appDir->path() + "/tree";
    QDir().mkpath(root);
    QFile file(root + "/a.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("foo\n");
    file.close();

    MainWindow w(QStringList(), "*.txt", QString());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *pathField = child<QPlainTextEdit>(w, "pltePath");
    auto *keyword = child<QComboBox>(w, "le_keyword1");
    pathField->setPlainText(root);
    keyword->setEditText("foo");
    QTest::keyClick(keyword, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isSearching() && !w.isBusy(), 30000);
    QCOMPARE(w.currentSearchPaths(), QStringList{root + "/"});

    // The search path was edited since; the comparison is with the search.
    pathField->setPlainText("/other/");
    clickAddPath(w, root, Qt::Key_Return);
    QCOMPARE(w.statusBar()->currentMessage(), QString("既に登録されています"));
    QCOMPARE(pathField->toPlainText(), QString("/other/"));

    clickAddPath(w, root + "/sub", Qt::Key_Return);
    QCOMPARE(pathField->toPlainText(), QString("/other/\n%1/sub/").arg(root));
}

QTEST_MAIN(tst_AddPath)
#include "tst_addpath.moc"
