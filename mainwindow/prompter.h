#ifndef PROMPTER_H
#define PROMPTER_H

#include <QMessageBox>
#include <QString>

// Every question and message box of the main window goes through one of
// these, handed to the window when it is built: the program shows real boxes
// (MessageBoxPrompter), a test answers them itself. The window calls it from
// its destructor too, which is why this is an object of its own and not a
// virtual function of the window. Main thread only.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Shows text with the given buttons in a box titled "morfind" and
    // returns the button chosen.
    virtual QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
        = 0;
};

#endif
