#include "nativeeventfilter.h"

#include "platform/threadcalls.h"
#include "platform/windowmessages.h"

NativeEventFilter::NativeEventFilter(QObject *parent)
    : QObject(parent)
    , messageId(registerWindowMessage("moredit broadcast message"))
    , ownThreadId(static_cast<quint32>(currentThreadId()))
{
}

bool NativeEventFilter::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto *msg = static_cast<const WindowMessage *>(message);
    if (msg->message != messageId)
        return false;
    if (msg->wParam == quint64(ownThreadId))
        return false;
    emit BoradCastMessage(uint(msg->wParam & 0xFFFFFFFFu), uint(quint64(msg->lParam) & 0xFFFFFFFFu));
    return true;
}
