#ifndef SEARCHPATHADDER_H
#define SEARCHPATHADDER_H

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QWidget;
class StatusNotice;

// The add-path button: asks for a folder with the input history dialog of
// the search paths and appends it as a line of the path field, ready for
// a name to be typed before its final "/". A path the last search already
// had is refused. Main thread only.
class SearchPathAdder
{
public:
    // All of it outlives the adder.
    SearchPathAdder(QWidget *window, QPlainTextEdit *paths, const StatusNotice &status,
                    const QString &appDir);

    void addPath(const QStringList &lastSearchPaths) const;

private:
    QWidget *window;
    QPlainTextEdit *paths;
    const StatusNotice &status;
    QString appDir;
};

#endif
