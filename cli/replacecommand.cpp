// The replace and undo of morfind-grep.
#include "replacecommand.h"

#include "outputwriter.h"
#include "unifieddiff.h"

#include <QFileInfo>

#include <algorithm>

#include "engine/filematches.h"
#include "engine/replaceplan.h"
#include "platform/appdirs.h"
#include "textfile/replacejournal.h"
#include "textfile/replacer.h"

namespace {

// The journals kept when the command line does not say otherwise.
constexpr int kJournalsKept = 20;

void refusal(OutputWriter &err, const QString &message)
{
    err.line(QStringLiteral("morfind-grep: ")
             + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

} // namespace

int ReplaceCommand::replace(const QVector<FileMatches> &found, const CliOptions &options, OutputWriter &out,
                            OutputWriter &err)
{
    const ReplacePlan plan(options.request, options.replacement);
    QVector<ReplaceFile> files;
    for (const FileMatches &file : found) {
        if (!file.matches.isEmpty())
            files.append(plan.forFile(file));
    }
    std::sort(files.begin(), files.end(),
              [](const ReplaceFile &a, const ReplaceFile &b) { return a.path < b.path; });
    if (files.isEmpty())
        return 1;
    int status = 0;
    if (!options.write) {
        for (const ReplaceFile &file : qAsConst(files)) {
            const Replacer::Prepared p = Replacer::prepare(file);
            if (p.status == Replacer::Unchanged)
                continue;
            if (p.status != Replacer::Ready) {
                refusal(err, p.message);
                status = 2;
                continue;
            }
            for (const QString &line : UnifiedDiff::lines(file.path, p.encoding, p.oldLines, p.newLines))
                out.line(line);
        }
        return status;
    }
    const Replacer::Outcome outcome = Replacer::run(files, AppDirs::dataFolder(), kJournalsKept);
    for (const Replacer::Prepared &p : outcome.files) {
        if (p.status != Replacer::Written) {
            refusal(err, p.message);
            status = 2;
        }
    }
    out.line(QStringLiteral("%1 files written, %2 lines replaced")
                 .arg(outcome.filesWritten())
                 .arg(outcome.hitsReplaced()));
    if (!outcome.journal.isEmpty())
        out.line(QStringLiteral("journal: %1").arg(outcome.journal));
    return status;
}

int ReplaceCommand::undo(const QString &journal, OutputWriter &out, OutputWriter &err)
{
    ReplaceJournal::Contents contents;
    if (!ReplaceJournal::read(journal, &contents, false)) {
        refusal(err, QStringLiteral("not a replace journal: %1").arg(journal));
        return 2;
    }
    const ReplaceJournal::Undo undo = ReplaceJournal::undo(journal);
    for (const QString &path : undo.restored)
        out.line(QStringLiteral("restored: %1").arg(path));
    for (const QString &path : undo.changedSince)
        refusal(err, QStringLiteral("changed since the replace, left alone: %1").arg(path));
    for (const QString &path : undo.failed)
        refusal(err, QStringLiteral("could not be restored: %1").arg(path));
    return undo.changedSince.isEmpty() && undo.failed.isEmpty() ? 0 : 2;
}
