#include "searchpathadder.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "dialogs/inputfolderdialog.h"
#include "mainwindow/statusnotice.h"

SearchPathAdder::SearchPathAdder(QWidget *window, QPlainTextEdit *paths, const StatusNotice &status,
                                 const QString &appDir)
    : window(window)
    , paths(paths)
    , status(status)
    , appDir(appDir)
{
}

void SearchPathAdder::addPath(const QStringList &lastSearchPaths) const
{
    QString path;
    if (!InputFolderDialog::getInput(window, path, QObject::tr("追加する検索パス"), "SearchPath", appDir)
        || path.isEmpty())
        return;
    if (!path.endsWith('/'))
        path += '/';
    // Compared as typed: the search list holds each path with its "/".
    if (lastSearchPaths.contains(path)) {
        status.refuse(QObject::tr("既に登録されています"));
        return;
    }
    paths->appendPlainText(path);
    QTextCursor cursor = paths->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Left);
    paths->setTextCursor(cursor);
}
