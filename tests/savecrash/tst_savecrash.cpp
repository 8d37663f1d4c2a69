#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "textfile/savejournal.h"

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// count lines of about 50 bytes: 6,000 make 300 KiB, so that each write
// takes several steps.
QByteArray lines(const char *word, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(word) + ' ' + QByteArray::number(i) + " 日本語のテキスト、行ごとに少しずつ違う\n";
    return out;
}

struct Round
{
    int exitCode = -1;
    bool killed = false;
    int steps = 0;
};

} // namespace

class TestSaveCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedSaveLeavesACompleteFile_data();
    void killedSaveLeavesACompleteFile();

private:
    Round runChild(const QString &file, const QString &data, const QString &text, int step);
};

Round TestSaveCrash::runChild(const QString &file, const QString &data, const QString &text, int step)
{
    QProcess child;
    child.start(QStringLiteral(SAVECRASH_CHILD), {file, data, text, QString::number(step)});
    Round round;
    if (!child.waitForFinished(60000))
        return round;
    round.killed = child.exitStatus() == QProcess::CrashExit;
    round.exitCode = child.exitCode();
    round.steps = child.readAllStandardOutput().trimmed().toInt();
    return round;
}

void TestSaveCrash::killedSaveLeavesACompleteFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("rename over the file") << "plain";
    QTest::newRow("in place, a hard link") << "hard";
    QTest::newRow("through a symbolic link") << "symlink";
}

// Whatever step the save is killed at, the file holds its old or its new
// bytes in full; where it is written in place and was cut off, the marker
// says the file was being changed and the ".bak" holds the old bytes in
// full. The next look at the journal reports the save and no temporary is
// left beside the file.
void TestSaveCrash::killedSaveLeavesACompleteFile()
{
    QFETCH(QString, kind);
    const int wanted = qEnvironmentVariableIntValue("MORFIND_SAVECRASH_KILLS");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString folder = work.filePath(QStringLiteral("files"));
    const QString data = work.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/text.txt");
    const QString named = kind == "symlink" ? work.filePath(QStringLiteral("link.txt")) : file;
    const QString backup = named + QStringLiteral(".bak");
    // The long run also varies the file's size, so its kills fall on other
    // bytes of the writes.
    const QVector<int> sizes = wanted > 0 ? QVector<int>{2000, 6000, 15000, 40000} : QVector<int>{6000};
    struct Form
    {
        QByteArray oldBytes, newBytes;
        QString text; // the new text, for the child
        int steps;
    };
    QVector<Form> forms;
    writeBytes(file, "");
    if (kind == "hard")
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(work.filePath("other")).constData()),
                 0);
    if (kind == "symlink")
        QVERIFY(QFile::link(file, named));
    for (const int count : sizes) {
        Form form{lines("old", count), lines("new", count),
                  work.filePath(QStringLiteral("new-%1.txt").arg(count)), 0};
        writeBytes(form.text, form.newBytes);
        writeBytes(file, form.oldBytes);
        const Round dry = runChild(named, data, form.text, 0);
        QCOMPARE(dry.exitCode, 0);
        QCOMPARE(readBytes(file), form.newBytes);
        QVERIFY(dry.steps > 5);
        form.steps = dry.steps;
        forms.append(form);
    }
    const int kills = wanted > 0 ? (wanted + 2) / 3 : forms.first().steps;

    // The kills reach every part of the save: some leave the old bytes,
    // some the new, and the in-place write is cut off part way.
    QSet<QString> outcomes;
    for (int k = 0; k < kills; ++k) {
        const Form &form = forms.at(k % forms.size());
        // Every step in turn, or in the long run steps spread over the save.
        const int step = 1 + (wanted > 0 ? (k * 7919) % form.steps : k % form.steps);
        const QByteArray &oldBytes = form.oldBytes;
        const QByteArray &newBytes = form.newBytes;
        writeBytes(file, oldBytes);
        QFile::remove(backup);
        const Round round = runChild(named, data, form.text, step);
        QVERIFY2(round.killed, qPrintable(QStringLiteral("step %1 was not reached").arg(step)));

        const QByteArray left = readBytes(file);
        const QVector<SaveJournal::Interrupted> found = SaveJournal(data).interrupted();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).path, named);
        outcomes.insert(left == oldBytes   ? QStringLiteral("old")
                        : left == newBytes ? QStringLiteral("new")
                                           : QStringLiteral("cut"));
        if (left != oldBytes && left != newBytes) {
            QVERIFY2(kind == "hard", qPrintable(QStringLiteral("cut off at step %1").arg(step)));
            QVERIFY(found.at(0).touched);
            QVERIFY2(readBytes(backup) == oldBytes, qPrintable(QStringLiteral("step %1").arg(step)));
        }
        if (found.at(0).touched && QFile::exists(backup))
            QVERIFY2(readBytes(backup) == oldBytes, qPrintable(QStringLiteral("step %1").arg(step)));
        SaveJournal(data).forget(found.at(0));
        const QStringList hidden
            = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
        QCOMPARE(hidden, QStringList());
        QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")),
                 QStringList());
    }
    QVERIFY(outcomes.contains(QStringLiteral("old")));
    QVERIFY(outcomes.contains(QStringLiteral("new")));
    QCOMPARE(outcomes.contains(QStringLiteral("cut")), kind == "hard");
}

QTEST_GUILESS_MAIN(TestSaveCrash)
#include "tst_savecrash.moc"
