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

PreviewController::PreviewController(ViewHost *views, Prompter *prompter,
                                     const StatusNotice *status)
    : views(views), prompter(prompter), status(status)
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

    QString t = results->currentLineText();
    if (t.isEmpty())
        return;
    if (t.at(0) != ':' && t.at(0) != ' ')
        return;

    const int n = results->textCursor().blockNumber() + 1;
    if (n == current.block)
        return;
    current.block = n;
    current.line = 1;
    current.column = 1;

    if (t.at(0) == ' ') {
        const QStringList parts = t.split(':');
        if (!parts.isEmpty())
            current.line = parts.at(0).trimmed().toInt();
        if (parts.size() > 1)
            current.column = parts.at(1).trimmed().toInt();
        t = results->fileLineText();
    }

    const QString path = t.mid(2);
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
        views->setPreviewLanguage(QFileInfo(path).suffix());
        current.file = PreviewFile::load(path, ConfigStore::instance().scanSettings());
        preview->setPlainText(current.file.text);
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
    const QMessageBox::StandardButton answer = prompter->ask(
        QMessageBox::Information,
        QString("%1 \nは修正されています。保存しますか？").arg(preview->currentHitPath()),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return save();
    return answer == QMessageBox::No;
}

bool PreviewController::save()
{
    GrepEditor *preview = views->preview();
    // The file whose text the preview holds: the path may have been cleared
    // by a search start while the old file is still shown.
    const QString p = preview->currentHitPath();
    const PreviewLoadResult &file = current.file;
    QString errorText;
    const PreviewFile::SaveResult result = PreviewFile::save(
        p, PreviewFile::documentText(preview->document()), file.codeSet, file.lineBreak, file.bom,
        file.attributes, !file.shown || file.lossy, &errorText);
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
