#ifndef USERASSIST_H
#define USERASSIST_H

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class UserAssistWindow;

// The set of help balloons of one help file, opened beside the widgets of
// `parent` as soon as it is made. The file is an ini file in UTF-8: each
// group is the object name of a widget; its key "window" gives the offset
// from that widget and the size ("x, y, width, height"), "borderColor",
// "backColor" and "textColor" the colours, and every other key a piece of
// the rich text, in the order of the keys. Never shown itself. Main thread only.
class UserAssist : public QWidget
{
    Q_OBJECT
public:
    UserAssist(const QString &helpFile, QWidget *parent);
    ~UserAssist() override;

    // What a help file's "window=" must hold before a balloon opens: its
    // offset and size as four numbers.
    static bool isUsableWindow(const QStringList &window);

signals:
    // A balloon asks for the whole set to close (its dialog was resized).
    void UserAssistClose();

public slots:
    void AllClose();

private:
    QList<QPointer<UserAssistWindow>> windows;
};

#endif
