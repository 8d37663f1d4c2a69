#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

// The window program ended by a signal, as a logout or `kill` ends it: it
// closes as by its close button, so the settings, the keyword history and
// the hand-off file are written on the way out. It runs from a portable
// copy in a temporary folder.
class tst_Quit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signalClosesTheWindow_data();
    void signalClosesTheWindow();

private:
    QByteArray read(const QString &name) const;

    std::unique_ptr<QTemporaryDir> dir;
    QString appDir;
    QString tree;
    QProcess process;
};

void tst_Quit::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    appDir = dir->path() + "/app/";
    tree = dir->path() + "/tree/";
    QVERIFY(QDir().mkpath(appDir));
    QVERIFY(QDir().mkpath(tree));
    QFile file(tree + "a.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("needle\n");
    file.close();
    const QString program = qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind";
    QVERIFY2(QFile::copy(program, appDir + "morfind"), qPrintable(program));
    QFile marker(appDir + "portable");
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

void tst_Quit::cleanup()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    dir.reset();
}

QByteArray tst_Quit::read(const QString &name) const
{
    QFile file(appDir + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void tst_Quit::signalClosesTheWindow_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_Quit::signalClosesTheWindow()
{
    QFETCH(int, signal);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(appDir + "morfind", {tree, "needle"});
    QVERIFY(process.waitForStarted(10000));
    // The search's log is the sign that the window is up and idle.
    QTRY_VERIFY_WITH_TIMEOUT(read("morfind.log").contains("needle"), 20000);
    QVERIFY(!QFile::exists(appDir + "morfind.ini.bak1"));
    const QByteArray before = read("morfind.ini");

    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(read("morfind.ini") != before && read("morfind.ini").contains("tabcolm="), read("morfind.ini"));
    QVERIFY(read("keywordhistory.ini").contains("needle"));
}

QTEST_GUILESS_MAIN(tst_Quit)
#include "tst_quit.moc"
