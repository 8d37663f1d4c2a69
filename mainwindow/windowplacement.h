#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where the main window goes on the screen: the stored size and place, kept
// when they fit the screen's available area (the desktop less panels and
// task bars), else brought inside it, so the form and the status bar, where
// every message appears, are never off the screen. Main thread only.
class WindowPlacement
{
public:
    // The stored size before any screen is known: a width not above 600 or a
    // height not above 400 (a bad or missing value) becomes 800.
    static QSize correctedSize(const QSize &stored);
    // The window's geometry (without its frame) for a stored one: kept when
    // its frame lies inside the available area; otherwise a side larger than
    // the area takes 800 where that fits, else the area's, never below
    // minimum, and the window moves by the least that brings its frame in
    // (to the area's top left corner where it cannot fit).
    static QRect fitted(const QRect &stored, const QMargins &frame, const QSize &minimum,
                        const QRect &available);
    // The window's least size where room is the available area less the
    // frame: each side of the designed one where it fits; where it does not
    // but the form's own least size (formLeast, its layout's) does, none, so
    // that the layout's applies. A screen 1000 pixels wide at 100 dpi is 960
    // of Qt's scaled pixels, narrower than the designed least width of 1000.
    static QSize leastSize(const QSize &designed, const QSize &formLeast, const QSize &room);
    // Fits the window and its frame into the available area of the screen
    // under its centre (the primary screen when none is there), its least
    // size lowered to leastSize() there. Before the
    // first show the frame is not known yet: the style's title bar and
    // borders stand in for it.
    static void fit(QWidget *window);
};

#endif
