#ifndef DIALOGTEST_H
#define DIALOGTEST_H

// What the tests that drive real dialogs share: answering the next modal
// dialog from a timer, logging message boxes, finding a named child.

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

// Watchers still waiting for their dialog; a test that ends with one left
// expected a dialog that never came.
inline QList<QPointer<QTimer>> pendingWatchers;

// Hands the next visible modal widget of type T to handler, once. The
// handler runs from a timer of its own, so a dialog it opens in turn can be
// answered by another watcher meanwhile.
template <typename T>
void whenModal(std::function<void(T *)> handler)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    pendingWatchers << timer;
    QObject::connect(timer, &QTimer::timeout, [timer, handler]() {
        T *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        pendingWatchers.removeAll(timer);
        handler(modal);
    });
    timer->start();
}

// Answers every message box with OK and keeps "title: text" of each.
class MessageLog
{
public:
    MessageLog()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen << box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start();
    }
    QStringList seen;

private:
    QTimer timer;
};

template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qFatal("no child %s", name);
    return c;
}

#endif
