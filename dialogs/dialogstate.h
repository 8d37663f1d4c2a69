#ifndef DIALOGSTATE_H
#define DIALOGSTATE_H

#include <QByteArray>
#include <QSize>
#include <QVariant>

class QSplitter;

// Checks of a dialog's stored size and splitter states before Qt is given
// them: a damaged ini file must not make the toolkit allocate without bound
// (a splitter state's list count read as billions) or open a window larger
// than the screen. What does not pass is ignored. Any thread.
class DialogState
{
public:
    // Whether state has the layout QSplitter::saveState writes (versions 0
    // and 1): its mark, a list of exactly `count` sizes each between 0 and
    // `extent`, a sane handle width, flags of 0 or 1, the given orientation,
    // and nothing after.
    static bool isSoundSplitterState(const QByteArray &state, int count, Qt::Orientation orientation,
                                     int extent);

    // The stored size when it is a size no larger than the screen (and not
    // empty); else the fallback.
    static QSize soundSize(const QVariant &stored, const QSize &fallback, const QSize &screen);

    // Restores the splitter from state when it passes isSoundSplitterState
    // for that splitter's widgets and orientation, extent the screen's side
    // along it; returns whether it did.
    static bool restoreSplitter(QSplitter *splitter, const QByteArray &state, const QSize &screen);
};

#endif
