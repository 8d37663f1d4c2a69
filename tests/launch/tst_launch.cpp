#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextStream>
#include <QtTest>

#include "platform/nativepath.h"
#include "views/editorlaunch.h"
#include "views/grepeditor.h"

namespace {

// The user actions that openInEditor() simulates, one for each data row.
enum Trigger { PressReturn, PressEnter, PressShiftReturn, DoubleClick };

// One run of the recorder: the directory it ran in and its arguments.
struct Record
{
    QString cwd;
    QStringList arguments;
};

} // namespace

// Lets Trigger be the type of a test data column. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Trigger)

class TestLaunch : public QObject
{
    Q_OBJECT

private:
    // The recorder is installed in one folder and writes to the other, so its output never mixes
    // with the installed programs.
    QTemporaryDir appDir;
    QTemporaryDir recordDir;
    QString startCwd;

    // Ends in a slash, so callers append file names directly.
    QString app() const { return appDir.path() + QLatin1Char('/'); }
    // A hit file whose name would break a command line built as one string.
    QString hitFile() const { return app() + QStringLiteral("my dir/a \"b\" 'c' %l.txt"); }

    void installRecorderAs(const QString &name)
    {
        const QString target = app() + name;
        QFile::remove(target);
        QVERIFY(QFile::copy(QStringLiteral(RECORDARGS_PATH), target));
        QFile::setPermissions(target,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The bytes of the only run's record: its folder, then each argument,
    // each followed by a newline; "<none>" when no run or more than one.
    QByteArray recordBytes() const
    {
        const QStringList files = QDir(recordDir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
        if (files.size() != 1)
            return QByteArray("<none>");
        QFile file(recordDir.path() + QLatin1Char('/') + files.first());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Returns one Record for each finished run, in no order that tests may rely on.
    QList<Record> records() const
    {
        QList<Record> found;
        // The recorder writes to a .part file and renames it when done, so matching only *.txt
        // never picks up a half-written record.
        const QStringList files = QDir(recordDir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
        for (const QString &name : files) {
            QFile file(recordDir.path() + QLatin1Char('/') + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QTextStream in(&file);
            in.setCodec("UTF-8");
            QStringList lines = in.readAll().split(QLatin1Char('\n'));
            // The final line break leaves one empty piece after the split. Only that one is
            // removed, so empty arguments survive: "/w\n\nword\n" gives the directory "/w" and the
            // arguments "" and "word".
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            Record record;
            record.cwd = lines.value(0);
            record.arguments = lines.mid(1);
            found << record;
        }
        return found;
    }

    // Waits for the first run; then a little longer, so that a second,
    // unexpected run shows up as well.
    QList<Record> waitForRuns()
    {
        // Gives up after 10 seconds and returns an empty list, so a launch that never happens
        // fails the caller's count check instead of hanging. qWait() keeps the event loop running
        // meanwhile.
        QElapsedTimer waited;
        waited.start();
        while (records().isEmpty() && waited.elapsed() < 10000)
            QTest::qWait(20);
        QTest::qWait(300);
        return records();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        QVERIFY(recordDir.isValid());
        qputenv("MORFIND_RECORD_DIR", QFile::encodeName(recordDir.path()));
        startCwd = QDir::currentPath();
    }

    void init()
    {
        // Takes all files, not just *.txt, so an unfinished .part file is removed as well.
        const QStringList files = QDir(recordDir.path()).entryList(QDir::Files);
        for (const QString &name : files)
            QFile::remove(recordDir.path() + QLatin1Char('/') + name);
    }

    // Restores the directory saved by initTestCase(), so a change made during one test does not
    // reach the next.
    void cleanup() { QDir::setCurrent(startCwd); }

    ViewSettings editorSettings(const QString &editor, const QString &parameterTemplate) const
    {
        ViewSettings settings;
        settings.tabColumns = 4;
        settings.editor = editor;
        settings.editorParameters = parameterTemplate;
        settings.appDir = app();
        return settings;
    }

    // The view asks for a second instance; the window adds its first search
    // path and starts it, as here.
    static void startLikeTheWindow(GrepEditor &view, const QString &appDir, const QString &firstPath)
    {
        QObject::connect(
            &view, &GrepEditor::secondInstanceRequested,
            [appDir, firstPath](const QString &word) { startSecondInstance(appDir, firstPath, word); });
    }

    void splitPathCases_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");

        QTest::newRow("forward slashes") << "C:/tools/ed.exe" << true << "C:/tools/"
                                         << "ed.exe";
        QTest::newRow("backslashes become slashes") << "C:\\tools\\ed.exe" << true << "C:/tools/"
                                                    << "ed.exe";
        QTest::newRow("last component is a folder") << "/usr/local/" << true << "/usr/"
                                                    << "local";
        QTest::newRow("file in the root") << "/ed" << true << "/"
                                          << "ed";
        QTest::newRow("blanks stay") << "/opt/my tools/ed" << true << "/opt/my tools/"
                                     << "ed";
        QTest::newRow("bare name") << "ed.exe" << false << "kept"
                                   << "kept";
        QTest::newRow("only a final slash") << "tools/" << false << "kept"
                                            << "kept";
        QTest::newRow("a single slash") << "/" << false << "kept"
                                        << "kept";
        QTest::newRow("empty") << "" << false << "kept"
                               << "kept";
    }

    void splitPathCases()
    {
        QFETCH(QString, path);
        QFETCH(bool, split);
        QFETCH(QString, folder);
        QFETCH(QString, name);

        // Both outputs start with a marker value, so any write to them on failure would show.
        QString gotFolder = QStringLiteral("kept");
        QString gotName = QStringLiteral("kept");
        QCOMPARE(splitPath(path, gotFolder, gotName), split);
        QCOMPARE(gotFolder, folder);
        QCOMPARE(gotName, name);
    }

    void templateExpansion_data()
    {
        QTest::addColumn<QString>("parameterTemplate");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("arguments");

        const QString native = QDir::toNativeSeparators(QStringLiteral("c:/src/a.c"));
        QTest::newRow("file, line and column") << "%f -l%l -c%c"
                                               << "c:/src/a.c" << QStringList{native, "-l12", "-c5"};
        QTest::newRow("line twice, %b like %c") << "+%l:%b %l"
                                                << "c:/src/a.c" << QStringList{"+12:5", "12"};
        QTest::newRow("quotes group a blank") << "\"--goto %l %c\" %f"
                                              << "c:/src/a.c" << QStringList{"--goto 12 5", native};
        QTest::newRow("quoted macro is the bare path") << "\"%f\""
                                                       << "c:/src/a.c" << QStringList{native};
        QTest::newRow("path with blanks and quotes is one argument")
            << "-o%f"
            << "/d/my \"x\" y.c" << QStringList{"-o" + QDir::toNativeSeparators("/d/my \"x\" y.c")};
        QTest::newRow("macros inside the path stay")
            << "%f %l"
            << "/d/100%l%c.c" << QStringList{QDir::toNativeSeparators("/d/100%l%c.c"), "12"};
        QTest::newRow("no macros") << "-n --wait"
                                   << "/d/a.c" << QStringList{"-n", "--wait"};
        QTest::newRow("unknown macro and lone percent") << "%x 50% %"
                                                        << "/d/a.c" << QStringList{"%x", "50%", "%"};
        QTest::newRow("empty template") << ""
                                        << "/d/a.c" << QStringList{};
    }

    void templateExpansion()
    {
        QFETCH(QString, parameterTemplate);
        QFETCH(QString, path);
        QFETCH(QStringList, arguments);
        QCOMPARE(expandEditorTemplate(parameterTemplate, path, 12, 5), arguments);
    }

    void editorProgram_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");

        QTest::newRow("editor path") << "C:/tools/ed.exe"
                                     << "c:/src/a.c"
                                     << "C:/tools/ed.exe"
                                     << "C:/tools/";
        QTest::newRow("editor path with blanks") << "/opt/my tools/ed"
                                                 << "/a.c"
                                                 << "/opt/my tools/ed"
                                                 << "/opt/my tools/";
        QTest::newRow("sibling editor") << "moredit.exe"
                                        << "/a.c"
                                        << "/app/moredit.exe"
                                        << "/app/";
        QTest::newRow("capital sibling name is a path") << "MOREDIT.EXE"
                                                        << "/a.c"
                                                        << "MOREDIT.EXE"
                                                        << "";
        QTest::newRow("bare name keeps the directory") << "ed"
                                                       << "/a.c"
                                                       << "ed"
                                                       << "";
        QTest::newRow("no editor") << ""
                                   << "/a.c"
                                   << ""
                                   << "";
        QTest::newRow("no hit yet") << "ed"
                                    << ""
                                    << ""
                                    << "";
    }

    void editorProgram()
    {
        QFETCH(QString, editor);
        QFETCH(QString, path);
        QFETCH(QString, program);
        QFETCH(QString, folder);

        const LaunchCommand command = editorCommand(editor, "%f", path, 1, 1, "/app/");
        QCOMPARE(command.program, program);
        QCOMPARE(command.folder, folder);
        // isEmpty() must agree with the program: a command without a program counts as nothing to
        // start.
        QCOMPARE(command.isEmpty(), program.isEmpty());
    }

    void openInEditor_data()
    {
        QTest::addColumn<bool>("sibling");
        QTest::addColumn<bool>("resultView");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("positionInBlock");
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("parameterTemplate");
        QTest::addColumn<QStringList>("arguments");

        const QString path = QDir::toNativeSeparators(hitFile());
        const QString resultText = "::" + hitFile() + "\n     12:     5:\tint x;";
        QString twelveLines;
        for (int i = 1; i < 12; ++i)
            twelveLines += QStringLiteral("line %1\n").arg(i);
        twelveLines += QStringLiteral("\tint x;");

        QTest::newRow("result view, Return: the hit's column from 1")
            << false << true << resultText << 1 << 0 << PressReturn << "%f -l%l -c%c"
            << QStringList{path, "-l12", "-c5"};
        QTest::newRow("result view, Enter") << false << true << resultText << 1 << 0 << PressEnter
                                            << "%f -l%l -c%c" << QStringList{path, "-l12", "-c5"};
        QTest::newRow("result view, double click") << false << true << resultText << 1 << 0 << DoubleClick
                                                   << "%f -l%l -c%c" << QStringList{path, "-l12", "-c5"};
        QTest::newRow("preview, Shift+Return: the cursor's column from 0")
            << false << false << twelveLines << 11 << 0 << PressShiftReturn << "%f -l%l -c%c"
            << QStringList{path, "-l12", "-c0"};
        QTest::newRow("preview, after a tab and a wide character")
            << false << false << QStringLiteral("\tあx") << 0 << 2 << PressShiftReturn
            << "\"%f\" --line=%l --col=%b" << QStringList{path, "--line=1", "--col=6"};
        QTest::newRow("sibling editor from the application folder")
            << true << true << resultText << 1 << 0 << PressReturn << "%f %l" << QStringList{path, "12"};
    }

    void openInEditor()
    {
        QFETCH(bool, sibling);
        QFETCH(bool, resultView);
        QFETCH(QString, text);
        QFETCH(int, block);
        QFETCH(int, positionInBlock);
        QFETCH(Trigger, trigger);
        QFETCH(QString, parameterTemplate);
        QFETCH(QStringList, arguments);

        QString editor = QStringLiteral(RECORDARGS_PATH);
        if (sibling) {
            installRecorderAs(QStringLiteral("moredit.exe"));
            editor = QStringLiteral("moredit.exe");
        }

        GrepEditor view(resultView, editorSettings(editor, parameterTemplate));
        view.resize(400, 200);
        view.setPlainText(text);
        view.setHitLocation(hitFile(), 12, 5);
        QTextCursor cursor(view.document()->findBlockByNumber(block));
        cursor.setPosition(cursor.position() + positionInBlock);
        view.setTextCursor(cursor);

        switch (trigger) {
        case PressReturn:
            QTest::keyClick(&view, Qt::Key_Return);
            break;
        case PressEnter:
            QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case PressShiftReturn:
            QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
            break;
        case DoubleClick:
            QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
            break;
        }

        const QList<Record> runs = waitForRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().arguments, arguments);
        const QString editorFolder = sibling ? app() : QFileInfo(QStringLiteral(RECORDARGS_PATH)).path();
        QCOMPARE(QDir::cleanPath(runs.first().cwd), QDir::cleanPath(editorFolder));
        // The editor starts in its folder; the window stays in its own.
        QCOMPARE(QDir::currentPath(), startCwd);
        QCOMPARE(view.toPlainText(), text);
    }

    // Nothing may start without an editor or before a hit is known; the
    // recorder started last proves that the earlier calls were not merely slow.
    void openInEditorNeedsEditorAndHit()
    {
        GrepEditor view(true, editorSettings(QStringLiteral(RECORDARGS_PATH), QStringLiteral("%f")));
        view.openInEditor();
        GrepEditor noEditor(true, editorSettings(QString(), QStringLiteral("%f")));
        noEditor.setHitLocation(QStringLiteral("/d/a.c"), 1, 1);
        noEditor.openInEditor();

        view.setHitLocation(QStringLiteral("/d/a.c"), 1, 1);
        view.openInEditor();
        const QList<Record> runs = waitForRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().arguments, QStringList{QDir::toNativeSeparators("/d/a.c")});
    }

    void othergrep_data()
    {
        QTest::addColumn<QString>("firstPath");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("pattern characters are escaped")
            << "/data/src"
            << "a.b(c)" << QStringList{"/data/src", "a\\.b\\(c\\)"};
        QTest::newRow("blanks and quotes stay one argument each")
            << "/data/my \"src\" dir"
            << "say \"hi\" 'there'" << QStringList{"/data/my \"src\" dir", "say \"hi\" 'there'"};
        QTest::newRow("empty first path") << ""
                                          << "word" << QStringList{"", "word"};
    }

    void othergrep()
    {
        QFETCH(QString, firstPath);
        QFETCH(QString, selection);
        QFETCH(QStringList, arguments);

        installRecorderAs(QStringLiteral("morfind"));
        GrepEditor view(true, editorSettings(QString(), QString()));
        startLikeTheWindow(view, app(), firstPath);
        view.setPlainText("before " + selection + " after");
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(7);
        cursor.setPosition(7 + selection.size(), QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);

        view.othergrep();

        const QList<Record> runs = waitForRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().arguments, arguments);
        QCOMPARE(QDir::cleanPath(runs.first().cwd), QDir::cleanPath(app()));
        QCOMPARE(QDir::currentPath(), startCwd);
    }

    void othergrepNeedsSelection()
    {
        installRecorderAs(QStringLiteral("morfind"));
        GrepEditor view(true, editorSettings(QString(), QString()));
        startLikeTheWindow(view, app(), QStringLiteral("/data"));
        QSignalSpy asked(&view, &GrepEditor::secondInstanceRequested);
        view.setPlainText(QStringLiteral("word"));
        view.othergrep();
        QCOMPARE(asked.count(), 0);

        view.selectAll();
        view.othergrep();
        QCOMPARE(asked.count(), 1);
        const QList<Record> runs = waitForRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().arguments, (QStringList{"/data", "word"}));
    }

    void editorReceivesTheNamesOwnBytes_data()
    {
        QTest::addColumn<QString>("parameterTemplate");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<QByteArray>>("arguments");

        // "日本.c" in Shift-JIS bytes; the second argument checks the text
        // around a path is encoded as before.
        const QByteArray shiftJis("\x93\xfa\x96\x7b.c");
        QTest::newRow("Shift-JIS name")
            << "%f +%l" << shiftJis << QList<QByteArray>{"/names/" + shiftJis, "+12"};
        QTest::newRow("inside an argument, beside text")
            << "--file=%f:%l,日本" << shiftJis
            << QList<QByteArray>{"--file=/names/" + shiftJis + ":12,\xe6\x97\xa5\xe6\x9c\xac"};
        QTest::newRow("name holding a newline and a backslash")
            << "%f" << QByteArray("a\n  9:  9:x\\y.c")
            << QList<QByteArray>{QByteArray("/names/a\n  9:  9:x\\y.c")};
    }

    // The editor was handed the shown form of a name ("\x93\xfa..."), which
    // names no file: it receives the name's own bytes.
    void editorReceivesTheNamesOwnBytes()
    {
        QFETCH(QString, parameterTemplate);
        QFETCH(QByteArray, name);
        QFETCH(QList<QByteArray>, arguments);

        const QString shownPath = NativePath::toDisplay("/names/" + name);
        const LaunchCommand command
            = editorCommand(QStringLiteral(RECORDARGS_PATH), parameterTemplate, shownPath, 12, 5, app());
        QCOMPARE(command.nativeArguments, arguments);
        // The text form still shows the escaped name, on one line.
        QCOMPARE(command.arguments.first().contains(QLatin1Char('\n')), false);

        GrepEditor view(true, editorSettings(QStringLiteral(RECORDARGS_PATH), parameterTemplate));
        view.setPlainText("::" + shownPath + "\n     12:     5:text");
        view.setHitLocation(shownPath, 12, 5);
        view.setTextCursor(QTextCursor(view.document()->findBlockByNumber(1)));
        QTest::keyClick(&view, Qt::Key_Return);

        waitForRuns();
        QByteArray expected = QFile::encodeName(QFileInfo(QStringLiteral(RECORDARGS_PATH)).path()) + '\n';
        for (const QByteArray &argument : arguments)
            expected += argument + '\n';
        QCOMPARE(recordBytes(), expected);
    }

    // The shell template the help page gives: a name that would be shell
    // text inside the command reaches the editor as one argument, and
    // nothing of it runs.
    void shellTemplateFromTheHelpKeepsTheNameOneArgument()
    {
        const QString name = app() + QStringLiteral("a $(touch ran); b \"c\" 'd'.txt");
        const QString parameterTemplate
            = QStringLiteral("-c \"exec %1 +\"\"\"$2\"\"\" \"\"\"$1\"\"\"\" sh %f %l")
                  .arg(QStringLiteral(RECORDARGS_PATH));
        QVERIFY(startLaunchCommand(
            editorCommand(QStringLiteral("/bin/sh"), parameterTemplate, name, 12, 5, app())));
        const QList<Record> runs = waitForRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().arguments, (QStringList{"+12", name}));
        QVERIFY(!QFile::exists(QStringLiteral("ran")));
        QVERIFY(!QFile::exists(app() + QStringLiteral("ran")));
        QVERIFY(!QFile::exists(QStringLiteral("/bin/ran")));
    }

    void missingProgramDoesNotStart()
    {
        LaunchCommand command;
        command.program = app() + QStringLiteral("no such editor");
        command.arguments << QStringLiteral("x");
        QVERIFY(!startLaunchCommand(command));
        command.program = QStringLiteral("morfind-no-such-program-in-path");
        QVERIFY(!startLaunchCommand(command));
        command.program = QStringLiteral(RECORDARGS_PATH);
        QVERIFY(startLaunchCommand(command));
        QCOMPARE(waitForRuns().size(), 1);
    }
};

// Provides the application object that the widgets in these tests need. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
