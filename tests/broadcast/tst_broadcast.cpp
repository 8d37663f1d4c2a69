#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "mainwindow/broadcastlink.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/nativeeventfilter.h"
#include "platform/threadcalls.h"
#include "platform/windowmessages.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "settings/keywordhistory.h"

namespace {

const QByteArray oldHistory = "[keyword]\n001=000old\n";
const QByteArray newHistory = "[keyword]\n001=000alpha\n002=110beta\n";
const QByteArray newerHistory = "[keyword]\n001=001gamma\n002=000alpha\n003=110beta\n";

// Rewrites the history file from another process: in place (truncated and
// written) or by writing a file beside it and renaming it over the old one.
void writeFromAnotherProcess(const QString &path, const QByteArray &bytes, bool byRename, int times = 1)
{
    const QString write = byRename ? "printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\""
                                   : "printf '%s' \"$1\" > \"$2\"";
    const QString script = QString("for i in $(seq %1); do %2; done").arg(times).arg(write);
    QCOMPARE(QProcess::execute("sh", {"-c", script, "sh", QString::fromUtf8(bytes), path}), 0);
}

QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList completionsOf(const QComboBox *combo)
{
    QStringList texts;
    const QAbstractItemModel *model = combo->completer()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        texts << model->index(i, 0).data().toString();
    return texts;
}

WindowMessage message(quint32 id, quint64 wParam, qint64 lParam)
{
    WindowMessage msg{};
    msg.message = id;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return msg;
}

} // namespace

class tst_Broadcast : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filterRules_data();
    void filterRules();
    void broadcastReloadsKeyword1();
    void rewriteReloadsKeyword1_data();
    void rewriteReloadsKeyword1();
    void burstGivesOneReload();
    void ownSaveGivesNoReload();

private:
    void makeWindow();
    QString historyPath() const { return appDir->path() + "/keywordhistory.ini"; }

    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<MainWindow> window;
    QComboBox *keyword1 = nullptr;
    BroadcastLink *link = nullptr;
};

void tst_Broadcast::init()
{
    appDir.reset(new QTemporaryDir);
    QVERIFY(appDir->isValid());
    setAppFolder(appDir->path());
}

void tst_Broadcast::cleanup()
{
    window.reset();
    appDir.reset();
}

// The window with the old history, the user typing "typ" into keyword 1.
void tst_Broadcast::makeWindow()
{
    window.reset(new MainWindow({}, {}, {}));
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    keyword1 = window->findChild<QComboBox *>("le_keyword1");
    link = window->findChild<BroadcastLink *>();
    QVERIFY(keyword1 && link);
    QCOMPARE(link->watchedFile(), historyPath());
    keyword1->lineEdit()->setFocus();
    QTest::keyClicks(keyword1->lineEdit(), "typ");
}

void tst_Broadcast::filterRules_data()
{
    const quint32 id = registerWindowMessage("moredit broadcast message");
    const quint64 own = quint32(currentThreadId());
    const quint64 other = own + 1;
    QTest::addColumn<QByteArray>("eventType");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<quint64>("wParam");
    QTest::addColumn<qint64>("lParam");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("signal");

    QTest::newRow("another tool's broadcast") << QByteArray("windows_generic_MSG") << id << other << qint64(7)
                                              << true << QString("%1 7").arg(other);
    QTest::newRow("own broadcast")
        << QByteArray("windows_generic_MSG") << id << own << qint64(7) << false << QString();
    QTest::newRow("own id in the low half only, compared on 64 bits")
        << QByteArray("windows_generic_MSG") << id << ((quint64(1) << 32) | own) << qint64(-1) << true
        << QString("%1 4294967295").arg(own);
    QTest::newRow("another message")
        << QByteArray("windows_generic_MSG") << id + 1 << other << qint64(7) << false << QString();
    QTest::newRow("this platform's events")
        << QByteArray("xcb_generic_event_t") << id << other << qint64(7) << false << QString();
}

void tst_Broadcast::filterRules()
{
    QFETCH(QByteArray, eventType);
    QFETCH(quint32, id);
    QFETCH(quint64, wParam);
    QFETCH(qint64, lParam);
    QFETCH(bool, handled);
    QFETCH(QString, signal);

    NativeEventFilter filter;
    QSignalSpy spy(&filter, &NativeEventFilter::BoradCastMessage);
    WindowMessage msg = message(id, wParam, lParam);
    long result = 12345;
    QCOMPARE(filter.nativeEventFilter(eventType, &msg, &result), handled);
    QCOMPARE(result, 12345L);
    QStringList emitted;
    for (const QList<QVariant> &args : spy)
        emitted << QString("%1 %2").arg(args.at(0).toUInt()).arg(args.at(1).toUInt());
    QCOMPARE(emitted, signal.isEmpty() ? QStringList() : QStringList{signal});
}

// The window's filter reaches the same reload as the file watch, here with
// the watch silenced so that only the message can have done it.
void tst_Broadcast::broadcastReloadsKeyword1()
{
    QFile::remove(historyPath());
    {
        QFile file(historyPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(oldHistory);
    }
    makeWindow();
    link->blockSignals(true);
    writeFromAnotherProcess(historyPath(), newHistory, false);

    auto *filter = window->findChild<NativeEventFilter *>();
    QVERIFY(filter);
    WindowMessage msg = message(registerWindowMessage("moredit broadcast message"), 77, 5);
    QTest::ignoreMessage(QtDebugMsg, "BoradCastMessage 77 5");
    QVERIFY(filter->nativeEventFilter("windows_generic_MSG", &msg, nullptr));
    QCOMPARE(itemsOf(keyword1), QStringList({"alpha", "beta"}));
    QCOMPARE(completionsOf(keyword1), QStringList({"alpha", "beta"}));
    QCOMPARE(keyword1->currentText(), QString("typ"));
}

void tst_Broadcast::rewriteReloadsKeyword1_data()
{
    QTest::addColumn<bool>("fileAtStart");
    QTest::addColumn<bool>("byRename");
    QTest::addColumn<bool>("thenByRename");
    QTest::newRow("in place twice") << true << false << false;
    QTest::newRow("by rename twice") << true << true << true;
    QTest::newRow("by rename, then in place") << true << true << false;
    QTest::newRow("no file at start, by rename, then in place") << false << true << false;
    QTest::newRow("no file at start, in place twice") << false << false << false;
}

// Another process rewrites the history twice while the window runs: each
// time keyword 1's list and completions follow within a second, and what
// the user is typing stays.
void tst_Broadcast::rewriteReloadsKeyword1()
{
    QFETCH(bool, fileAtStart);
    QFETCH(bool, byRename);
    QFETCH(bool, thenByRename);
    if (fileAtStart) {
        QFile file(historyPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(oldHistory);
    }
    makeWindow();
    QCOMPARE(itemsOf(keyword1), fileAtStart ? QStringList{"old"} : QStringList());
    QSignalSpy reloads(link, &BroadcastLink::BoradCastMessage);

    writeFromAnotherProcess(historyPath(), newHistory, byRename);
    QTRY_COMPARE_WITH_TIMEOUT(itemsOf(keyword1), QStringList({"alpha", "beta"}), 1000);
    QCOMPARE(completionsOf(keyword1), QStringList({"alpha", "beta"}));
    QCOMPARE(keyword1->currentText(), QString("typ"));
    QCOMPARE(ConfigStore::instance().keywordHistory->entries.value(1).ignoreCase, true);

    // The watch follows the file that took the old one's place.
    writeFromAnotherProcess(historyPath(), newerHistory, thenByRename);
    QTRY_COMPARE_WITH_TIMEOUT(itemsOf(keyword1), QStringList({"gamma", "alpha", "beta"}), 1000);
    QCOMPARE(keyword1->currentText(), QString("typ"));
    QCOMPARE(reloads.count(), 2);
}

// Five rewrites in a row, in place and by rename, give one reload.
void tst_Broadcast::burstGivesOneReload()
{
    makeWindow();
    QSignalSpy reloads(link, &BroadcastLink::BoradCastMessage);
    writeFromAnotherProcess(historyPath(), newHistory, false, 3);
    writeFromAnotherProcess(historyPath(), newerHistory, true, 2);
    QTRY_COMPARE_WITH_TIMEOUT(itemsOf(keyword1), QStringList({"gamma", "alpha", "beta"}), 1000);
    QTest::qWait(500);
    QCOMPARE(reloads.count(), 1);
}

// The window's own settings write rewrites the history file and the folder;
// that is no news from another tool. A rewrite from another process after
// it is still seen.
void tst_Broadcast::ownSaveGivesNoReload()
{
    {
        QFile file(historyPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(oldHistory);
    }
    makeWindow();
    QSignalSpy reloads(link, &BroadcastLink::BoradCastMessage);
    ConfigStore &store = ConfigStore::instance();
    store.keywordHistory->add("mine", false, false, false);
    store.writeSettings(appFolder());
    QFile file(historyPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("000mine"));
    QTest::qWait(1000);
    QCOMPARE(reloads.count(), 0);
    QCOMPARE(keyword1->currentText(), QString("typ"));

    writeFromAnotherProcess(historyPath(), newHistory, true);
    QTRY_COMPARE_WITH_TIMEOUT(itemsOf(keyword1), QStringList({"alpha", "beta"}), 1000);
    QCOMPARE(reloads.count(), 1);
}

QTEST_MAIN(tst_Broadcast)
#include "tst_broadcast.moc"
