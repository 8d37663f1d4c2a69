#ifndef NATIVEEVENTFILTER_H
#define NATIVEEVENTFILTER_H

#include <QAbstractNativeEventFilter>
#include <QObject>

// Turns the sibling tools' broadcast window message ("moredit broadcast
// message": the keyword history changed) into the signal BoradCastMessage.
// The message this process sent itself, and every other native event, is
// passed on unhandled. Made on the main thread, whose id it keeps; native
// events arrive there.
class NativeEventFilter : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit NativeEventFilter(QObject *parent = nullptr);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

signals:
    // thid: the sending thread; cmd: the sender's command number, passed on
    // as it came.
    void BoradCastMessage(uint thid, uint cmd);

private:
    quint32 messageId;
    quint32 ownThreadId;
};

#endif
