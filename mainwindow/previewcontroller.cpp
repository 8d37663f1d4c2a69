#include "previewcontroller.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/resultline.h"
#include "mainwindow/encodingstatus.h"
#include "mainwindow/previewfile.h"
#include "mainwindow/prompter.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewhost.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"
#include "views/highlighter.h"

namespace {

// A line of the result text as the preview reads it: the engine's result
// lines, and a line-count row (the count right-aligned, digit groups and
// all, a blank and the path), which is previewed like a file line.
ResultLine previewLine(const QString &text)
{
    // A hit line has a ":" right after its line number, a count row a blank.
    static const QRegularExpression countRow(QStringLiteral("^ *[0-9][0-9,.'\\x{00a0}\\x{202f}]* (.+)$"));
    const QRegularExpressionMatch count = countRow.match(text);
    if (!count.hasMatch())
        return ResultLine::parse(text);
    ResultLine row;
    row.kind = ResultLine::File;
    row.path = count.captured(1);
    return row;
}

// One file under every spelling of its path a search may give it.
QString encodingKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The menu entry that reads a file as it is read now. A chosen UTF-16 or
// UTF-32 keeps the mark the file starts with, so only UTF-8 tells the two
// entries apart by the mark.
bool isCurrentEncoding(const TextFileState &file, const TextEncoding &encoding)
{
    return file.shown && file.codeSet == encoding.codeSet
           && (encoding.codeSet != CodeSet::Utf8 || file.bom == encoding.bom);
}

} // namespace

PreviewController::PreviewController(ViewHost *views, Prompter *prompter, const StatusNotice *status,
                                     QStatusBar *bar)
    : views(views)
    , prompter(prompter)
    , status(status)
    , encodingField(new EncodingStatus(bar))
{
    // Each new preview offers the encodings in its context menu.
    connect(views, &ViewHost::built, this, [this](GrepEditor *, GrepEditor *preview) {
        connect(preview, &GrepEditor::contextMenuAboutToShow, this, &PreviewController::addEncodingMenu);
    });
}

PreviewController::~PreviewController() = default;

void PreviewController::restart()
{
    current.enabled = true;
    current.block = -1;
}

void PreviewController::clearForNewSearch()
{
    current.path.clear();
    GrepEditor *preview = views->preview();
    if (preview->document()->isModified())
        return;
    preview->clear();
    preview->document()->setModified(false);
    preview->setHitLocation(QString(), 0, 0);
    current.file = TextFileState();
}

void PreviewController::installSaveKey(QWidget *window)
{
    auto *key = new QShortcut(QKeySequence(tr("Ctrl+S")), window);
    connect(key, &QShortcut::activated, this, &PreviewController::saveByKey);
}

void PreviewController::saveByKey()
{
    GrepEditor *preview = views->preview();
    const QString &path = current.file.path;
    if (path.isEmpty()) {
        status->refuse(tr("プレビューしているファイルがありません"));
        return;
    }
    if (!preview->document()->isModified()) {
        status->show(tr("保存する変更はありません: %1").arg(path), StatusNotice::refusalTimeout);
        return;
    }
    save();
}

void PreviewController::disable()
{
    current.enabled = false;
    // The new preview is empty.
    encodingField->clear();
}

void PreviewController::previewFile()
{
    GrepEditor *results = views->results();
    GrepEditor *preview = views->preview();
    if (!current.enabled || !results->hasFocus())
        return;
    status->show(QString());

    const ResultLine hit = previewLine(results->currentLineText());
    if (hit.kind == ResultLine::Other)
        return;

    const int n = results->textCursor().blockNumber() + 1;
    if (n == current.block)
        return;
    current.block = n;
    // A file line stands for the file's start.
    current.line = hit.kind == ResultLine::Hit ? hit.line : 1;
    current.column = hit.kind == ResultLine::Hit ? hit.column : 1;
    const QString path = hit.kind == ResultLine::File ? hit.path : previewLine(results->fileLineText()).path;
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
        current.file = loadFile(path);
        preview->setPlainText(current.file.displayText());
        highlighter->setDeferred(false);
        encodingField->show(current.file);
    }

    results->setHitLocation(path, current.line, current.column);
    preview->setHitLocation(path, current.line, current.column);
    moveCursorToLine(current.line);

    emit previewed();
}

TextFileState PreviewController::loadFile(const QString &path) const
{
    const auto chosen = chosenEncodings.constFind(encodingKey(path));
    if (chosen != chosenEncodings.constEnd())
        return TextFile::loadAs(path, *chosen);
    return TextFile::load(path, ConfigStore::instance().scanSettings());
}

// Puts the preview's cursor at the start of line (from 1); at the start of
// the file when there is no such line.
void PreviewController::moveCursorToLine(int line)
{
    GrepEditor *preview = views->preview();
    int pos = 0;
    if (line >= 1) {
        const QTextBlock block = preview->document()->findBlockByNumber(line - 1);
        if (block.isValid())
            pos = block.position();
    }
    QTextCursor cursor(preview->document());
    cursor.setPosition(pos);
    preview->setTextCursor(cursor);
    preview->ensureCursorVisible();
}

void PreviewController::addEncodingMenu(QMenu *menu)
{
    menu->addSeparator();
    QMenu *choices = menu->addMenu(tr("文字コードを指定して開き直す"));
    // current.file is the file the preview holds, also after a search start
    // cleared the path.
    choices->setEnabled(!current.file.path.isEmpty());
    for (const TextEncoding &encoding : TextFile::encodingChoices()) {
        QAction *action = choices->addAction(encoding.label());
        action->setCheckable(true);
        action->setChecked(isCurrentEncoding(current.file, encoding));
        connect(action, &QAction::triggered, this, [this, encoding] { reopenAs(encoding); });
    }
}

void PreviewController::reopenAs(const TextEncoding &encoding)
{
    GrepEditor *preview = views->preview();
    const QString path = current.file.path;
    if (!preview || path.isEmpty())
        return;
    // The new text replaces the document, as when another file is previewed.
    if (preview->document()->isModified() && !checkUnsaved())
        return;
    chosenEncodings.insert(encodingKey(path), encoding);
    // The user stays on the line they were reading.
    const int line = preview->textCursor().blockNumber() + 1;
    current.file = TextFile::loadAs(path, encoding);
    Highlighter *highlighter = preview->syntaxHighlighter();
    highlighter->setDeferred(true);
    preview->setPlainText(current.file.displayText());
    highlighter->setDeferred(false);
    encodingField->show(current.file);
    moveCursorToLine(line);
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
    const TextFile::SaveResult result
        = TextFile::save(current.file, PreviewFile::documentText(preview->document()), &errorText);
    switch (result) {
    case TextFile::Saved:
        preview->document()->setModified(false);
        encodingField->show(current.file);
        status->show(tr("セーブしました"), 2000);
        return true;
    case TextFile::NoPath:
        return false;
    case TextFile::RenameFailed:
        prompter->ask(QMessageBox::Critical, errorText, QMessageBox::Ok, QMessageBox::Ok);
        status->refuse(tr("保存しませんでした: %1").arg(current.file.path));
        return false;
    case TextFile::OpenFailed:
    case TextFile::NotPermitted:
        status->refuse(errorText);
        return false;
    case TextFile::Refused:
        // The status bar may still show another file's hit line.
        prompter->ask(QMessageBox::Warning, errorText, QMessageBox::Ok, QMessageBox::Ok);
        status->refuse(tr("保存しませんでした: %1").arg(current.file.path));
        return false;
    }
    return false;
}
