#include "scalebench.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <cstdio>
#include <memory>

#include "benchsupport.h"
#include "engine/searchlog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/resultappender.h"
#include "mainwindow/viewsettingsfromstore.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"

using namespace BenchSupport;

namespace ScaleBench {

namespace {

void fill(GrepEditor &view, const QVector<QString> &lines)
{
    for (int i = 0; i < lines.size(); i += 10000)
        ResultAppender::append(&view, lines, i, qMin(i + 10000, lines.size()));
}

} // namespace

void widthChange(int hits)
{
    const QVector<QString> lines = resultLines(hits);
    GrepEditor view(true, viewSettingsFromStore(ConfigStore::instance(), appFolder()));
    view.resize(1000, 600);
    view.show();
    fill(view, lines);
    // Somewhere in the middle, as a user reading the result would be.
    view.verticalScrollBar()->setValue(lines.size() / 2);
    QTextCursor cursor(view.document()->findBlockByNumber(lines.size() / 2 + 5));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 7);
    view.setTextCursor(cursor);
    measureStallFor([]() {}, 200);
    const int top = view.cursorForPosition(QPoint(1, 1)).blockNumber();
    const int at = view.textCursor().position();
    for (const int width : {1300, 700, 1000}) {
        const Stall s = measureStallFor([&]() { view.resize(width, 600); }, 200);
        const bool kept
            = view.cursorForPosition(QPoint(1, 1)).blockNumber() == top && view.textCursor().position() == at;
        std::printf("width change of a result view of %d lines to %d px: longest stall %lld ms, top line "
                    "and cursor %s\n",
                    lines.size(), width, static_cast<long long>(s.maxGap), kept ? "kept" : "MOVED");
    }
}

void startUpLog(const QString &folder, int hits)
{
    {
        SearchLog log;
        log.version = QStringLiteral("bench");
        log.keyword1 = QStringLiteral("foo");
        log.pathList = SearchLog::pathListValue({folder});
        log.mask = QStringLiteral("*.cpp");
        log.body = resultLines(hits).toList().join(QLatin1Char('\n'));
        SearchLog::writeLog(appFolder() + "morfind.log", log.toBytes());
    }
    const qint64 logBytes = QFileInfo(appFolder() + "morfind.log").size();
    const qint64 before = residentKiB();
    std::unique_ptr<MainWindow> window;
    const Stall s = measureStall(
        [&]() {
            window.reset(new MainWindow({}, {}, {}));
            window->show();
        },
        [&]() { return !window->isHandlingLogs(); });
    std::printf("start-up with a log of %d hits (%.1f MiB): shown in %lld ms, longest stall %lld ms, "
                "%d lines shown, memory %.1f MiB\n",
                hits, logBytes / 1048576.0, static_cast<long long>(s.total), static_cast<long long>(s.maxGap),
                window->results()->blockCount(), (residentKiB() - before) / 1024.0);
}

void workerDocument(int hits)
{
    const QString text = resultLines(hits).toList().join(QLatin1Char('\n'));
    GrepEditor view(true, viewSettingsFromStore(ConfigStore::instance(), appFolder()));
    view.resize(1000, 600);
    view.show();
    measureStallFor([]() {}, 100);
    const QFont font = view.font();
    QThread *mainThread = QThread::currentThread();
    QTextDocument *document = nullptr;
    qint64 filled = 0;
    QElapsedTimer clock;
    clock.start();
    // Plain text only: no layout and no font metrics on the worker.
    std::unique_ptr<QThread> worker(QThread::create([&]() {
        QElapsedTimer own;
        own.start();
        document = new QTextDocument;
        document->setUndoRedoEnabled(false);
        document->setDefaultFont(font);
        QTextCursor(document).insertText(text);
        document->moveToThread(mainThread);
        filled = own.elapsed();
    }));
    worker->start();
    while (!worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker->wait();
    const qint64 handed = clock.elapsed();
    const Stall install = measureStallFor(
        [&]() {
            document->setParent(&view);
            document->setDocumentLayout(new QPlainTextDocumentLayout(document));
            view.setDocument(document);
            view.repaint();
        },
        100);
    std::printf("trial, document filled on a worker thread with %d lines: filled in %lld ms, handed over "
                "after %lld ms, installed in the view with a stall of %lld ms, %d lines shown\n",
                document->blockCount(), static_cast<long long>(filled), static_cast<long long>(handed),
                static_cast<long long>(install.maxGap), view.blockCount());
}

} // namespace ScaleBench
