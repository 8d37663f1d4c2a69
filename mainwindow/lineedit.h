#ifndef LINEEDIT_H
#define LINEEDIT_H

#include <QLineEdit>

// The line edit of the first keyword field: Return starts a search without
// the base class's returnPressed(), and Alt+O, Alt+W, Alt+[ flip the three
// search toggles. Main thread only.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(QWidget *parent = nullptr);

signals:
    void receivedFocus();
    void lineEditReturn();
    void CaseChange();
    void WordChange();
    void RegexpChange();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

#endif
