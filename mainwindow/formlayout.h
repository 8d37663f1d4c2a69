#ifndef FORMLAYOUT_H
#define FORMLAYOUT_H

#include <QObject>

namespace Ui {
class MainWindow;
}

// The sizes of the input form that leave the window's height to the two
// views and keep it steady while a search runs: the path field as tall as
// its lines (two to six, then it scrolls), the search button as wide as the
// widest of its texts, the key hint a little smaller, wrapped only at its
// spaces, and smaller still on a screen too narrow for it. Main thread
// only.
class FormLayout : public QObject
{
    Q_OBJECT
public:
    static constexpr int minPathLines = 2;
    static constexpr int maxPathLines = 6;

    explicit FormLayout(Ui::MainWindow *ui);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitPathField();
    void fixSearchButtonWidth();
    void fitKeyHint();

    Ui::MainWindow *ui;
};

#endif
