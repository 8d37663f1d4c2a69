#include "optionscontroller.h"

#include "dialogs/optiondialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/searchcontroller.h"
#include "mainwindow/statusnotice.h"
#include "settings/configstore.h"
#include "views/grepeditor.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>

OptionsController::OptionsController(MainWindow *window, SearchController *search, const StatusNotice *status,
                                     const QString &appDir)
    : window(window)
    , search(search)
    , status(status)
    , appDir(appDir)
{
    // Queued: the search's end is still being written when the signal comes.
    connect(search, &SearchController::ended, this, &OptionsController::applyWhenIdle, Qt::QueuedConnection);
    restoreTimer.setInterval(10);
    connect(&restoreTimer, &QTimer::timeout, this, &OptionsController::restoreWhereShown);
}

void OptionsController::popup()
{
    if (!optionDialog::editSettings(window))
        return;
    ConfigStore::instance().writeSettings(appDir);
    pending = true;
    // Queued: the options button, which the rebuild replaces, is still
    // handling the click that opened the dialog.
    QTimer::singleShot(0, this, &OptionsController::applyWhenIdle);
}

void OptionsController::applyWhenIdle()
{
    if (!pending || search->isBusy())
        return;
    // The preview goes with the rebuild; an edit in it is saved or given up
    // first, as when another file is previewed. Kept, it keeps the old views.
    if (!window->checkUnsavedPreview()) {
        pending = false;
        status->show(tr("プレビューの修正を残したため、表示の設定は次の起動で反映されます"),
                     StatusNotice::refusalTimeout);
        return;
    }
    pending = false;
    GrepEditor *old = window->results();
    shownAt = old->verticalScrollBar()->value();
    cursorAt = old->textCursor().position();
    // The rebuild loads the standing log into the new result view, and the
    // marks follow it.
    window->rebuildViews();
    window->markResultView();
    restoreTimer.start();
}

void OptionsController::restoreWhereShown()
{
    if (window->isHandlingLogs())
        return;
    restoreTimer.stop();
    // A search started meanwhile has a view of its own.
    if (window->isBusy())
        return;
    GrepEditor *results = window->results();
    // Nothing is previewed by the cursor's return.
    const QSignalBlocker blocker(results);
    QTextCursor cursor(results->document());
    cursor.setPosition(qMin(cursorAt, results->document()->characterCount() - 1));
    results->setTextCursor(cursor);
    results->verticalScrollBar()->setValue(shownAt);
}
