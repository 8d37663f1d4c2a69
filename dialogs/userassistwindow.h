#ifndef USERASSISTWINDOW_H
#define USERASSISTWINDOW_H

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QMouseEvent;
class AssistTextEdit;

// One group of a help file: the balloon of the widget named `name`.
struct AssistEntry
{
    QString name;
    QStringList window; // x and y offset from the widget, width, height
    QStringList pieces; // rich text, joined as they are
    QColor border;
    QColor back;
    QColor text;
};

// Where the line from a balloon to its widget goes: a box with a line
// along one diagonal, falling (top-left to bottom-right) or rising
// (bottom-left to top-right). No line when the two overlap.
struct AssistConnector
{
    bool drawn = false;
    QRect box;
    bool falling = true;
};

// A help balloon: a frameless window with a rounded frame around rich
// text, placed beside its target widget in the owner (a dialog) and joined
// to it by a thin line. The user drags it by its text and resizes it with
// its size grip; each new place and size is written back to the help file.
// It follows the owner when the owner moves, and asks for the whole set to
// close when the owner is resized. Main thread only.
class UserAssistWindow : public QDialog
{
    Q_OBJECT
public:
    // entry.window must hold four numbers (UserAssist checks it).
    UserAssistWindow(const QString &helpFile, const AssistEntry &entry, QWidget *owner);

    // The balloon's place in screen coordinates from a help file's window
    // values (offset from target, width, height): each offset at most the
    // screen's width or height either way, width and height from
    // minimumSide to the screen's. target lies on the screen.
    static QRect placeFor(const QRect &target, const QStringList &window, const QRect &screen);
    static constexpr int minimumSide = 1;

    // The line between a balloon and its target, both in screen coordinates.
    static AssistConnector connectorFor(const QRect &balloon, const QRect &target);

    // Hides and destroys the balloon, once; a balloon busy with one of its
    // own events is destroyed only after that event.
    bool isClosing() const { return closing; }
    void closeBalloon();

signals:
    void UserAssistWindowAllClose();

public slots:
    void onMousePressed(QMouseEvent *event);
    void onMouseMove(QMouseEvent *event);
    void onMouseReleased(QMouseEvent *);
    void WidgetNameParaWirte();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawConnector();
    void showBesideTarget();
    QPoint ownerOrigin() const;
    // The available area of the owner's screen, which bounds every balloon.
    QRect screenArea() const;

    QPoint pressPoint;
    bool dragging = false;
    QRect place;      // the balloon in screen coordinates
    QRect targetRect; // the target in screen coordinates, moved with the owner
    QWidget *connector = nullptr;
    bool closing = false;
    int handlingEvents = 0; // depth of this balloon's own event handling
    QPoint ownerPos;
    QWidget *owner;
    QWidget *container = nullptr;
    AssistTextEdit *textEdit = nullptr;
    QString helpFile;
    QString name;
};

#endif
