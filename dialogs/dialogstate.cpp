#include "dialogstate.h"

#include <QSplitter>

namespace {

// QSplitter's mark at the start of a state.
const quint32 splitterMark = 0xff;
// Handle widths the toolkit would take from a state: -1 is its default.
const int widestHandle = 256;

// Big-endian fields of a state, read in turn; a read past the end fails.
class StateReader
{
public:
    explicit StateReader(const QByteArray &bytes)
        : bytes(bytes)
    {
    }

    bool word(qint64 *value)
    {
        if (at + 4 > bytes.size())
            return false;
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | uchar(bytes.at(at++));
        *value = qint32(v);
        return true;
    }
    bool flag() { return at < bytes.size() && uchar(bytes.at(at++)) <= 1; }
    bool atEnd() const { return at == bytes.size(); }

private:
    const QByteArray &bytes;
    int at = 0;
};

} // namespace

bool DialogState::isSoundSplitterState(const QByteArray &state, int count, Qt::Orientation orientation,
                                       int extent)
{
    StateReader in(state);
    qint64 mark = 0, version = 0, listed = 0;
    if (!in.word(&mark) || quint32(mark) != splitterMark || !in.word(&version) || version < 0 || version > 1)
        return false;
    // The count is checked before any size is looked at: it is what a
    // damaged byte turns into an allocation of gigabytes.
    if (!in.word(&listed) || listed != count)
        return false;
    for (qint64 i = 0; i < listed; ++i) {
        qint64 size = 0;
        if (!in.word(&size) || size < 0 || size > extent)
            return false;
    }
    qint64 handle = 0, stored = 0;
    if (!in.flag() || !in.word(&handle) || handle < -1 || handle > widestHandle || !in.flag()
        || !in.word(&stored) || stored != orientation)
        return false;
    if (version >= 1 && !in.flag())
        return false;
    return in.atEnd();
}

QSize DialogState::soundSize(const QVariant &stored, const QSize &fallback, const QSize &screen)
{
    if (stored.canConvert<QSize>()) {
        const QSize size = stored.toSize();
        if (size.width() > 0 && size.height() > 0 && size.width() <= screen.width()
            && size.height() <= screen.height())
            return size;
    }
    return fallback;
}

bool DialogState::restoreSplitter(QSplitter *splitter, const QByteArray &state, const QSize &screen)
{
    const Qt::Orientation orientation = splitter->orientation();
    const int extent = orientation == Qt::Horizontal ? screen.width() : screen.height();
    if (!isSoundSplitterState(state, splitter->count(), orientation, extent))
        return false;
    return splitter->restoreState(state);
}
