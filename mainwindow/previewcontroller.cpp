#include "previewcontroller.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <climits>

#include "engine/resultline.h"
#include "mainwindow/encodingstatus.h"
#include "mainwindow/previewfile.h"
#include "mainwindow/prompter.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewhost.h"
#include "platform/appdirs.h"
#include "platform/nativepath.h"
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
    , watcher(new QFileSystemWatcher(this))
    , changeDelay(new QTimer(this))
    , journal(AppDirs::dataFolder())
{
    // Each new preview offers the encodings in its context menu and shows
    // in the field whether it is edited.
    connect(views, &ViewHost::built, this, [this](GrepEditor *, GrepEditor *preview) {
        connect(preview, &GrepEditor::contextMenuAboutToShow, this, &PreviewController::addEncodingMenu);
        connect(preview->document(), &QTextDocument::modificationChanged, this,
                [this](bool edited) { encodingField->setEdited(edited); });
    });
    changeDelay->setSingleShot(true);
    changeDelay->setInterval(100);
    connect(changeDelay, &QTimer::timeout, this, &PreviewController::onWatchedChange);
    connect(watcher, &QFileSystemWatcher::fileChanged, changeDelay, qOverload<>(&QTimer::start));
    QTimer::singleShot(0, this, [this] { reportInterruptedSaves(); });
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
    encodingField->clear();
    watch(QString());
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

    const bool anotherFile = path != current.path;
    if (anotherFile) {
        // A search start clears the path but leaves the old file in the
        // preview, so the edited document is what decides whether to ask.
        if (preview->document()->isModified() && !checkUnsaved()) {
            // Cancel keeps the edited file in the preview, and the status
            // bar goes on naming it; coming back to this line asks again.
            current.block = -1;
            status->show(location);
            return;
        }
        current.path = path;
        views->setPreviewLanguage(QFileInfo(path).suffix());
        showFile(loadFile(path), current.line);
    }
    location = path + QString("  ---- %1:%2").arg(current.line).arg(current.column);
    status->show(location);

    results->setHitLocation(path, current.line, current.column);
    preview->setHitLocation(path, current.line, current.column);
    moveCursorToLine(current.line);

    emit previewed();
    if (anotherFile)
        reportInterruptedSaves(path);
}

void PreviewController::showFile(const TextFileState &file, int line)
{
    GrepEditor *preview = views->preview();
    current.file = file;
    // The new text is highlighted where it is shown, the rest in the
    // background, not all of it before the preview can be shown.
    Highlighter *highlighter = preview->syntaxHighlighter();
    highlighter->setDeferred(true);
    preview->setPlainText(current.file.displayText());
    highlighter->setDeferred(false);
    preview->document()->setModified(false);
    encodingField->show(current.file);
    encodingField->setEdited(false);
    moveCursorToLine(line);
    watch(current.file.shown ? current.file.path : QString());
}

void PreviewController::watch(const QString &path)
{
    if (!watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
    changeDelay->stop();
    // The watcher takes names as Qt spells them: a name that is not valid
    // in the locale's encoding, or too long for the system, goes unwatched.
    const QByteArray native = NativePath::toNative(path);
    const QString name = QFile::decodeName(native);
    if (!path.isEmpty() && native.size() < PATH_MAX && QFile::encodeName(name) == native)
        watcher->addPath(name);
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
    showFile(TextFile::loadAs(path, encoding), preview->textCursor().blockNumber() + 1);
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
    if (current.file.shown && TextFile::changedOnDisk(current.file) && !overwriteChangedFile())
        return false;
    // current.file names the file whose text the preview holds: the path may
    // have been cleared by a search start while the old file is still shown.
    QString errorText;
    const TextFile::SaveResult result
        = TextFile::save(current.file, PreviewFile::documentText(preview->document()), &errorText, &journal);
    switch (result) {
    case TextFile::Saved:
        preview->document()->setModified(false);
        encodingField->show(current.file);
        // A file renamed into place is watched anew.
        watch(current.file.path);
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

bool PreviewController::overwriteChangedFile()
{
    const QString &path = current.file.path;
    const QMessageBox::StandardButton answer
        = prompter->ask(QMessageBox::Warning,
                        tr("%1\nは読み込んだ後に他のプログラムで変更されています。\n\n"
                           "はい: プレビューの内容で上書きします（他のプログラムの変更は失われます）\n"
                           "いいえ: ファイルを読み込み直します（プレビューでの編集は失われます）\n"
                           "キャンセル: 保存しません")
                            .arg(path),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return true;
    if (answer == QMessageBox::No
        && prompter->ask(QMessageBox::Warning,
                         tr("プレビューでの編集を破棄して\n%1\nを読み込み直しますか？").arg(path),
                         QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
               == QMessageBox::Yes) {
        reload(tr("読み込み直しました: %1").arg(path));
        return false;
    }
    status->refuse(tr("保存しませんでした: %1").arg(path));
    return false;
}

void PreviewController::reload(const QString &message)
{
    GrepEditor *preview = views->preview();
    // In the encoding chosen for the file, if one was.
    showFile(loadFile(current.file.path), preview->textCursor().blockNumber() + 1);
    status->show(message, StatusNotice::refusalTimeout);
    emit previewed();
}

// An unedited preview simply follows the file; an edited one is left as it
// is, and its save asks.
void PreviewController::onWatchedChange()
{
    const QString path = current.file.path;
    if (path.isEmpty() || !current.file.shown)
        return;
    // A writer that renames a new file into place ends the watch on the old one.
    watch(path);
    if (!TextFile::changedOnDisk(current.file))
        return;
    if (views->preview()->document()->isModified()) {
        status->show(tr("他のプログラムで変更されました（保存するときに確認します）: %1").arg(path),
                     StatusNotice::refusalTimeout);
        return;
    }
    reload(tr("他のプログラムで変更されたので読み込み直しました: %1").arg(path));
}

void PreviewController::reportInterruptedSaves(const QString &path)
{
    for (const SaveJournal::Interrupted &save : journal.interrupted()) {
        if (!path.isEmpty() && save.path != path)
            continue;
        journal.forget(save);
        if (!save.touched || !QFileInfo::exists(save.backup)) {
            status->show(
                tr("前回のセーブは中断されました（ファイルは変更されていません）: %1").arg(save.path),
                StatusNotice::refusalTimeout);
            continue;
        }
        const QMessageBox::StandardButton answer
            = prompter->ask(QMessageBox::Warning,
                            tr("%1\nのセーブが中断されました。\n元の内容は %2 に残っています。\n"
                               "バックアップの内容に戻しますか？")
                                .arg(save.path, save.backup),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            continue;
        if (!TextFile::restoreBackup(save.path, save.backup)) {
            status->refuse(tr("バックアップから戻せませんでした: %1").arg(save.path));
            continue;
        }
        if (save.path == current.file.path && !views->preview()->document()->isModified())
            reload(tr("バックアップから戻しました: %1").arg(save.path));
        else
            status->show(tr("バックアップから戻しました: %1").arg(save.path), StatusNotice::refusalTimeout);
    }
}
