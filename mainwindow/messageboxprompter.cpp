#include "messageboxprompter.h"

MessageBoxPrompter::MessageBoxPrompter(QWidget *parent)
    : parent(parent)
{
}

QMessageBox::StandardButton MessageBoxPrompter::ask(QMessageBox::Icon icon, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, QStringLiteral("morfind"), text, buttons, parent.data());
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
