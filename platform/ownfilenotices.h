#ifndef OWNFILENOTICES_H
#define OWNFILENOTICES_H

#include <QObject>
#include <QString>
#include <QStringList>

// Where the refusals of the program's own files go (OwnFileRead): the
// readers live in layers that know no window, so they report here and the
// window shows each report in its status bar. Reports made before anyone
// listens (the settings read at start-up) wait until the window takes them.
// Main thread only.
class OwnFileNotices : public QObject
{
    Q_OBJECT

public:
    static OwnFileNotices &instance();

    void report(const QString &message);
    // The reports nobody has taken yet, oldest first; they are then gone.
    QStringList takeWaiting();

signals:
    void reported(const QString &message);

private:
    OwnFileNotices() = default;
    QStringList waiting;
};

#endif
