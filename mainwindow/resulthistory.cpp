#include "resulthistory.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QtDebug>
#include <algorithm>

#include "dialogs/filedialog.h"
#include "engine/searchlog.h"
#include "engine/searchlogreader.h"
#include "engine/searchtypes.h"
#include "mainwindow/previewcontroller.h"
#include "mainwindow/resultlogloader.h"
#include "mainwindow/searchcontroller.h"
#include "mainwindow/searchform.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewhost.h"
#include "mainwindow/windowchrome.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"
#include "views/highlighter.h"

namespace {

const int savedTimeout = 2000;
// Time the result text is taken for in one turn of the event loop.
const int captureSliceMs = 20;

// The blocks' text as the view's plain text: line separators and frame
// marks become line feeds, no-break spaces spaces. Runs on the writer thread.
void rawToPlain(QString *text)
{
    for (QChar &c : *text) {
        switch (c.unicode()) {
        case 0xfdd0: // beginning of a frame
        case 0xfdd1: // end of a frame
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = QLatin1Char('\n');
            break;
        case QChar::Nbsp:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
}

} // namespace

ResultHistory::ResultHistory(const Parts &parts)
    : parts(parts)
{
    captureTimer.setInterval(0);
    connect(&captureTimer, &QTimer::timeout, this, [this]() { captureSome(false); });
}

ResultHistory::~ResultHistory()
{
    if (writer) {
        writer->wait();
        delete writer;
    }
}

void ResultHistory::takeStartSnapshot()
{
    startPathText = parts.form->pathText();
    startMask = parts.form->mask();
    startKeyword1 = parts.form->keyword1();
    startFlags = parts.form->toggleFlags();
}

// ---------------------------------------------------------------- writing

void ResultHistory::saveSearchLogs()
{
    finishCapture();
    // The inputs of the search as it ran, whatever the form shows now.
    capture = parts.search->lastRun().header;
    capture.version = parts.version;
    capture.ext = SearchLog::maskSuffix(capture.mask);
    maskSuffix = capture.ext;
    captureFinished = parts.search->finishTime();
    statusAtSave = parts.window->statusBar()->currentMessage();

    QTextDocument *document = parts.views->results()->document();
    document->setModified(false);
    capture.body.reserve(document->characterCount());
    captureDocument = document;
    captureNext = 0;
    capturing = true;
    captureSome(false);
    if (capturing)
        captureTimer.start();
}

void ResultHistory::finishCapture()
{
    if (capturing)
        captureSome(true);
}

// Block by block, the result view's plain text: a million lines take longer
// than the window may stand still, so a turn of the event loop takes a slice.
void ResultHistory::captureSome(bool all)
{
    QElapsedTimer slice;
    slice.start();
    QString &text = capture.body;
    QTextBlock block;
    if (captureDocument)
        block = captureDocument->findBlockByNumber(captureNext);
    int taken = 0;
    while (block.isValid()) {
        text += block.text();
        block = block.next();
        if (block.isValid())
            text += QLatin1Char('\n');
        ++taken;
        if (!all && taken % 1000 == 0 && slice.elapsed() >= captureSliceMs) {
            captureNext += taken;
            return;
        }
    }
    captureTimer.stop();
    capturing = false;
    startWriter();
}

void ResultHistory::startWriter()
{
    // Logs of an earlier search still being written go first, so that the
    // history's names are read from the disk as they are.
    if (writer) {
        writer->wait();
        logsWritten();
    }
    standingPath = parts.dataDir + "morfind.log";
    historyPath = nextHistoryLogPath();
    const QString standing = standingPath;
    const QString named = historyPath;
    // Runs on the writer thread: the text is encoded once for both files.
    writer = QThread::create([this, log = std::move(capture), standing, named]() mutable {
        rawToPlain(&log.body);
        const QByteArray bytes = log.toBytes();
        standingWritten = SearchLog::writeLog(standing, bytes);
        historyWritten = SearchLog::writeLog(named, bytes);
    });
    capture = SearchLog();
    const int id = ++writes;
    connect(writer, &QThread::finished, this, [this, id]() {
        // The finish of a writer that startWriter already waited for may
        // arrive after the next one has started: it is not this one's.
        if (writer && id == writes)
            logsWritten();
    });
    writer->start();
}

void ResultHistory::logsWritten()
{
    writer->wait();
    delete writer;
    writer = nullptr;
    QStringList failed;
    if (!standingWritten)
        failed << standingPath;
    if (!historyWritten)
        failed << historyPath;
    // The files are written while the user goes on: a message shown since
    // (a preview step's, say) is not replaced by this one.
    if (failed.isEmpty()) {
        if (parts.window->statusBar()->currentMessage() == statusAtSave)
            parts.status->show(tr("セーブしました"), savedTimeout);
    } else
        parts.status->refuse(tr("検索ログを保存できませんでした: %1").arg(failed.join(", ")));
    makeBackMenu();
}

// The finish time names the log; a later search of the same second gets the
// next number, so that no log overwrites another.
QString ResultHistory::nextHistoryLogPath() const
{
    QString path;
    int n = 1;
    do
        path = parts.logDir + "/" + SearchLog::historyLogName(captureFinished, n++);
    while (QFileInfo::exists(path));
    return path;
}

// ---------------------------------------------------------------- history

void ResultHistory::makeBackMenu()
{
    history.clear();
    QMenu *menu = parts.chrome->backMenu();
    // The entries belong to the menu, so that clearing it deletes them.
    menu->clear();

    // Only files named as history logs are listed and pruned: anything else
    // the user keeps in the folder stays.
    QFileInfoList logs;
    for (const QFileInfo &file : QDir(parts.logDir).entryInfoList(QDir::Files, QDir::NoSort)) {
        if (SearchLog::isHistoryLogName(file.fileName()))
            logs << file;
    }
    std::sort(logs.begin(), logs.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        if (ta != tb)
            return ta > tb;
        return SearchLog::newerName(a.fileName(), b.fileName());
    });
    const int logmax = ConfigStore::instance().logmax;
    for (int i = 0; i < logs.size(); ++i) {
        const QString path = logs.at(i).absoluteFilePath();
        if (i >= logmax) {
            QFile::remove(path);
            continue;
        }
        history << logs.at(i).fileName();
        menu->addAction(logMenuText(path))->setData(i);
    }
    position = 0;
    updateButtons();
}

QString ResultHistory::logMenuText(const QString &path) const
{
    SearchLogReader header(ConfigStore::instance().newfile_detectsize);
    if (!header.open(path))
        return QString();
    return header.header().menuText();
}

void ResultHistory::updateButtons()
{
    parts.chrome->setHistoryButtons(position < history.size() - 1, position >= 1);
}

void ResultHistory::searchStarted()
{
    position = 0;
    stopLoading();
}

// A log shown while a search writes its results would mix the two.
bool ResultHistory::refuseWhileSearching()
{
    if (!parts.search->isBusy())
        return false;
    parts.status->refuse(tr("検索中は検索ログを読み込めません"));
    return true;
}

void ResultHistory::loadAt(int index)
{
    if (loadLog(parts.logDir + "/" + history.at(index), false))
        emit loaded();
}

void ResultHistory::arrowBack()
{
    if (!refuseWhileSearching() && position < history.size() - 1)
        loadAt(++position);
    updateButtons();
}

void ResultHistory::arrowForward()
{
    if (!refuseWhileSearching()) {
        if (position >= 1)
            loadAt(--position);
        else
            forwardReset();
    }
    updateButtons();
}

// Past the newest log: the inputs the window was built with and no results.
void ResultHistory::forwardReset()
{
    parts.form->setPathText(startPathText);
    parts.form->setMask(startMask);
    parts.form->setKeyword1(startKeyword1);
    stopLoading();
    finishCapture();
    parts.views->results()->clear();
    parts.form->setToggleFlags(startFlags);
    parts.window->setWindowTitle(tr("morfind64"));
    position = -1;
}

void ResultHistory::openLogfile(QAction *action)
{
    const int i = action->data().toInt();
    qDebug() << "openLogfile" << i << action->text();
    if (refuseWhileSearching())
        return;
    if (i >= 0 && i < history.size())
        loadAt(i);
}

void ResultHistory::openFile()
{
    if (refuseWhileSearching())
        return;
    QString path;
    if (!fileDialog::chooseFile(parts.logDir, &path, parts.window))
        return;
    if (!path.isEmpty())
        loadLog(path, false);
    emit loaded();
}

void ResultHistory::historyBackMenuPopup()
{
    makeBackMenu();
    QMenu *menu = parts.chrome->backMenu();
    const QSize hint = menu->sizeHint();
    QMainWindow *window = parts.window;
    menu->exec(window->mapToGlobal(
        QPoint((window->width() - hint.width()) / 2, (window->height() - hint.height()) / 2)));
}

// ---------------------------------------------------------------- loading

bool ResultHistory::loadLog(const QString &path, bool keyword1Only)
{
    if (path.isEmpty())
        return false;
    parts.form->clearKeyword2Button();
    parts.preview->forgetPath();
    auto opened = std::make_unique<SearchLogReader>(ConfigStore::instance().newfile_detectsize);
    if (!opened->open(path))
        return false;
    stopLoading();
    finishCapture();

    const SearchLog &log = opened->header();
    // The standing log is reloaded after the views were rebuilt: the paths
    // being edited stay.
    parts.form->show(log, keyword1Only, path.contains("morfind.log"));
    if (!keyword1Only)
        maskSuffix = log.ext.isEmpty() ? SearchLog::maskSuffix(log.mask) : log.ext;
    parts.window->setWindowTitle(SearchController::titleFor(log.keyword1));

    GrepEditor *results = parts.views->results();
    results->clear();
    results->syntaxHighlighter()->setLanguage(maskSuffix, QString());
    loader = std::make_unique<ResultLogLoader>(std::move(opened), results);
    connect(loader.get(), &ResultLogLoader::paused, this, &ResultHistory::logPaused);
    connect(results, &GrepEditor::contextMenuAboutToShow, this, &ResultHistory::addContinueEntry,
            Qt::UniqueConnection);
    loader->start();
    parts.preview->restart();
    return true;
}

void ResultHistory::reloadStandingLog()
{
    // The standing log of the search that just ended may still be on its
    // way to the disk: the reload shows that one, not the one before it.
    if (writer)
        logsWritten();
    if (loadLog(parts.dataDir + "morfind.log", false))
        emit loaded();
}

void ResultHistory::logPaused()
{
    parts.status->show(tr("長いログのため先頭から %L1 行を表示しています。続きは結果の右クリックメニュー"
                          "「ログの続きを表示」で表示します")
                           .arg(loader->linesShown()));
}

// Main thread, while the result view's context menu is being built.
void ResultHistory::addContinueEntry(QMenu *menu)
{
    if (!loader || !loader->isPaused())
        return;
    menu->addSeparator();
    menu->addAction(tr("(&L)ログの続きを表示"), this, [this]() {
        if (loader && loader->isPaused()) {
            parts.status->show(QString());
            loader->start();
        }
    });
}

bool ResultHistory::isLoading() const
{
    return loader && loader->isLoading();
}

void ResultHistory::stopLoading()
{
    loader.reset();
}
