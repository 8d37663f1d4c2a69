#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The window program started as a second instance is: with a search path
// and a keyword on its command line. The program runs from a copy in a
// temporary folder, which is then its application folder; what it did is
// read from the hand-off file, which a search start rewrites.
class tst_StartArgs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void argumentsStartASearch_data();
    void argumentsStartASearch();
    void pathAloneDoesNotSearch();

private:
    void writeIni(const QString &name, const QByteArray &text);
    QStringList handOffPaths() const;
    QString handOffKeyword() const;
    void start(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> dir;
    QString appDir;
    QString tree;
    QProcess process;
};

void tst_StartArgs::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    appDir = dir->path() + "/app";
    tree = dir->path() + "/tree";
    QVERIFY(QDir().mkpath(appDir));
    QVERIFY(QDir().mkpath(tree + "/old"));
    QFile file(tree + "/a.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("needle\n");
    file.close();
    const QString program = qEnvironmentVariable("MORFIND_BIN_DIR") + "/morfind";
    QVERIFY2(QFile::copy(program, appDir + "/morfind"), qPrintable(program));
    // A portable copy: the state files stay beside it.
    writeIni("portable", QByteArray());
    // The last search's inputs, which the arguments must take precedence over.
    writeIni("morfindpara.ini", "[General]\npathlist=" + tree.toUtf8() + "/old/\nmask=*.txt\nfindword=old\n");
}

void tst_StartArgs::cleanup()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    dir.reset();
}

void tst_StartArgs::writeIni(const QString &name, const QByteArray &text)
{
    QFile file(appDir + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QStringList tst_StartArgs::handOffPaths() const
{
    return QSettings(appDir + "/morfindpara.ini", QSettings::IniFormat).value("pathlist").toStringList();
}

QString tst_StartArgs::handOffKeyword() const
{
    return QSettings(appDir + "/morfindpara.ini", QSettings::IniFormat).value("findword").toString();
}

void tst_StartArgs::start(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(appDir + "/morfind", arguments);
    QVERIFY(process.waitForStarted(10000));
}

void tst_StartArgs::argumentsStartASearch_data()
{
    QTest::addColumn<QString>("path"); // relative to the tree, "" for the tree itself
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("regexp");
    QTest::addColumn<QString>("searched");
    QTest::newRow("path with its final slash") << "/"
                                               << "needle" << true << "needle";
    QTest::newRow("path without it") << ""
                                     << "needle" << true << "needle";
    QTest::newRow("escaped word as an expression") << "/"
                                                   << "a\\.b\\(c\\)" << true << "a\\.b\\(c\\)";
    QTest::newRow("escaped word without expressions") << "/"
                                                      << "a\\.b\\(c\\)" << false << "a.b(c)";
}

void tst_StartArgs::argumentsStartASearch()
{
    // The started program read only the hand-off file: the selected word
    // and its path were lost, and no search started.
    QFETCH(QString, path);
    QFETCH(QString, keyword);
    QFETCH(bool, regexp);
    QFETCH(QString, searched);
    writeIni("morfind.ini", QByteArray("[General]\nregexp=") + (regexp ? "true" : "false") + "\n");
    start({tree + path, keyword});
    // The search start rewrites the hand-off file with what it searched.
    QTRY_COMPARE_WITH_TIMEOUT(handOffKeyword(), searched, 20000);
    QCOMPARE(handOffPaths(), QStringList{tree + "/"});
    QCOMPARE(QSettings(appDir + "/morfindpara.ini", QSettings::IniFormat).value("mask").toString(),
             QString("*.txt"));
    QCOMPARE(process.state(), QProcess::Running);
}

void tst_StartArgs::pathAloneDoesNotSearch()
{
    // A path without a keyword only fills the path field: nothing is
    // searched, so the hand-off file keeps the last search's inputs.
    start({tree + "/"});
    QTest::qWait(2000);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(handOffKeyword(), QString("old"));
    QCOMPARE(handOffPaths(), QStringList{tree + "/old/"});
}

QTEST_GUILESS_MAIN(tst_StartArgs)
#include "tst_startargs.moc"
