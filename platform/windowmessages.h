#ifndef WINDOWMESSAGES_H
#define WINDOWMESSAGES_H

#include <QtGlobal>

// The window messages the sibling tools announce a changed keyword history
// with. A native event filter receives them as the event type
// "windows_generic_MSG" with a message laid out as below; the windowing
// systems of this machine deliver none, so the tools meet through the
// history file instead and this is what the filter's rules are written for.
struct WindowMessage
{
    void *hwnd;
    quint32 message;
    quint64 wParam;
    qint64 lParam;
    quint32 time;
    qint32 x;
    qint32 y;
};

// The message id for name. Every process that registers the same name gets
// the same id, taken from the range of registered messages (0xC000 to
// 0xFFFF). Any thread.
quint32 registerWindowMessage(const char *name);

#endif
