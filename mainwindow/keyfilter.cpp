#include "keyfilter.h"
#include "ui_mainwindow.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTimer>

#include "mainwindow/prompter.h"
#include "mainwindow/searchcontroller.h"
#include "mainwindow/statusnotice.h"
#include "mainwindow/viewhost.h"
#include "views/grepeditor.h"

KeyFilter::KeyFilter(QMainWindow *window, Ui::MainWindow *ui, SearchController *search, ViewHost *views,
                     Prompter *prompter, const StatusNotice *status)
    : window(window)
    , ui(ui)
    , search(search)
    , views(views)
    , prompter(prompter)
    , status(status)
{
}

void KeyFilter::watchInputs()
{
    for (QObject *watched : {static_cast<QObject *>(ui->pltePath), static_cast<QObject *>(ui->le_mask),
                             static_cast<QObject *>(ui->le_keyword1), static_cast<QObject *>(ui->le_keyword2),
                             static_cast<QObject *>(ui->le_keyword3)})
        watched->installEventFilter(this);
}

void KeyFilter::watchViews(GrepEditor *results, GrepEditor *preview)
{
    for (GrepEditor *view : {results, preview}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        connect(view, &GrepEditor::editorFailed, this, &KeyFilter::reportEditorFailure, Qt::UniqueConnection);
    }
}

void KeyFilter::reportEditorFailure(const QString &message) const
{
    status->refuse(message);
}

void KeyFilter::watchPopup(QCompleter *completer)
{
    // Installed after the completer's own filter, so this one sees the key first.
    popup = completer->popup();
    popup->installEventFilter(this);
}

bool KeyFilter::isInputField(QObject *watched) const
{
    return watched == ui->pltePath || watched == ui->le_mask || watched == ui->le_keyword1
           || watched == ui->le_keyword2 || watched == ui->le_keyword3;
}

void KeyFilter::reportMissingEditor(GrepEditor *view) const
{
    if (view->currentHitPath().isEmpty() || views->editorConfigured())
        return;
    status->refuse(tr("エディタが設定されていません（オプションで設定してください）"));
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    GrepEditor *results = views->results();
    GrepEditor *preview = views->preview();
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (results && watched == results->viewport())
            reportMissingEditor(results);
        else if (preview && watched == preview->viewport())
            reportMissingEditor(preview);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool returnKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;

    if (watched == popup) {
        // The completer fills the field and hides the pop-up when it has
        // seen the key; the search starts after that.
        if (returnKey && popup->isVisible())
            QTimer::singleShot(0, search, &SearchController::requestSearch);
        return false;
    }

    const bool inputField = isInputField(watched);
    const bool view = watched == results || watched == preview;
    if (!inputField && !view)
        return false;

    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (inputField) {
            search->requestSearch();
            return true;
        }
        // The result view opens a hit with Return, the preview with Shift+Return.
        if (watched == results || (key->modifiers() & Qt::ShiftModifier))
            reportMissingEditor(static_cast<GrepEditor *>(watched));
        break;
    case Qt::Key_Tab:
        if (watched == ui->pltePath) {
            ui->le_mask->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == ui->le_keyword1) {
            ui->pltePath->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == ui->le_mask) {
            ui->le_keyword1->setFocus(Qt::OtherFocusReason);
            return true;
        }
        break;
    case Qt::Key_Escape:
        if (search->isSearching()) {
            search->stop();
            return true;
        }
        if (watched == ui->le_keyword1
            && prompter->ask(QMessageBox::Question, tr("終了します。よろしいですか？。"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                   == QMessageBox::Yes)
            window->close();
        break;
    case Qt::Key_K:
        if (key->modifiers() & Qt::ControlModifier) {
            if (inputField)
                results->setFocus(Qt::OtherFocusReason);
            else
                ui->le_keyword1->setFocus(Qt::OtherFocusReason);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
