#include "searchcontroller.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/linematcher.h"
#include "engine/romajiexpansion.h"
#include "engine/searchreport.h"
#include "engine/searchsession.h"
#include "mainwindow/inputhistories.h"
#include "mainwindow/previewcontroller.h"
#include "mainwindow/progressdisplay.h"
#include "mainwindow/prompter.h"
#include "mainwindow/resultappender.h"
#include "mainwindow/startupsteps.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewhost.h"
#include "platform/wholeword.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"

namespace {

const int progressInterval = 150;
const int portionLines = 100;
// At the end of a search the lines go in portions of a few ms each
// (ResultAppender::nextPortion), the event loop running between two, so
// Escape and the stop button are answered. The lines shown are laid out,
// coloured and painted a few times a second, not per portion
// (ResultAppender), so small portions cost little more than large ones.

// The hit lines were made on the engine's threads, in the allocator's heaps
// of those threads, which the view's document does not reuse as it grows:
// freed by the end-of-search pass, their pages would stay with the process
// (200 MiB after a million hit lines). Main thread, after the pass; some
// 20 ms for a million lines.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

SearchController::SearchController(const Parts &parts, const QStringList &startPaths,
                                   const QString &startMask)
    : parts(parts)
    , session(new SearchSession(this))
{
    ran.request.paths = startPaths;
    ran.request.mask = startMask;
    searchClock.start();
    progressTimer.setInterval(progressInterval);
    connect(&progressTimer, &QTimer::timeout, this, &SearchController::onTick);
    connect(session, &SearchSession::finished, this, &SearchController::onSearchFinished);
    connect(session, &SearchSession::lineCountFinished, this, &SearchController::onLineCountFinished);
    connect(session, &SearchSession::lineCountAt, this, &SearchController::onLineCountAt);
}

SearchController::~SearchController()
{
    shutdown();
}

QString SearchController::titleFor(const QString &keyword1)
{
    return keyword1 + " -- " + "morfind";
}

void SearchController::requestSearch()
{
    if (searching) {
        stop();
        return;
    }
    if (busy)
        return;
    const SearchForm::Reading reading = parts.form->read();
    const SearchRequest &request = reading.request;
    if (request.keyword1.isEmpty()) {
        parts.status->refuse(tr("キーワード１を指定してください"));
        return;
    }
    if (!checkPathAndMask(request))
        return;
    // Keywords 2 and 3 are empty while their conditions are off.
    const bool regexp = request.flags & SearchFlag::Regexp;
    // The pattern the engine runs: a whole word wraps keyword 1.
    const bool word = request.flags & SearchFlag::WholeWord;
    const bool romaji = request.flags & SearchFlag::Romaji;
    if (!checkRomaji(request)
        || (regexp && !romaji
            && !checkPattern(word ? WholeWord::wrap(request.keyword1) : request.keyword1, tr("キーワード１")))
        || !checkPattern(request.keyword2, tr("キーワード２"))
        || !checkPattern(request.keyword3, tr("キーワード３")))
        return;
    if (request.mask == "*.*"
        && parts.prompter->ask(QMessageBox::Question,
                               tr("マスクが(*.*)で指定されると、テキストファイル以外も対象になります。"
                                  "\nよろしいですか？。"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               != QMessageBox::Yes)
        return;
    parts.preview->clearForNewSearch();
    start(reading);
    parts.views->results()->setFocus();
}

void SearchController::requestLineCount()
{
    if (searching || busy)
        return;
    const SearchForm::Reading reading = parts.form->read();
    if (!checkPathAndMask(reading.request))
        return;
    parts.preview->clearForNewSearch();
    lineCountMode = true;
    lineCounts.clear();
    start(reading);
}

// Both requests need search paths that exist and a mask; anything else is
// refused before the search starts.
bool SearchController::checkPathAndMask(const SearchRequest &request)
{
    // Only empty lines count as no path at all.
    if (request.paths.isEmpty()) {
        parts.status->refuse(tr("検索パスを指定してください"));
        return false;
    }
    if (request.mask.isEmpty()) {
        parts.status->refuse(tr("マスクを指定してください"));
        return false;
    }
    return checkSearchPaths(request.paths);
}

bool SearchController::checkSearchPaths(const QStringList &list)
{
    for (const QString &path : list) {
        // "@" names a file list; the rest are folders or files, each with
        // the "/" the path list gave it.
        QString onDisk = path.startsWith('@') ? path.mid(1) : path;
        if (onDisk.size() > 1 && onDisk.endsWith('/'))
            onDisk.chop(1);
        if (!QFileInfo::exists(onDisk)) {
            parts.status->refuse(tr("検索パスが見つかりません: %1").arg(onDisk));
            return false;
        }
    }
    return true;
}

// The engine reads keyword 1 as a regular expression when the toggle says
// so, and keywords 2 and 3 always; one it cannot compile would find nothing.
bool SearchController::checkPattern(const QString &keyword, const QString &which)
{
    if (keyword.isEmpty())
        return true;
    const QRegularExpression pattern = LineMatcher::compile(keyword, Qt::CaseSensitive);
    if (pattern.isValid())
        return true;
    parts.status->refuse(tr("%1の正規表現が正しくありません: %2 (位置 %3)")
                             .arg(which, pattern.errorString())
                             .arg(pattern.patternErrorOffset()));
    return false;
}

// Keyword 1 typed as romaji is searched as the expression migemo makes of
// it; one that cannot be made or compiled would find nothing. What it is
// searched as is said at the end of the search.
bool SearchController::checkRomaji(const SearchRequest &request)
{
    romajiNote.clear();
    if (!(request.flags & SearchFlag::Romaji))
        return true;
    const RomajiExpansion romaji(request.keyword1);
    if (romaji.outcome() == RomajiExpansion::Failed) {
        parts.status->refuse(
            tr("ローマ字「%1」を変換できませんでした: migemo が辞書を読み込めません").arg(request.keyword1));
        return false;
    }
    const QString &rx = romaji.expression();
    if (!checkPattern((request.flags & SearchFlag::WholeWord) ? WholeWord::wrap(rx) : rx,
                      tr("キーワード１（ローマ字「%1」）").arg(request.keyword1)))
        return false;
    romajiNote
        = romaji.outcome() == RomajiExpansion::AsTyped
              ? tr("ローマ字「%1」: 辞書に読みがないため、入力のまま検索しました").arg(request.keyword1)
              : tr("ローマ字 %1 → %2").arg(request.keyword1, romaji.shortened(romajiShownLength));
    return true;
}

// The search runs what the form held at the request; it is kept as it ran
// for the summary and the log.
void SearchController::start(const SearchForm::Reading &reading)
{
    GrepEditor *results = parts.views->results();
    emit aboutToStart();
    drained.clear();
    searchClock.restart();
    ran = reading;
    SearchRequest &request = ran.request;
    request.lineCount = lineCountMode;
    request.settings = ConfigStore::instance().scanSettings();

    parts.window->setWindowTitle(titleFor(request.keyword1));
    results->clear();
    results->setFocus();

    parts.ui->pushButton->setText(tr("中止"));
    parts.preview->restart();
    searching = true;
    busy = true;
    displayStopped = false;
    shownHitLines = 0;
    shownFiles = 0;
    parts.progress->begin();

    StartupSteps::writeHandOff(parts.appDir, HandOff{request.paths, request.mask, request.keyword1});
    parts.histories->recordSearchStart(request.keyword1, request.flags, request.keyword2);
    emit marksWanted();
    emit started();

    session->start(request);
    progressTimer.start();
}

void SearchController::stop()
{
    if (!busy)
        return;
    parts.ui->pushButton->setEnabled(false);
    // One stop for the button and Escape, while the engine runs and while
    // its last lines are written: the view keeps what it shows, and the log
    // is written from it.
    displayStopped = true;
    progressTimer.stop();
    session->abort();
    QCoreApplication::processEvents();
}

void SearchController::stopEndPass()
{
    if (endPassRunning)
        displayStopped = true;
}

void SearchController::shutdown()
{
    progressTimer.stop();
    stopEndPass();
    // No end is reported for a search shut down while it runs.
    session->shutdown();
}

void SearchController::onTick()
{
    if (!session->isRunning())
        return;
    const SearchProgress progress = session->progress();
    parts.progress->update(progress);
    parts.status->show(progress.currentFile);

    session->takeResults(&drained, portionLines);
    appendLines(drained, 0, drained.size());
    countShown(drained, 0, drained.size());
    drained.clear();

    parts.progress->showThreadCounts(session->threadCounts());
}

void SearchController::appendLines(const QVector<QString> &lines, int from, int to)
{
    GrepEditor *results = parts.views->results();
    const QSignalBlocker blocker(results);
    ResultAppender::append(results, lines, from, to);
}

void SearchController::countShown(const QVector<QString> &lines, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (lines.at(i).startsWith(QLatin1String("::")))
            ++shownFiles;
        else
            ++shownHitLines;
    }
}

void SearchController::appendLines(const QStringList &lines)
{
    appendLines(lines.toVector(), 0, lines.size());
}

bool SearchController::writeRemainingLines()
{
    parts.progress->beginEndPass();
    endPassRunning = true;
    QElapsedTimer slice;
    int portion = ResultAppender::firstPortion;
    int written = 0;
    {
        ResultAppender run(parts.views->results());
        for (;;) {
            // Escape, the stop button or closing the window may arrive here.
            QCoreApplication::processEvents();
            if (displayStopped)
                break;
            // Taken portion by portion, each line's string is freed once the
            // view holds its text, instead of all of them at the end.
            drained.clear();
            if (session->takeResults(&drained, portion) == 0)
                break;
            slice.start();
            run.add(drained, 0, drained.size());
            countShown(drained, 0, drained.size());
            const qint64 took = slice.nsecsElapsed();
            written += drained.size();
            parts.progress->showEndPass(written);
            portion = ResultAppender::nextPortion(portion, drained.size(), took);
        }
    }
    endPassRunning = false;
    drained.clear();
    // The lines a stop left unshown are let go with the rest, not kept
    // with the session until the next search.
    if (displayStopped)
        session->takeResults(&drained, 0);
    drained.clear();
    releaseFreedMemory();
    return !displayStopped;
}

void SearchController::onSearchFinished(bool aborted)
{
    if (!busy)
        return;
    progressTimer.stop();
    Ui::MainWindow *ui = parts.ui;
    ui->pushButton->setText(tr("表示中..."));
    const bool complete = writeRemainingLines();

    const SearchProgress counts = session->progress();
    SearchSummary summary;
    summary.aborted = aborted || !complete;
    summary.showKeyword2 = ran.keyword2Shown;
    summary.keyword2 = ran.request.keyword2;
    summary.plusline = ran.request.window;
    summary.showKeyword3 = ran.keyword3Shown;
    summary.keyword3 = ran.request.keyword3;
    summary.hitFiles = counts.hitFiles;
    summary.filesScanned = counts.filesScanned;
    summary.hitLines = counts.hitLines;
    summary.elapsedMs = searchClock.elapsed();
    if (displayStopped) {
        summary.shownHitLines = shownHitLines;
        summary.shownHitFiles = shownFiles;
    }
    const QVector<QString> skipped = session->warnings();
    summary.binaryFiles = SearchReport::binaryFileCount(skipped);

    QStringList closing = SearchReport::summaryLines(summary);
    if (parts.form->warningsShown())
        closing += SearchReport::skippedBlock(skipped);
    closing += SearchReport::readErrorBlock(session->errors());
    parts.progress->showThreadCounts(session->threadCounts());

    finished = QDateTime::currentDateTime();
    parts.histories->recordSearchEnd(ran.request.mask);
    finish(closing);
    emit searchEnded();
    // After the logs' start, so that their "saved" message does not hide it.
    if (!romajiNote.isEmpty())
        parts.status->show(romajiNote);
    hintAtMask(counts.filesScanned + summary.binaryFiles);
}

void SearchController::hintAtMask(int filesSelected)
{
    const QString &mask = ran.request.mask;
    const QString hint = SearchReport::maskHint(mask, filesSelected);
    if (!hint.isEmpty())
        parts.status->refuse(tr("%1: %2").arg(hint, mask));
}

void SearchController::showFirstHit()
{
    // The view followed the lines to the end of the blocks below the
    // summary; back at the top it shows the first file and its hits, and
    // the summary too when they fit. The cursor stays where the user can
    // click any line, the first included, to preview it.
    parts.views->results()->verticalScrollBar()->setValue(0);
}

void SearchController::onLineCountAt(const QString &filename, int count)
{
    appendLines(lineCounts.add(filename, count));
}

void SearchController::onLineCountFinished(bool aborted)
{
    if (!busy)
        return;
    progressTimer.stop();
    const QStringList closing = lineCounts.finish(aborted);
    hintAtMask(lineCounts.fileCount());
    finish(closing);
}

void SearchController::finish(const QStringList &closingLines)
{
    Ui::MainWindow *ui = parts.ui;
    appendLines(closingLines);

    ui->pushButton->setText(tr("検索開始"));
    searching = false;
    const bool wasLineCount = lineCountMode;
    lineCountMode = false;
    parts.window->activateWindow();
    parts.window->raise();

    busy = false;
    ui->pushButton->setEnabled(true);
    parts.progress->end();
    if (parts.preview->state().block == -1) {
        if (wasLineCount)
            parts.views->results()->ensureCursorVisible();
        else
            showFirstHit();
    }
    emit ended();
}
