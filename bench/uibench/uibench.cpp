// Measures how the main window copes with large results:
//   1. appending 200,000 result lines to a result view, line by line as
//      appendPlainText does and in 800-line insertions as the window does;
//   2. a real search in the window that ends with 200,000 hit lines: the
//      length of the end-of-search pass;
//   3. a real search producing 1,000,000 hit lines: the longest time the
//      event loop was blocked, measured with a 1 ms timer, and the memory
//      the window took for it against the size of the result text;
//   4. after the searches of steps 2 and 3: writing their two logs, loading
//      the log back with the back button and loading it at the start of a
//      new window, each with the longest stall of the event loop.
//   5. find in a result view of 1,000,000 hit lines: from the first line to
//      the only match on the last line, and backwards from the end to the
//      only match on the first line, as plain text and as an expression;
//      the time to the selected match and the longest stall meanwhile, for
//      the first find in the view (which copies its text) and a later one.
//   6. preview steps: to another hit in the file shown, and to a hit in
//      another 1 MB source file (until it is shown highlighted at the hit);
//   7. start-up: a new process running main()'s steps, from its start to
//      the window's first paint (median of 5, empty log), and a new window
//      loading a standing log of 3,000,000 hit lines;
//   8. stopping the search of step 3 after 1 s, once with the stop button
//      and once with Escape: the time from the stop to the idle window and
//      to both logs written, the lines shown, the standing log's size, the
//      memory gained and the summary's count line;
//   9. the width of a result view of 1,000,000 hit lines changed: the
//      longest stall, and whether its top line and cursor stayed;
//  10. the window's memory for the search of step 3 in a process of its
//      own: the peak resident memory minus that of the empty window, over
//      the result text's size in UTF-8;
//  11. a result document of 1,000,000 lines filled on a worker thread and
//      installed in a result view;
//  12. find steps in a result of three 1 MB lines with 25,000 hits each:
//      20 steps forwards from the start and 20 backwards from the end, as
//      plain text, as an expression and through the kana fold.
// Usage: morfind_uibench [--quick] [--find] [--findlong] [--search] [--stop] [--width] [--memory] [--log]
//                        [--trial] [--preview] [--screenshot file.png [--size WxH]]
// --find runs step 5 only, --findlong step 12 only, --search steps 2 and 3 without the logs, --stop
// step 8 only, --width step 9, --memory step 10, --log the 3,000,000-line
// log of step 7, --trial step 11, --preview step 6.
// --quick divides the sizes by ten; --screenshot saves the window after the
// search of step 2 instead of running the benchmark, at the size --size gives.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/appstartup.h"
#include "benchsupport.h"
#include "findbench.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/resultappender.h"
#include "mainwindow/resultfinder.h"
#include "mainwindow/startupsteps.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewsettingsfromstore.h"
#include "scalebench.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"
#include "views/highlighter.h"

using namespace BenchSupport;

namespace {

// The append loop of the end of a search, as the per-line form runs it.
qint64 appendPerLine(const QVector<QString> &lines)
{
    GrepEditor view(true, viewSettingsFromStore(ConfigStore::instance(), appFolder()));
    QProgressBar bar;
    view.show();
    bar.show();
    bar.setRange(0, lines.size());
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < lines.size(); ++i) {
        if (i % 800 == 0)
            QCoreApplication::processEvents();
        view.appendPlainText(lines.at(i));
        bar.setValue(i + 1);
        bar.setFormat(QString("spool %1 ").arg(i + 1));
    }
    return clock.elapsed();
}

qint64 appendInChunks(const QVector<QString> &lines)
{
    GrepEditor view(true, viewSettingsFromStore(ConfigStore::instance(), appFolder()));
    QProgressBar bar;
    view.show();
    bar.show();
    bar.setRange(0, lines.size());
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < lines.size(); i += 800) {
        QCoreApplication::processEvents();
        const int end = qMin(i + 800, lines.size());
        ResultAppender::append(&view, lines, i, end);
        bar.setValue(end);
        bar.setFormat(QString("spool %1 ").arg(end));
    }
    return clock.elapsed();
}

struct SearchFigures
{
    qint64 total = 0;     // button pressed to idle again
    qint64 endPass = 0;   // first sight of "表示中..." to idle again
    qint64 maxGap = 0;    // longest interval between two 1 ms timer calls
    qint64 maxGapEnd = 0; // the same, counted during the end pass only
    int blocks = 0;
    qint64 memoryKiB = 0; // resident memory gained by the search
    qint64 textBytes = 0; // the result text in UTF-8
};

SearchFigures runSearch(MainWindow &w, const QString &root)
{
    w.findChild<QComboBox *>("le_keyword1")->setEditText("foo");
    w.findChild<QPlainTextEdit *>("pltePath")->setPlainText(root);
    w.findChild<QComboBox *>("le_mask")->setEditText("*.cpp");
    QPushButton *button = w.findChild<QPushButton *>("pushButton");

    SearchFigures fig;
    const qint64 rssBefore = residentKiB();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 endStart = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - last;
        last = now;
        fig.maxGap = qMax(fig.maxGap, gap);
        if (endStart >= 0)
            fig.maxGapEnd = qMax(fig.maxGapEnd, gap);
        else if (button->text() == QString::fromUtf8("表示中..."))
            endStart = now;
    });
    clock.start();
    ticker.start();
    button->click();
    while (w.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    fig.total = clock.elapsed();
    ticker.stop();
    fig.endPass = endStart >= 0 ? fig.total - endStart : -1;
    fig.blocks = w.results()->blockCount();
    fig.memoryKiB = residentKiB() - rssBefore;
    fig.textBytes = w.results()->toPlainText().toUtf8().size();
    return fig;
}

struct StopFigures
{
    qint64 toIdle = 0;    // stop to the window idle again
    qint64 toLogs = 0;    // stop to both logs written
    int blocks = 0;       // lines in the view
    qint64 logBytes = 0;  // the standing log
    qint64 memoryKiB = 0; // resident memory gained since the search started
    QString counts;       // the summary's line count
};

// Starts the search of root, stops it after afterMs with the stop button or
// Escape in the result view, as the user would, and waits for the logs.
StopFigures stopSearch(MainWindow &w, const QString &root, bool escape, int afterMs)
{
    w.findChild<QComboBox *>("le_keyword1")->setEditText("foo");
    w.findChild<QPlainTextEdit *>("pltePath")->setPlainText(root);
    w.findChild<QComboBox *>("le_mask")->setEditText("*.cpp");
    QPushButton *button = w.findChild<QPushButton *>("pushButton");
    StopFigures fig;
    const qint64 rssBefore = residentKiB();
    // The stop comes from the event loop, as the user's does: also inside
    // the end-of-search pass, which runs the loop between its portions.
    QElapsedTimer clock;
    bool stopped = false;
    QTimer stopTimer;
    stopTimer.setSingleShot(true);
    QObject::connect(&stopTimer, &QTimer::timeout, [&]() {
        if (!w.isBusy())
            return;
        stopped = true;
        clock.start();
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(w.results(), &press);
            QCoreApplication::sendEvent(w.results(), &release);
        } else {
            button->click();
        }
    });
    stopTimer.start(afterMs);
    button->click();
    while (w.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (!stopped) {
        std::printf("the search ended before the stop\n");
        clock.start();
    }
    fig.toIdle = clock.elapsed();
    while (w.isHandlingLogs())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    fig.toLogs = clock.elapsed();
    fig.blocks = w.results()->blockCount();
    fig.memoryKiB = residentKiB() - rssBefore;
    fig.logBytes = QFileInfo(appFolder() + "morfind.log").size();
    for (QTextBlock b = w.results()->document()->lastBlock(); b.isValid(); b = b.previous()) {
        if (b.text().startsWith(QString::fromUtf8("該当行数"))) {
            fig.counts = b.text();
            break;
        }
    }
    return fig;
}

void stopAndEscape(const QString &root, int hits)
{
    for (const bool escape : {false, true}) {
        MainWindow w({}, {}, {});
        w.show();
        const StopFigures f = stopSearch(w, root, escape, 1000);
        std::printf("%s after 1 s of a search for %d hits: idle %lld ms after the stop, logs written "
                    "after %lld ms, %d lines shown, standing log %.1f MiB, memory %.1f MiB; \"%s\"\n",
                    escape ? "Escape     " : "stop button", hits, static_cast<long long>(f.toIdle),
                    static_cast<long long>(f.toLogs), f.blocks, f.logBytes / 1048576.0, f.memoryKiB / 1024.0,
                    f.counts.toUtf8().constData());
    }
}

// The logs of the search that has just ended in w: their writing, a load
// through the history and the load at the start of a new window.
void measureLogs(MainWindow &w, int hits)
{
    // The logs' text is being taken since the search ended (the end's own
    // stall is in the search's figures), then written on a thread.
    const int size = w.results()->document()->characterCount();
    const Stall write = measureStall([]() {}, [&]() { return !w.isHandlingLogs(); });
    std::printf("logs of %d hits (%d characters): both files written %lld ms after the search, "
                "longest stall meanwhile %lld ms\n",
                hits, size, static_cast<long long>(write.total), static_cast<long long>(write.maxGap));

    // Forward past the newest log empties the view; back loads the log.
    QMetaObject::invokeMethod(&w, "arrowForward");
    const Stall back = measureStall([&]() { QMetaObject::invokeMethod(&w, "arrowBack"); },
                                    [&]() { return !w.isHandlingLogs(); });
    std::printf("load of that log (back button): %lld ms, longest stall %lld ms, %d lines shown\n",
                static_cast<long long>(back.total), static_cast<long long>(back.maxGap),
                w.results()->blockCount());

    std::unique_ptr<MainWindow> fresh;
    const Stall start = measureStall(
        [&]() {
            fresh.reset(new MainWindow({}, {}, {}));
            fresh->show();
        },
        [&]() { return !fresh->isHandlingLogs(); });
    std::printf("load at start-up (window built and shown, log complete): %lld ms, longest "
                "stall %lld ms, %d lines shown\n",
                static_cast<long long>(start.total), static_cast<long long>(start.maxGap),
                fresh->results()->blockCount());
}

// Time of one step of the result view's cursor, until the event loop is idle
// again (the preview shown and painted at the hit).
qint64 stepTo(MainWindow &w, int block)
{
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(w.results()->document()->findBlockByNumber(block));
    w.results()->setTextCursor(cursor);
    w.preview()->repaint();
    return clock.nsecsElapsed() / 1000;
}

void previewSteps(const QString &root)
{
    QDir().mkpath(root);
    makeSourceFile(root + "/one.cpp");
    makeSourceFile(root + "/two.cpp");
    MainWindow w({}, {}, {});
    w.resize(1180, 760);
    w.show();
    runSearch(w, root);
    w.results()->setFocus();
    QCoreApplication::processEvents();
    // The result text: "::one", its hits, "::two", its hits.
    QTextDocument *doc = w.results()->document();
    int second = -1;
    for (QTextBlock b = doc->begin().next(); b.isValid(); b = b.next()) {
        if (b.text().startsWith("::")) {
            second = b.blockNumber();
            break;
        }
    }
    if (second < 0) {
        std::printf("preview steps: no second file in the result\n");
        return;
    }
    // Into the first file deep down, then steps inside it, then the other
    // file, each at a hit two thirds down its file.
    const int hitsPerFile = second - 1;
    const qint64 load1 = stepTo(w, 1 + hitsPerFile * 2 / 3);
    qint64 same = 0;
    const int sameSteps = 20;
    for (int i = 1; i <= sameSteps; ++i)
        same = std::max(same, stepTo(w, 1 + hitsPerFile * 2 / 3 + i));
    const qint64 load2 = stepTo(w, second + 1 + hitsPerFile * 2 / 3);
    // How long the rest of the other file takes in the background.
    QElapsedTimer rest;
    rest.start();
    qint64 longestTurn = 0;
    QElapsedTimer turn;
    while (rest.elapsed() < 3000) {
        turn.start();
        QCoreApplication::processEvents();
        longestTurn = std::max(longestTurn, turn.elapsed());
        if (!w.preview()->syntaxHighlighter()->hasPending())
            break;
    }
    std::printf("preview, %d lines of %lld KB: step within the file shown %.1f ms (longest of %d), "
                "another file shown highlighted at its hit %.1f ms (the first %.1f ms); "
                "the rest highlighted in the background in %lld ms, longest turn of the event "
                "loop %lld ms\n",
                w.preview()->blockCount(), static_cast<long long>(QFileInfo(root + "/two.cpp").size() / 1024),
                same / 1000.0, sameSteps, load2 / 1000.0, load1 / 1000.0,
                static_cast<long long>(rest.elapsed()), static_cast<long long>(longestTurn));
}

// The child of the start-up measurement: main()'s steps, then the time of
// the window's first paint on the monotonic clock, printed.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            QTimer::singleShot(0, []() {
                QElapsedTimer now;
                now.start();
                std::printf("%lld\n", static_cast<long long>(now.msecsSinceReference()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }
    bool done = false;
};

int startupChild(QApplication &app, const QString &folder)
{
    AppStartup::prepare(app);
    setAppFolder(folder);
    ConfigStore &store = ConfigStore::instance();
    store.readSettings(appFolder());
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(StartupSteps::buildPalette(store));
    StartupSteps::installStyleSheet(appFolder());
    const HandOff start = StartupSteps::readHandOff(appFolder());
    auto *window = new MainWindow(start.pathlist, start.mask, start.findword);
    FirstPaint probe;
    window->installEventFilter(&probe);
    window->show();
    const int code = app.exec();
    delete window;
    return code;
}

void startup(const QString &folder)
{
    QVector<qint64> times;
    for (int i = 0; i < 5; ++i) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        const qint64 begin = clock.msecsSinceReference();
        child.start(QCoreApplication::applicationFilePath(), {"--startup-child", folder});
        if (!child.waitForFinished(10000))
            continue;
        const qint64 painted = child.readAllStandardOutput().trimmed().toLongLong();
        if (painted > 0)
            times << painted - begin;
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up to the first painted window (empty log, median of %d): %lld ms\n", times.size(),
                static_cast<long long>(times.value(times.size() / 2, -1)));
}

// The window's memory for a search of hits lines, in this process of its
// own: the peak while it runs and shows them against the empty window.
void windowMemory(const QString &root, int hits)
{
    makeTree(root, hits / 1000, 1000);
    MainWindow w({}, {}, {});
    w.show();
    measureStallFor([]() {}, 300);
    const qint64 empty = residentKiB();
    resetPeak();
    const SearchFigures f = runSearch(w, root);
    const qint64 peak = peakResidentKiB() - empty;
    std::printf("window memory for %d hits (own process): peak %.1f MiB over the empty window for %.1f MiB "
                "of result text (UTF-8), ratio %.2f\n",
                hits, peak / 1024.0, f.textBytes / 1048576.0, peak * 1024.0 / qMax<qint64>(1, f.textBytes));
}

// Runs this benchmark again with one option, in a process of its own.
void runChild(const QString &option, bool quick)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.start(QCoreApplication::applicationFilePath(),
                quick ? QStringList{option, "--quick"} : QStringList{option});
    child.waitForFinished(-1);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == "--startup-child")
        return startupChild(app, args.at(2));
    const bool quick = args.contains("--quick");
    const int screenshotAt = args.indexOf("--screenshot");
    const int scale = quick ? 10 : 1;

    QTemporaryDir dir;
    // The shipped settings and language definitions, so that the preview is
    // coloured as after an installation.
    QFile::copy(QStringLiteral(MORFIND_SOURCE_DIR "/data/morfind.ini"), dir.path() + "/morfind.ini");
    QDir().mkpath(dir.path() + "/list");
    const QDir shipped(QStringLiteral(MORFIND_SOURCE_DIR "/data/list"));
    for (const QString &name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), dir.path() + "/list/" + name);
    setAppFolder(dir.path());
    ConfigStore::instance().readSettings(appFolder());

    if (screenshotAt > 0 && screenshotAt + 1 < args.size()) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(StartupSteps::buildPalette(ConfigStore::instance()));
        const QString root = dir.path() + "/src";
        makeTree(root, 12, 9);
        MainWindow w({}, {}, {});
        // --size WxH: the window's size, as on a screen of that size.
        QSize size(1180, 760);
        const int sizeAt = args.indexOf("--size");
        if (sizeAt > 0 && sizeAt + 1 < args.size()) {
            const QStringList wh = args.at(sizeAt + 1).split(QLatin1Char('x'));
            if (wh.size() == 2 && wh.at(0).toInt() > 0 && wh.at(1).toInt() > 0)
                size = QSize(wh.at(0).toInt(), wh.at(1).toInt());
        }
        w.resize(size);
        w.show();
        runSearch(w, root);
        w.results()->moveCursor(QTextCursor::Start);
        w.results()->moveCursor(QTextCursor::Down);
        w.results()->setFocus();
        QTextCursor c = w.results()->textCursor();
        w.results()->setTextCursor(c);
        QCoreApplication::processEvents();
        w.grab().save(args.at(screenshotAt + 1));
        std::printf("saved %s\n", qPrintable(args.at(screenshotAt + 1)));
        return 0;
    }

    if (args.contains("--preview")) {
        previewSteps(dir.path() + "/preview");
        return 0;
    }
    if (args.contains("--find")) {
        FindBench::firstFind(1000000 / scale);
        return 0;
    }
    if (args.contains("--findlong")) {
        FindBench::longLines(25000 / scale);
        return 0;
    }

    if (args.contains("--width")) {
        ScaleBench::widthChange(1000000 / scale);
        return 0;
    }
    if (args.contains("--memory")) {
        windowMemory(dir.path() + "/million", 1000000 / scale);
        return 0;
    }
    if (args.contains("--log")) {
        ScaleBench::startUpLog(dir.path(), 3000000 / scale);
        return 0;
    }
    if (args.contains("--trial")) {
        ScaleBench::workerDocument(1000000 / scale);
        return 0;
    }

    if (args.contains("--stop")) {
        const QString root = dir.path() + "/million";
        makeTree(root, 1000 / scale, 1000);
        stopAndEscape(root, 1000000 / scale);
        return 0;
    }

    const bool searchOnly = args.contains("--search");
    const QVector<QString> lines = searchOnly ? QVector<QString>() : resultLines(200000 / scale);
    if (!searchOnly) {
        std::printf("append %d result lines (%d hits), per line:   %lld ms\n", lines.size(), 200000 / scale,
                    static_cast<long long>(appendPerLine(lines)));
        std::printf("append %d result lines (%d hits), 800 a time: %lld ms\n", lines.size(), 200000 / scale,
                    static_cast<long long>(appendInChunks(lines)));
    }

    {
        const QString root = dir.path() + "/two";
        makeTree(root, 200 / scale, 1000);
        MainWindow w({}, {}, {});
        w.show();
        const SearchFigures f = runSearch(w, root);
        std::printf("window search, %d hits: total %lld ms, end-of-search pass %lld ms, "
                    "longest stall %lld ms (in the end pass %lld ms), %d lines shown\n",
                    200000 / scale, static_cast<long long>(f.total), static_cast<long long>(f.endPass),
                    static_cast<long long>(f.maxGap), static_cast<long long>(f.maxGapEnd), f.blocks);
        if (!searchOnly)
            measureLogs(w, 200000 / scale);
    }
    {
        const QString root = dir.path() + "/million";
        makeTree(root, 1000 / scale, 1000);
        MainWindow w({}, {}, {});
        w.show();
        const SearchFigures f = runSearch(w, root);
        std::printf("window search, %d hits: total %lld ms, end-of-search pass %lld ms, "
                    "longest stall %lld ms (in the end pass %lld ms), %d lines shown; "
                    "memory %.1f MiB for %.1f MiB of result text (UTF-8), ratio %.2f\n",
                    1000000 / scale, static_cast<long long>(f.total), static_cast<long long>(f.endPass),
                    static_cast<long long>(f.maxGap), static_cast<long long>(f.maxGapEnd), f.blocks,
                    f.memoryKiB / 1024.0, f.textBytes / 1048576.0,
                    f.memoryKiB * 1024.0 / qMax<qint64>(1, f.textBytes));
        if (searchOnly)
            return 0;
        measureLogs(w, 1000000 / scale);
    }
    stopAndEscape(dir.path() + "/million", 1000000 / scale);
    previewSteps(dir.path() + "/preview");
    {
        const QString folder = dir.path() + "/startup/";
        QDir().mkpath(folder);
        startup(folder);
    }
    FindBench::firstFind(1000000 / scale);
    FindBench::longLines(25000 / scale);
    ScaleBench::widthChange(1000000 / scale);
    std::fflush(stdout);
    runChild("--memory", quick);
    runChild("--log", quick);
    runChild("--trial", quick);
    return 0;
}
