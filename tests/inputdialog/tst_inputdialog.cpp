#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "dialogs/inputfolderdialog.h"
#include "dialogs/tableview.h"
#include "dialogs/userassistwindow.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "tests/dialogtest.h"

namespace {

const QString pathTitle = QStringLiteral("追加する検索パス");

// The open dialog's widgets, found by their names.
struct Dialog
{
    explicit Dialog(InputFolderDialog *d)
        : dialog(d)
    {
        field = child<QLineEdit>("lineEdit");
        list = child<TableView>("tableView");
        up = child<QPushButton>("btnUp");
        down = child<QPushButton>("btnDown");
        del = child<QPushButton>("btnDel");
        help = child<QPushButton>("btnHelp");
        browse = child<QPushButton>("btnClear");
        caseless = child<QCheckBox>("chkCase");
        contains = child<QCheckBox>("chkInstr");
        cursorLast = child<QCheckBox>("chkCursorLast");
    }

    template <typename T>
    T *child(const char *name) const
    {
        T *c = dialog->findChild<T *>(name);
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    QStringList shown() const
    {
        QStringList rows;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            rows << list->model()->index(r, 0).data().toString();
        return rows;
    }
    int currentRow() const { return list->currentIndex().row(); }
    int balloons() const
    {
        int n = 0;
        for (UserAssistWindow *w : dialog->findChildren<UserAssistWindow *>())
            n += w->isVisible() ? 1 : 0;
        return n;
    }
    // Balloons are shown without taking the keyboard from the dialog. The
    // offscreen platform activates every window it shows all the same;
    // there the dialog gets the keyboard back as a click on it would.
    void keepKeyboard() const
    {
        QTest::qWait(50);
        if (QGuiApplication::focusWindow() == dialog->windowHandle())
            return;
        QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
        dialog->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) const { QTest::keyClick(field, Qt::Key(k), m); }
    void type(const QString &text) const { QTest::keyClicks(field, text); }
    // Posted keys (the arrow keys the field hands to the list) arrive.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    InputFolderDialog *dialog;
    QLineEdit *field;
    TableView *list;
    QPushButton *up, *down, *del, *help, *browse;
    QCheckBox *caseless, *contains, *cursorLast;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

class tst_InputDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openingReadsTheIniFile_data();
    void openingReadsTheIniFile();
    void givenTextDoesNotFilter_data();
    void givenTextDoesNotFilter();
    void filterNarrowsTheList_data();
    void filterNarrowsTheList();
    void filterKeyIsTheTextLeftOfTheCursor();
    void acceptingLearnsTheText_data();
    void acceptingLearnsTheText();
    void doubleClickTakesTheRowAndAccepts();
    void arrowKeysBrowseTheList();
    void firstArrowWithAnEmptyListDoesNothing();
    void cursorStaysWithCursorLastOff();
    void moveUpAndDownAtTheEnds();
    void shiftEnterKeepsMovesButLearnsNothing();
    void deleteEntries_data();
    void deleteEntries();
    void rejectingWritesNothing_data();
    void rejectingWritesNothing();
    void folderBrowser_data();
    void folderBrowser();
    void helpKeyTogglesTheBalloons();
    void resizingTheDialogClosesTheBalloons();
    void shippedHelpFileOpensABalloonForEachWidget();
    void everyTextFitsAtTheDefaultSize();

private:
    // Runs getInput with `text`; script drives the open dialog and closes
    // it. A script that stops early (a failed check) leaves the dialog to be
    // rejected here, so the test goes on instead of hanging.
    bool run(QString &text, const std::function<void(Dialog &)> &script);
    void writeIni(const QStringList &history, const QVariantMap &more = QVariantMap());
    QStringList storedHistory() const;
    QString iniPath() const { return folder + "inputSearchPath.ini"; }

    std::unique_ptr<QTemporaryDir> appDir;
    QString folder;
};

void tst_InputDialog::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
    folder = appFolder();
    ConfigStore::instance().readSettings(folder);
}

void tst_InputDialog::cleanup()
{
    appDir.reset();
}

bool tst_InputDialog::run(QString &text, const std::function<void(Dialog &)> &script)
{
    QTimer::singleShot(0, [&script] {
        auto *d = qobject_cast<InputFolderDialog *>(QApplication::activeModalWidget());
        if (!d)
            qFatal("the input dialog is not open");
        if (!QTest::qWaitForWindowActive(d))
            qWarning("dialog not active");
        Dialog dialog(d);
        Dialog::settle();
        script(dialog);
        if (d->isVisible())
            d->reject();
    });
    return InputFolderDialog::getInput(nullptr, text, pathTitle, "SearchPath", folder);
}

void tst_InputDialog::writeIni(const QStringList &history, const QVariantMap &more)
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setValue("history/list", history);
    for (auto it = more.begin(); it != more.end(); ++it)
        ini.setValue(it.key(), it.value());
}

QStringList tst_InputDialog::storedHistory() const
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    return ini.value("history/list").toStringList();
}

void tst_InputDialog::openingReadsTheIniFile_data()
{
    QTest::addColumn<QVariantMap>("keys");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("cursorLast");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");

    // The form's minimum size holds against the 300x300 default; without a
    // family of its own the dialog takes the input font of the settings.
    QTest::newRow("defaults") << QVariantMap() << QSize(440, 400) << true << QString() << 0 << false;
    QTest::newRow("stored") << QVariantMap{{"size", QSize(600, 450)},
                                           {"cursorLast", false},
                                           {"font/family", "IPAGothic"},
                                           {"font/pointSize", 15},
                                           {"font/bold", true}}
                            << QSize(600, 450) << false << "IPAGothic" << 15 << true;
    QTest::newRow("family alone")
        << QVariantMap{{"font/family", "IPAGothic"}} << QSize(440, 400) << true << "IPAGothic" << 12 << false;
}

void tst_InputDialog::openingReadsTheIniFile()
{
    QFETCH(QVariantMap, keys);
    QFETCH(QSize, size);
    QFETCH(bool, cursorLast);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    if (family.isEmpty()) {
        const QFont input = ConfigStore::instance().inputFont;
        family = input.family();
        pointSize = input.pointSize();
        bold = input.bold();
    }
    // Duplicates left in the file by hand show once.
    writeIni({"A", "B", "A", "C", "B"}, keys);

    QString text;
    run(text, [&](Dialog &d) {
        QCOMPARE(d.dialog->size(), size);
        QCOMPARE(d.cursorLast->isChecked(), cursorLast);
        QCOMPARE(d.field->font().family(), family);
        QCOMPARE(d.field->font().pointSize(), pointSize);
        QCOMPARE(d.field->font().bold(), bold);
        QCOMPARE(d.list->font(), d.field->font());
        QCOMPARE(d.shown(), QStringList({"A", "B", "C"}));
        QCOMPARE(d.currentRow(), -1);
        QVERIFY(!d.up->isEnabled());
        QVERIFY(!d.down->isEnabled());
        QVERIFY(!d.del->isEnabled());
        QVERIFY(d.field->hasFocus());
        QCOMPARE(d.dialog->windowTitle(), pathTitle);
        QVERIFY(!(d.dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
        d.key(Qt::Key_Escape);
    });
}

void tst_InputDialog::givenTextDoesNotFilter_data()
{
    QTest::addColumn<bool>("cursorLast");
    QTest::addColumn<int>("cursor");
    QTest::newRow("cursor at the end") << true << 4;
    QTest::newRow("cursor at the start") << false << 0;
}

void tst_InputDialog::givenTextDoesNotFilter()
{
    QFETCH(bool, cursorLast);
    QFETCH(int, cursor);
    writeIni({"C:/work/", "D:/data/"}, {{"cursorLast", cursorLast}});
    QString text = "C:/w";
    run(text, [&](Dialog &d) {
        QCOMPARE(d.field->text(), QString("C:/w"));
        QCOMPARE(d.field->cursorPosition(), cursor);
        QCOMPARE(d.shown(), QStringList({"C:/work/", "D:/data/"}));
        d.key(Qt::Key_Escape);
    });
    QCOMPARE(text, QString("C:/w"));
}

void tst_InputDialog::filterNarrowsTheList_data()
{
    QTest::addColumn<bool>("caseless");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<QStringList>("shown");

    const QStringList both{"C:/work/", "D:/data/work/"};
    QTest::newRow("prefix, any case") << true << false << "c:/w" << 0 << QStringList{"C:/work/"};
    QTest::newRow("prefix, exact case") << false << false << "c:/w" << 0 << QStringList();
    QTest::newRow("prefix, same case") << false << false << "C:/w" << 0 << QStringList{"C:/work/"};
    QTest::newRow("contains, any case") << true << true << "WORK" << 0 << both;
    QTest::newRow("contains, exact case") << false << true << "WORK" << 0 << QStringList();
    QTest::newRow("contains, not a prefix") << true << true << "data" << 0 << QStringList{"D:/data/work/"};
    QTest::newRow("cleared back to empty") << true << false << "c:/w" << 4 << both;
    QTest::newRow("partly cleared") << true << false << "c:/w" << 3 << QStringList{"C:/work/"};
}

void tst_InputDialog::filterNarrowsTheList()
{
    QFETCH(bool, caseless);
    QFETCH(bool, contains);
    QFETCH(QString, typed);
    QFETCH(int, backspaces);
    QFETCH(QStringList, shown);
    writeIni({"C:/work/", "D:/data/work/"});

    QString text;
    run(text, [&](Dialog &d) {
        // Set with the mouse, as the user does; each click filters again.
        if (d.caseless->isChecked() != caseless)
            QTest::mouseClick(d.caseless, Qt::LeftButton);
        if (d.contains->isChecked() != contains)
            QTest::mouseClick(d.contains, Qt::LeftButton);
        d.type(typed);
        for (int i = 0; i < backspaces; ++i)
            d.key(Qt::Key_Backspace);
        QCOMPARE(d.shown(), shown);
        d.key(Qt::Key_Escape);
    });
}

void tst_InputDialog::filterKeyIsTheTextLeftOfTheCursor()
{
    writeIni({"C:/work/", "C:/x/", "D:/x/"});
    QString text;
    run(text, [&](Dialog &d) {
        d.type("C:/x");
        QCOMPARE(d.shown(), QStringList{"C:/x/"});
        // Moving the cursor alone does not filter.
        d.field->setCursorPosition(2);
        QCOMPARE(d.shown(), QStringList{"C:/x/"});
        // "C://x" as a whole matches nothing; "C:/" left of the cursor does.
        d.type("/");
        QCOMPARE(d.field->text(), QString("C://x"));
        QCOMPARE(d.shown(), QStringList({"C:/work/", "C:/x/"}));
        // Ticking an option filters the field's text again, by the same key.
        QTest::mouseClick(d.contains, Qt::LeftButton);
        QCOMPARE(d.shown(), QStringList({"C:/work/", "C:/x/"}));
        d.field->setCursorPosition(0);
        QTest::mouseClick(d.contains, Qt::LeftButton);
        QCOMPARE(d.shown(), QStringList({"C:/work/", "C:/x/", "D:/x/"}));
        d.key(Qt::Key_Escape);
    });
}

void tst_InputDialog::acceptingLearnsTheText_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("historyMax");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QStringList>("learnt");

    const QStringList abc{"A", "B", "C"};
    QTest::newRow("entry moves to the head") << abc << 50 << "  B "
                                             << "Return"
                                             << "  B " << QStringList{"B", "A", "C"};
    QTest::newRow("cut to historyMax") << abc << 2 << "D"
                                       << "Return"
                                       << "D" << QStringList{"D", "A"};
    QTest::newRow("new entry survives historyMax 0") << abc << 0 << "D"
                                                     << "Return"
                                                     << "D" << QStringList{"D"};
    QTest::newRow("blank entries dropped, others trimmed") << QStringList{"A ", " ", "", "B"} << 50 << "C"
                                                           << "Return"
                                                           << "C" << QStringList{"C", "A", "B"};
    QTest::newRow("exact case") << abc << 50 << "b"
                                << "Return"
                                << "b" << QStringList{"b", "A", "B", "C"};
    QTest::newRow("blank field") << abc << 50 << "   "
                                 << "Return"
                                 << "   " << abc;
    QTest::newRow("empty field") << abc << 50 << ""
                                 << "Return"
                                 << "" << abc;
    QTest::newRow("Shift+Enter") << abc << 50 << "D"
                                 << "Shift+Return"
                                 << "D" << abc;
    QTest::newRow("OK button") << abc << 50 << "D"
                               << "OK"
                               << "D" << QStringList{"D", "A", "B", "C"};
    // "\" is a character of a name on this platform, not a separator.
    QTest::newRow("backslash kept") << abc << 50 << "C:\\tmp\\"
                                    << "Return"
                                    << "C:\\tmp\\" << QStringList{"C:\\tmp\\", "A", "B", "C"};
}

void tst_InputDialog::acceptingLearnsTheText()
{
    QFETCH(QStringList, history);
    QFETCH(int, historyMax);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, returned);
    QFETCH(QStringList, learnt);
    writeIni(history, {{"history/max", historyMax}, {"history/learn", false}});

    QString text;
    const bool accepted = run(text, [&](Dialog &d) {
        // Typed with the list open, so that the text must not come from it.
        d.type(typed);
        if (how == "OK")
            QTest::mouseClick(d.child<QDialogButtonBox>("okButton")->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        else
            d.key(Qt::Key_Return, how == "Shift+Return" ? Qt::ShiftModifier : Qt::NoModifier);
    });
    QVERIFY(accepted);
    QCOMPARE(text, returned);
    QCOMPARE(storedHistory(), learnt);
    QSettings ini(iniPath(), QSettings::IniFormat);
    QCOMPARE(ini.value("history/learn").toBool(), learnt != history);
    QCOMPARE(ini.value("size").toSize(), QSize(440, 400));
    QCOMPARE(ini.value("cursorLast").toBool(), true);
    QCOMPARE(ini.value("history/max").toInt(), historyMax);
}

void tst_InputDialog::doubleClickTakesTheRowAndAccepts()
{
    writeIni({"A", "B", "C"});
    QString text;
    const bool accepted = run(text, [&](Dialog &d) {
        const QPoint row = d.list->visualRect(d.list->model()->index(1, 0)).center();
        QTest::mouseClick(d.list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseDClick(d.list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    });
    QVERIFY(accepted);
    QCOMPARE(text, QString("B"));
    QCOMPARE(storedHistory(), QStringList({"B", "A", "C"}));
}

void tst_InputDialog::arrowKeysBrowseTheList()
{
    writeIni({"A", "B", "C"});
    QString text;
    run(text, [&](Dialog &d) {
        QStringList seen;
        auto press = [&](int key) {
            d.key(key);
            Dialog::settle();
            seen << QString("%1:%2").arg(d.field->text()).arg(d.currentRow());
        };
        // The first key takes the first row, whichever it is; then the
        // list steers and stops at its ends.
        press(Qt::Key_Up);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        QCOMPARE(seen.join(' '), QString("A:0 B:1 C:2 C:2 B:1"));
        QCOMPARE(d.shown(), QStringList({"A", "B", "C"}));
        QCOMPARE(d.field->cursorPosition(), 1);
        QVERIFY(d.up->isEnabled());
        QVERIFY(d.del->isEnabled());
        d.key(Qt::Key_Return);
    });
    QCOMPARE(text, QString("B"));
}

void tst_InputDialog::firstArrowWithAnEmptyListDoesNothing()
{
    writeIni({"A", "B"});
    QString text;
    run(text, [&](Dialog &d) {
        d.type("zz");
        QVERIFY(d.shown().isEmpty());
        d.key(Qt::Key_Down);
        Dialog::settle();
        QCOMPARE(d.field->text(), QString("zz"));
        // Still the first key: with the list back, it takes the first row.
        d.key(Qt::Key_Backspace);
        d.key(Qt::Key_Backspace);
        QCOMPARE(d.shown(), QStringList({"A", "B"}));
        d.key(Qt::Key_Down);
        Dialog::settle();
        QCOMPARE(d.field->text(), QString("A"));
        QCOMPARE(d.currentRow(), 0);
        d.key(Qt::Key_Escape);
    });
}

void tst_InputDialog::cursorStaysWithCursorLastOff()
{
    writeIni({"C:/a/", "C:/b/", "D:/c/"}, {{"cursorLast", false}});
    QString text;
    run(text, [&](Dialog &d) {
        d.type("C:");
        QCOMPARE(d.shown(), QStringList({"C:/a/", "C:/b/"}));
        d.key(Qt::Key_Down);
        Dialog::settle();
        QCOMPARE(d.field->text(), QString("C:/a/"));
        QCOMPARE(d.field->cursorPosition(), 2);
        d.key(Qt::Key_Down);
        Dialog::settle();
        QCOMPARE(d.field->text(), QString("C:/b/"));
        QCOMPARE(d.field->cursorPosition(), 2);
        // Taking rows does not filter; the buttons stay off away from the start.
        QCOMPARE(d.shown(), QStringList({"C:/a/", "C:/b/"}));
        QVERIFY(!d.up->isEnabled());
        // Ticked, the option counts at once.
        QTest::mouseClick(d.cursorLast, Qt::LeftButton);
        d.key(Qt::Key_Up);
        Dialog::settle();
        QCOMPARE(d.field->text(), QString("C:/a/"));
        QCOMPARE(d.field->cursorPosition(), 5);
        d.key(Qt::Key_Return, Qt::ShiftModifier);
    });
    QSettings ini(iniPath(), QSettings::IniFormat);
    QCOMPARE(ini.value("cursorLast").toBool(), true);
}

void tst_InputDialog::moveUpAndDownAtTheEnds()
{
    writeIni({"A", "B", "C"});
    QString text;
    run(text, [&](Dialog &d) {
        auto state = [&] { return d.shown().join(',') + " " + d.field->text(); };
        d.key(Qt::Key_Down); // takes A with the cursor at the start
        QVERIFY(d.up->isEnabled());
        QVERIFY(d.down->isEnabled());
        QTest::mouseClick(d.up, Qt::LeftButton);
        QCOMPARE(state(), QString("A,B,C A"));
        d.key(Qt::Key_Down);
        Dialog::settle(); // B
        QTest::mouseClick(d.down, Qt::LeftButton);
        QCOMPARE(state(), QString("A,C,B B"));
        QCOMPARE(d.currentRow(), 2);
        QTest::mouseClick(d.down, Qt::LeftButton);
        QCOMPARE(state(), QString("A,C,B B"));
        QTest::mouseClick(d.up, Qt::LeftButton);
        QTest::mouseClick(d.up, Qt::LeftButton);
        QCOMPARE(state(), QString("B,A,C B"));
        QCOMPARE(d.currentRow(), 0);
        d.key(Qt::Key_Escape);
    });
    // Rejected: the moves are dropped.
    QCOMPARE(storedHistory(), QStringList({"A", "B", "C"}));
}

void tst_InputDialog::shiftEnterKeepsMovesButLearnsNothing()
{
    writeIni({"A", "B", "C", "D"});
    QString text;
    const bool accepted = run(text, [&](Dialog &d) {
        d.key(Qt::Key_Down); // A
        QTest::mouseClick(d.down, Qt::LeftButton);
        d.key(Qt::Key_Down);
        Dialog::settle();
        QCOMPARE(d.field->text(), QString("C"));
        QTest::mouseClick(d.del, Qt::LeftButton);
        QCOMPARE(d.field->text(), QString("D"));
        d.key(Qt::Key_Enter, Qt::ShiftModifier);
    });
    QVERIFY(accepted);
    QCOMPARE(text, QString("D"));
    QCOMPARE(storedHistory(), QStringList({"B", "A", "D"}));
}

void tst_InputDialog::deleteEntries_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("downs");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("delEnabled");

    const QStringList abc{"A", "B", "C"};
    QTest::newRow("middle row") << abc << "" << 2 << false << QStringList{"A", "C"} << "C" << 1 << true;
    QTest::newRow("first row, button") << abc << "" << 1 << true << QStringList{"B", "C"} << "B" << 0 << true;
    // No row r is left: the field keeps the neighbour the view took.
    QTest::newRow("last row") << abc << "" << 3 << false << QStringList{"A", "B"} << "B" << -1 << true;
    // The field keeps its text when no row is left to take.
    QTest::newRow("only entry") << QStringList{"A"} << "" << 1 << true << QStringList() << "A" << -1 << false;
    QTest::newRow("text not in the history") << abc << "Z" << 0 << false << abc << "Z" << -1 << false;
    QTest::newRow("filtered, then deleted")
        << QStringList{"AB", "B", "AC"} << "A" << 2 << false << QStringList{"AB", "B"} << "B" << 1 << true;
}

void tst_InputDialog::deleteEntries()
{
    QFETCH(QStringList, history);
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(bool, button);
    QFETCH(QStringList, shown);
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(bool, delEnabled);
    writeIni(history);

    QString text;
    run(text, [&](Dialog &d) {
        d.type(typed);
        for (int i = 0; i < downs; ++i) {
            d.key(Qt::Key_Down);
            Dialog::settle();
        }
        if (button)
            QTest::mouseClick(d.del, Qt::LeftButton);
        else
            d.key(Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(d.shown(), shown);
        QCOMPARE(d.field->text(), field);
        QCOMPARE(d.currentRow(), row);
        QCOMPARE(d.del->isEnabled(), delEnabled);
        d.key(Qt::Key_Return, Qt::ShiftModifier);
    });
    QCOMPARE(storedHistory(), shown);
}

void tst_InputDialog::rejectingWritesNothing_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true << true;
    QTest::newRow("window closed") << true << false;
    QTest::newRow("Escape, no file yet") << false << true;
}

void tst_InputDialog::rejectingWritesNothing()
{
    QFETCH(bool, fileThere);
    QFETCH(bool, escape);
    if (fileThere)
        writeIni({"A", "B", "C"}, {{"size", QSize(500, 450)}});
    const QByteArray before = readFile(iniPath());

    QString text = "given";
    const bool accepted = run(text, [&](Dialog &d) {
        d.dialog->resize(700, 500);
        QTest::mouseClick(d.cursorLast, Qt::LeftButton);
        d.key(Qt::Key_Down);
        QTest::mouseClick(d.down, Qt::LeftButton);
        d.key(Qt::Key_Delete, Qt::ShiftModifier);
        d.type("typed");
        if (escape)
            d.key(Qt::Key_Escape);
        else
            d.dialog->close();
    });
    QVERIFY(!accepted);
    QCOMPARE(text, QString("given"));
    QCOMPARE(QFile::exists(iniPath()), fileThere);
    QCOMPARE(readFile(iniPath()), before);
}

void tst_InputDialog::folderBrowser_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("field");

    QTest::newRow("empty field starts in the folder") << "" << true << "app"
                                                      << "app/sub/";
    QTest::newRow("start from the field") << "app/sub" << true << "app/sub"
                                          << "app/sub/";
    QTest::newRow("cancelled") << "app/s" << false << "app"
                               << "app/s";
}

void tst_InputDialog::folderBrowser()
{
    QFETCH(QString, typed);
    QFETCH(bool, choose);
    QFETCH(QString, start);
    QFETCH(QString, field);
    const QString app = appDir->path();
    QDir().mkpath(app + "/sub");
    auto expand = [&](QString s) { return s.replace("app", app); };
    writeIni({expand("app/sub/x/"), "D:/other/"});

    QString text;
    QString seenStart, seenTitle;
    run(text, [&](Dialog &d) {
        d.type(expand(typed));
        QTimer::singleShot(0, [&] {
            auto *browser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!browser)
                qFatal("the folder browser is not open");
            seenStart = browser->directory().absolutePath();
            seenTitle = browser->windowTitle();
            if (choose) {
                browser->setDirectory(app + "/sub");
                static_cast<QDialog *>(browser)->accept();
            } else {
                browser->reject();
            }
        });
        QTest::mouseClick(d.browse, Qt::LeftButton);
        QCOMPARE(seenTitle, QString("フォルダを選択してください"));
        QCOMPARE(seenStart, expand(start));
        QCOMPARE(d.field->text(), expand(field));
        // A chosen folder filters the list as typing does.
        QCOMPARE(d.shown(), QStringList{expand("app/sub/x/")});
        d.key(Qt::Key_Escape);
    });
}

void tst_InputDialog::helpKeyTogglesTheBalloons()
{
    writeFile(folder + "input_" + pathTitle + ".help",
              "[lineEdit]\nwindow=0, -120, 200, 80\ntext=\"field\"\n"
              "[tableView]\nwindow=-220, 0, 200, 80\ntext=\"list\"\n");
    QString text;
    run(text, [&](Dialog &d) {
        d.key(Qt::Key_F1);
        QTRY_COMPARE(d.balloons(), 2);
        d.keepKeyboard();
        QVERIFY(d.field->hasFocus());
        // The shortcut clicks the button a moment later.
        d.key(Qt::Key_F1);
        QTRY_COMPARE(d.balloons(), 0);
        QTest::mouseClick(d.help, Qt::LeftButton);
        QTRY_COMPARE(d.balloons(), 2);
        QTest::mouseClick(d.help, Qt::LeftButton);
        QCOMPARE(d.balloons(), 0);
        d.key(Qt::Key_Escape);
    });
}

void tst_InputDialog::resizingTheDialogClosesTheBalloons()
{
    writeFile(folder + "input_" + pathTitle + ".help",
              "[lineEdit]\nwindow=0, -120, 200, 80\ntext=\"field\"\n"
              "[tableView]\nwindow=-220, 0, 200, 80\ntext=\"list\"\n");
    QString text;
    run(text, [&](Dialog &d) {
        d.key(Qt::Key_F1);
        QTRY_COMPARE(d.balloons(), 2);
        d.keepKeyboard();
        d.dialog->resize(d.dialog->width() + 40, d.dialog->height() + 30);
        QTRY_COMPARE(d.balloons(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.dialog->findChildren<UserAssistWindow *>().isEmpty());
        // The set is gone, so the next F1 opens it again.
        d.key(Qt::Key_F1);
        QTRY_COMPARE(d.balloons(), 2);
        d.key(Qt::Key_Escape);
    });
}

void tst_InputDialog::shippedHelpFileOpensABalloonForEachWidget()
{
    const QString shipped = qEnvironmentVariable("MORFIND_SOURCE_DIR") + "/data/input_" + pathTitle + ".help";
    const QString help = folder + "input_" + pathTitle + ".help";
    QVERIFY(QFile::copy(shipped, help));
    QFile::setPermissions(help, QFile::ReadOwner | QFile::WriteOwner);

    QSettings file(help, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    const QStringList groups = file.childGroups();
    QVERIFY(groups.size() >= 5);

    QString text;
    QString message;
    run(text, [&](Dialog &d) {
        QTimer::singleShot(200, [&message] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
        d.key(Qt::Key_F1);
        QTRY_COMPARE(d.balloons(), groups.size());
        QTest::qWait(300);
        QCOMPARE(message, QString());
        // Every group names a widget of the dialog and opens beside it.
        for (const QString &group : groups) {
            QWidget *target = d.dialog->findChild<QWidget *>(group);
            QVERIFY2(target, qPrintable(group));
            const QStringList window = file.value(group + "/window").toStringList();
            QCOMPARE(window.size(), 4);
            const QPoint at
                = target->mapToGlobal(QPoint(0, 0)) + QPoint(window.at(0).toInt(), window.at(1).toInt());
            bool found = false;
            for (UserAssistWindow *w : d.dialog->findChildren<UserAssistWindow *>())
                found = found || w->geometry().topLeft() == at;
            QVERIFY2(found, qPrintable(group));
        }
        d.key(Qt::Key_Escape);
    });
}

void tst_InputDialog::everyTextFitsAtTheDefaultSize()
{
    const DesktopLook look;
    QString text;
    QString cut = "not shown";
    run(text, [&cut](Dialog &d) {
        cut = clippedTexts(d.dialog);
        d.dialog->reject();
    });
    QCOMPARE(cut, QString());
}

QTEST_MAIN(tst_InputDialog)
#include "tst_inputdialog.moc"
