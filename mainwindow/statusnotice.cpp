#include "statusnotice.h"

#include <QApplication>
#include <QStatusBar>

StatusNotice::StatusNotice(QStatusBar *bar)
    : bar(bar)
{
}

void StatusNotice::refuse(const QString &message) const
{
    QApplication::beep();
    bar->showMessage(message, refusalTimeout);
}

void StatusNotice::show(const QString &message, int timeoutMs) const
{
    bar->showMessage(message, timeoutMs);
}
