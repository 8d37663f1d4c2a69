#ifndef MESSAGEBOXPROMPTER_H
#define MESSAGEBOXPROMPTER_H

#include <QPointer>
#include <QWidget>

#include "mainwindow/prompter.h"

// The program's prompter: a modal QMessageBox over the window. Main thread only.
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent);

    QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;

private:
    QPointer<QWidget> parent;
};

#endif
