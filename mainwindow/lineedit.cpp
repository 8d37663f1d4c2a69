/*
 * Turns key presses, focus changes and the clear button of a search field into signals, and leaves
 * the other keys to QLineEdit.
 */
#include "lineedit.h"

#include <QKeyEvent>
#include <QToolButton>

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    // Clearing the field reports itself like a Return, so the window can react to it.
    if (auto *clear = findChild<QToolButton *>()) {
        clear->setToolTip(tr("入力欄クリア"));
        connect(clear, &QToolButton::clicked, this, &QLineEdit::returnPressed);
    }
}

void LineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit receivedFocus();
}

void LineEdit::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter has a key code of its own and goes on to QLineEdit.
    if (event->key() == Qt::Key_Return) {
        emit lineEditReturn();
        event->accept();
        return;
    }
    // The comparison asks for Alt alone: Alt+Shift+O falls through to the base class.
    if (event->modifiers() == Qt::AltModifier) {
        switch (event->key()) {
        case Qt::Key_O:
            emit CaseChange();
            // An ignored key event goes on to the parent widget.
            event->ignore();
            return;
        case Qt::Key_W:
            emit WordChange();
            event->ignore();
            return;
        case Qt::Key_BracketLeft:
            emit RegexpChange();
            event->ignore();
            return;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}
