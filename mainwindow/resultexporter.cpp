// The window's export of the result as records.
#include "resultexporter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QSaveFile>
#include <QScopedValueRollback>

#include "engine/searchreport.h"
#include "engine/searchsession.h"
#include "mainwindow/searchcontroller.h"
#include "mainwindow/searchform.h"
#include "mainwindow/statusnotice.h"
#include "settings/configstore.h"

ResultExporter::ResultExporter(const Parts &parts)
    : parts(parts)
{
}

MatchExport::Format ResultExporter::formatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("jsonl") || suffix == QLatin1String("json") ? MatchExport::JsonLines
                                                                               : MatchExport::Tsv;
}

void ResultExporter::requestExport()
{
    if (running || parts.search->isBusy()) {
        parts.status->refuse(tr("検索中は書き出せません"));
        return;
    }
    SearchRequest request = ownSearch ? parts.search->lastRun().request : parts.form->read().request;
    if (!ownSearch)
        request.settings = ConfigStore::instance().scanSettings();
    if (request.lineCount || request.keyword1.isEmpty() || request.paths.isEmpty()) {
        parts.status->refuse(tr("書き出せる検索結果がありません"));
        return;
    }
    const QScopedValueRollback<bool> busy(running, true);
    const QString fileName = askFileName();
    if (fileName.isEmpty())
        return;
    // The records are the values the engine has just found.
    const ValueSearch::Outcome again
        = ValueSearch::run(request, parts.window, tr("書き出す結果を検索しています…"));
    if (!again.started || again.aborted) {
        parts.status->refuse(tr("検索が終わらなかったため書き出しませんでした"));
        return;
    }
    const QVector<FileMatches> &found = again.found;
    const MatchExport::Totals totals = totalsOf(again);
    QString error;
    if (!write(fileName, found, totals, &error)) {
        parts.status->refuse(
            tr("書き出せませんでした: %1: %2").arg(QDir::toNativeSeparators(fileName), error));
        return;
    }
    lastFolder = QFileInfo(fileName).absolutePath();
    parts.status->show(
        tr("%L1 件を書き出しました: %2").arg(totals.hitLines).arg(QDir::toNativeSeparators(fileName)),
        StatusNotice::refusalTimeout);
}

// The toolkit's own dialog, the same on every desktop; it asks before a
// file is replaced. A name without a suffix takes the chosen format's.
QString ResultExporter::askFileName()
{
    const QString tsv = tr("TSV (*.tsv)");
    const QString json = tr("JSON Lines (*.jsonl)");
    QFileDialog dialog(parts.window, tr("結果を書き出す"),
                       lastFolder.isEmpty() ? QDir::homePath() : lastFolder);
    dialog.setObjectName("exportDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({tsv, json});
    dialog.setDefaultSuffix(QStringLiteral("tsv"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        dialog.setDefaultSuffix(filter == json ? QStringLiteral("jsonl") : QStringLiteral("tsv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// The search's totals for the summary record.
MatchExport::Totals ResultExporter::totalsOf(const ValueSearch::Outcome &again)
{
    MatchExport::Totals totals;
    totals.hitFiles = again.progress.hitFiles;
    totals.filesScanned = again.progress.filesScanned;
    totals.hitLines = again.progress.hitLines;
    totals.binaryFiles = SearchReport::binaryFileCount(again.warnings);
    totals.readErrors = again.errors.size();
    totals.aborted = again.aborted;
    return totals;
}

bool ResultExporter::write(const QString &fileName, const QVector<FileMatches> &found,
                           const MatchExport::Totals &totals, QString *error)
{
    const MatchExport::Format format = formatOf(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const auto put = [&file](const QStringList &lines) {
        for (const QString &line : lines) {
            file.write(line.toUtf8());
            file.write("\n", 1);
        }
    };
    put(MatchExport::head(format));
    for (const FileMatches &one : found)
        put(MatchExport::fileRecords(format, one));
    put(MatchExport::tail(format, totals));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
