// The window's replace in files and its undo.
#include "replacecontroller.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScopedValueRollback>

#include "dialogs/replacedialog.h"
#include "engine/searchsession.h"
#include "mainwindow/previewcontroller.h"
#include "mainwindow/prompter.h"
#include "mainwindow/resultappender.h"
#include "mainwindow/searchcontroller.h"
#include "mainwindow/searchform.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/valuesearch.h"
#include "mainwindow/viewhost.h"
#include "settings/configstore.h"
#include "textfile/replacejournal.h"
#include "textfile/replacer.h"
#include "views/grepeditor.h"

namespace {

QString oneLine(const QString &message)
{
    return QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// What a replace did, as the result view shows it.
QStringList summaryLines(const Replacer::Outcome &outcome, const QString &replacement)
{
    QStringList lines{QStringLiteral("置換しました: %1 ファイル、%2 行（置換後の文字列「%3」）")
                          .arg(outcome.filesWritten())
                          .arg(outcome.hitsReplaced())
                          .arg(replacement)};
    for (const Replacer::Prepared &p : outcome.files) {
        if (p.status != Replacer::Written)
            lines << QStringLiteral("  ") + oneLine(p.message);
    }
    return lines;
}

QStringList undoLines(const ReplaceJournal::Undo &undo)
{
    QStringList lines{QStringLiteral("置換を元に戻しました: %1 ファイル").arg(undo.restored.size())};
    for (const QString &path : undo.changedSince)
        lines << QStringLiteral("  置換後に変更されたため元に戻しませんでした: %1").arg(path);
    for (const QString &path : undo.failed)
        lines << QStringLiteral("  元に戻せませんでした: %1").arg(path);
    return lines;
}

} // namespace

ReplaceController::ReplaceController(const Parts &parts)
    : parts(parts)
{
}

ReplaceController::~ReplaceController() = default;

void ReplaceController::requestReplace()
{
    if (running || parts.search->isBusy()) {
        parts.status->refuse(tr("検索中は置換できません"));
        return;
    }
    // A log shown since the window's own search: its inputs are in the form.
    SearchRequest request = ownSearch ? parts.search->lastRun().request : parts.form->read().request;
    if (!ownSearch)
        request.settings = ConfigStore::instance().scanSettings();
    if (request.lineCount || request.namesOnly || request.keyword1.isEmpty() || request.paths.isEmpty()) {
        parts.status->refuse(tr("置換できる検索結果がありません"));
        return;
    }
    const QScopedValueRollback<bool> busy(running, true);
    // Every hit the dialog offers is one the engine has just found in the
    // file as it is.
    const ValueSearch::Outcome again
        = ValueSearch::run(request, parts.window, tr("置換する箇所を検索しています…"));
    if (!again.started || again.aborted) {
        parts.status->refuse(tr("検索が終わらなかったため置換しませんでした"));
        return;
    }
    const QVector<FileMatches> &found = again.found;
    const ReplacePlan plan(request, QString());
    QVector<ReplaceFile> files;
    for (const FileMatches &file : qAsConst(found)) {
        if (!file.matches.isEmpty())
            files.append(plan.forFile(file));
    }
    if (files.isEmpty()) {
        parts.status->refuse(tr("置換できる検索結果がありません"));
        return;
    }
    ReplaceDialog dialog(request, std::move(files), parts.window);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QVector<ReplaceFile> chosen = dialog.files();
    QProgressDialog progress(tr("置換しています…"), tr("中止"), 0, chosen.size(), parts.window);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    int done = 0;
    const Replacer::Outcome outcome = Replacer::run(chosen, parts.dataDir, parts.keep, [&] {
        progress.setValue(++done);
        return progress.wasCanceled();
    });
    progress.reset();
    if (!outcome.journal.isEmpty())
        lastJournal = outcome.journal;
    showLines(summaryLines(outcome, dialog.replacement()));
    if (outcome.filesWritten() < int(outcome.files.size()))
        parts.status->refuse(tr("置換しなかったファイルがあります"));
    else
        parts.status->show(tr("置換しました"));
    reloadPreview();
    emit replaced();
}

void ReplaceController::requestUndo()
{
    // After a restart the newest journal is the last replace.
    if (lastJournal.isEmpty())
        lastJournal = ReplaceJournal::journals(parts.dataDir).value(0);
    ReplaceJournal::Contents contents;
    if (lastJournal.isEmpty() || !ReplaceJournal::read(lastJournal, &contents, false) || contents.settled) {
        parts.status->refuse(tr("元に戻せる置換がありません"));
        return;
    }
    const ReplaceJournal::Undo undo = ReplaceJournal::undo(lastJournal);
    showLines(undoLines(undo));
    if (!undo.changedSince.isEmpty() || !undo.failed.isEmpty())
        parts.status->refuse(tr("元に戻さなかったファイルがあります"));
    else
        parts.status->show(tr("置換を元に戻しました"));
    reloadPreview();
}

void ReplaceController::reportInterrupted()
{
    for (const QString &journal : ReplaceJournal::interrupted(parts.dataDir)) {
        ReplaceJournal::Contents contents;
        if (!ReplaceJournal::read(journal, &contents, false))
            continue;
        const QMessageBox::StandardButton answer = parts.prompter->ask(
            QMessageBox::Warning,
            tr("%1 の置換は途中で中断されました（%2 ファイル書き込み済み）。\n置換前の内容に戻しますか？\n"
               "「いいえ」で書き込まれた内容のまま残します。")
                .arg(contents.time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")))
                .arg(ReplaceJournal::writtenFiles(contents).size()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            showLines(undoLines(ReplaceJournal::undo(journal)));
        else
            ReplaceJournal::settle(journal);
    }
}

void ReplaceController::showLines(const QStringList &lines)
{
    GrepEditor *results = parts.views->results();
    const QSignalBlocker blocker(results);
    ResultAppender::append(results, lines.toVector(), 0, lines.size());
}

// The preview follows the file it shows, now rewritten.
void ReplaceController::reloadPreview()
{
    parts.preview->forgetPath();
    parts.preview->previewFile();
}
