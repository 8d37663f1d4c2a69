#include "previewcontroller.h"

#include <QFileInfo>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "mainwindow/prompter.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewhost.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"
#include "views/highlighter.h"

namespace {

// A line of the result text as the preview reads it: a file line "::" + path,
// a hit line "  " + line + ":" + column + ":" + text, or anything else.
struct ResultLine
{
    enum Kind { Other, File, Hit } kind = Other;
    QString path; // file lines only
    int line = 1; // hit lines: 0 when the field is not a number
    int column = 1;
};

ResultLine parseResultLine(const QString &text)
{
    ResultLine parsed;
    if (text.isEmpty())
        return parsed;
    if (text.at(0) == ':') {
        parsed.kind = ResultLine::File;
        parsed.path = text.mid(2);
    } else if (text.at(0) == ' ') {
        parsed.kind = ResultLine::Hit;
        const QStringList parts = text.split(':');
        parsed.line = parts.at(0).trimmed().toInt();
        if (parts.size() > 1)
            parsed.column = parts.at(1).trimmed().toInt();
    }
    return parsed;
}

} // namespace

PreviewController::PreviewController(ViewHost *views, Prompter *prompter, const StatusNotice *status)
    : views(views)
    , prompter(prompter)
    , status(status)
{
}

void PreviewController::restart()
{
    current.enabled = true;
    current.block = -1;
}

void PreviewController::forgetPath()
{
    current.path.clear();
}

void PreviewController::disable()
{
    current.enabled = false;
}

void PreviewController::previewFile()
{
    GrepEditor *results = views->results();
    GrepEditor *preview = views->preview();
    if (!current.enabled || !results->hasFocus())
        return;
    status->show(QString());

    const ResultLine hit = parseResultLine(results->currentLineText());
    if (hit.kind == ResultLine::Other)
        return;

    const int n = results->textCursor().blockNumber() + 1;
    if (n == current.block)
        return;
    current.block = n;
    current.line = hit.line;
    current.column = hit.column;
    const QString path
        = hit.kind == ResultLine::File ? hit.path : parseResultLine(results->fileLineText()).path;
    status->show(path + QString("  ---- %1:%2").arg(current.line).arg(current.column));

    if (path != current.path) {
        // A search start clears the path but leaves the old file in the
        // preview, so the edited document is what decides whether to ask.
        if (preview->document()->isModified() && !checkUnsaved()) {
            // Cancel keeps the edited file in the preview; coming back to
            // this line asks again.
            current.block = -1;
            return;
        }
        current.path = path;
        // The new text is highlighted where it is shown, the rest in the
        // background, not all of it before the preview can be shown.
        Highlighter *highlighter = preview->syntaxHighlighter();
        highlighter->setDeferred(true);
        views->setPreviewLanguage(QFileInfo(path).suffix());
        current.file = PreviewFile::load(path, ConfigStore::instance().scanSettings());
        preview->setPlainText(current.file.displayText());
        highlighter->setDeferred(false);
    }

    results->setHitLocation(path, current.line, current.column);
    preview->setHitLocation(path, current.line, current.column);

    int pos = 0;
    if (current.line >= 1) {
        const QTextBlock block = preview->document()->findBlockByNumber(current.line - 1);
        if (block.isValid())
            pos = block.position();
    }
    QTextCursor cursor(preview->document());
    cursor.setPosition(pos);
    preview->setTextCursor(cursor);
    preview->ensureCursorVisible();

    emit previewed();
}

bool PreviewController::checkUnsaved()
{
    GrepEditor *preview = views->preview();
    if (!preview || !preview->document()->isModified())
        return true;
    const QMessageBox::StandardButton answer
        = prompter->ask(QMessageBox::Information,
                        QString("%1 \nは修正されています。保存しますか？").arg(preview->currentHitPath()),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return save();
    return answer == QMessageBox::No;
}

bool PreviewController::save()
{
    GrepEditor *preview = views->preview();
    // current.file names the file whose text the preview holds: the path may
    // have been cleared by a search start while the old file is still shown.
    QString errorText;
    const PreviewFile::SaveResult result
        = PreviewFile::save(current.file, PreviewFile::documentText(preview->document()), &errorText);
    switch (result) {
    case PreviewFile::Saved:
        preview->document()->setModified(false);
        status->show(tr("セーブしました"), 2000);
        return true;
    case PreviewFile::NoPath:
        return false;
    case PreviewFile::RenameFailed:
        prompter->ask(QMessageBox::Critical, errorText, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    case PreviewFile::OpenFailed:
        status->refuse(errorText);
        return false;
    case PreviewFile::Refused:
        prompter->ask(QMessageBox::Warning, errorText, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    return false;
}
