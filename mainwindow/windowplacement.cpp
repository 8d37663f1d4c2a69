#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

const int fallbackSide = 800;

// One side of the window: its length and its start along the area.
struct Span
{
    int start;
    int length;
};

// One side of the window fitted into the area's: longer than the room the
// frame leaves, it takes 800 where that fits, else the room, never less
// than minimum; then its frame moves by the least that brings it inside, or
// to the area's start where it cannot fit. leading and trailing are the
// frame's margins on that side.
Span fittedSpan(Span window, int leading, int trailing, int minimum, Span area)
{
    const int room = area.length - leading - trailing;
    if (window.length > room)
        window.length = fallbackSide <= room ? fallbackSide : room;
    window.length = std::max(window.length, minimum);
    const int frameStart = window.start - leading;
    const int frameLength = window.length + leading + trailing;
    const int lastStart = area.start + area.length - frameLength;
    const int start = std::max(area.start, std::min(frameStart, lastStart));
    return {start + leading, window.length};
}

// The frame around the window: as the window system reports it once the
// window is shown, before that a title bar and borders of the style's sizes,
// so that a fit made before the first show leaves room for them.
QMargins frameOf(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    if (outer != inner)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(border, title + border, border, border);
}

} // namespace

QSize WindowPlacement::correctedSize(const QSize &stored)
{
    return QSize(stored.width() > 600 ? stored.width() : fallbackSide,
                 stored.height() > 400 ? stored.height() : fallbackSide);
}

QRect WindowPlacement::fitted(const QRect &stored, const QMargins &frame, const QSize &minimum,
                              const QRect &available)
{
    if (available.contains(stored.marginsAdded(frame)))
        return stored;
    const Span x = fittedSpan({stored.x(), stored.width()}, frame.left(), frame.right(), minimum.width(),
                              {available.x(), available.width()});
    const Span y = fittedSpan({stored.y(), stored.height()}, frame.top(), frame.bottom(), minimum.height(),
                              {available.y(), available.height()});
    return QRect(x.start, y.start, x.length, y.length);
}

QSize WindowPlacement::leastSize(const QSize &designed, const QSize &formLeast, const QSize &room)
{
    const auto side = [](int designed, int formLeast, int room) {
        return designed <= room || formLeast > room ? designed : 0;
    };
    return QSize(side(designed.width(), formLeast.width(), room.width()),
                 side(designed.height(), formLeast.height(), room.height()));
}

void WindowPlacement::fit(QWidget *window)
{
    const QRect stored = window->geometry();
    QScreen *screen = QGuiApplication::screenAt(stored.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins margins = frameOf(window);
    const QRect available = screen->availableGeometry();
    const QSize room = available.marginsRemoved(margins).size();
    const QSize designed = window->minimumSize();
    window->setMinimumSize(leastSize(designed, window->minimumSizeHint(), room));
    // A window fitted anew is still as large as the part of the designed
    // least size that the screen has room for.
    const QRect placed
        = fitted(stored, margins, window->minimumSizeHint().expandedTo(designed.boundedTo(room)), available);
    if (placed == stored)
        return;
    window->resize(placed.size());
    // A window is moved by its frame's corner.
    window->move(placed.topLeft() - QPoint(margins.left(), margins.top()));
}
