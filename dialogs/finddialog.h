#ifndef FINDDIALOG_H
#define FINDDIALOG_H

#include <QDialog>
#include <QString>

namespace Ui {
class findDialog;
}

// The small modal dialog that asks for a text to find in the result view and
// for the three find options. The options and the list of previous find
// texts live in the settings store; only an accepted dialog changes them.
// Main thread only.
class findDialog : public QDialog
{
    Q_OBJECT

public:
    explicit findDialog(QWidget *parent = nullptr);
    ~findDialog() override;

    // Runs the dialog modally. When it is accepted, text is the find text as
    // typed (not trimmed), the options are stored and the text is learnt
    // (see learnFindText); answers whether it was accepted.
    static bool askFindText(QString &text, QWidget *parent);

    // The list of previous find texts after text was used: text at the front,
    // later duplicates dropped, at most 50 entries. A text of spaces only is
    // not learnt.
    static void learnFindText(QStringList &history, const QString &text);

private:
    Ui::findDialog *ui;
};

#endif
