#include "ownfileread.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "platform/fileopen.h"
#include "platform/ownfilenotices.h"

namespace {

QString lastRefusal;

// Bytes asked of the file at a time: a file that grows while it is read
// still ends at the bound.
const qint64 chunk = 64 * 1024;

void refuse(const QString &message, OwnFileRead::Report report)
{
    lastRefusal = message;
    if (report == OwnFileRead::Notify)
        OwnFileNotices::instance().report(message);
}

} // namespace

OwnFileRead::Status OwnFileRead::read(const QString &path, qint64 limit, bool wholeOnly, Report report,
                                      QByteArray *bytes)
{
    bytes->clear();
    FileOpen source;
    const Status opened = open(source, path, report);
    if (opened != Read)
        return opened;
    if (wholeOnly && source.openedSize() > limit) {
        refuse(QStringLiteral("大きすぎるので読み込みません（%L2 バイト）: %1")
                   .arg(path)
                   .arg(source.openedSize()),
               report);
        return Refused;
    }
    // One byte past the bound tells a file that grew beyond it.
    const qint64 wanted = wholeOnly ? limit + 1 : limit;
    QIODevice &in = source.stream();
    while (bytes->size() < wanted) {
        const QByteArray piece = in.read(qMin(chunk, wanted - bytes->size()));
        if (piece.isEmpty())
            break;
        bytes->append(piece);
    }
    if (wholeOnly && bytes->size() > limit) {
        bytes->clear();
        refuse(QStringLiteral("大きすぎるので読み込みません（%L2 バイトを超えています）: %1")
                   .arg(path)
                   .arg(limit),
               report);
        return Refused;
    }
    return Read;
}

OwnFileRead::Status OwnFileRead::open(FileOpen &source, const QString &path, Report report)
{
    lastRefusal.clear();
    switch (source.open(path)) {
    case FileOpen::Failed:
        if (source.error() == ENOENT || source.error() == ENOTDIR)
            return Missing;
        refuse(QStringLiteral("読み込めません: %1（%2）")
                   .arg(path, QString::fromLocal8Bit(std::strerror(source.error()))),
               report);
        return Refused;
    case FileOpen::NotRegular:
        refuse(QStringLiteral("通常のファイルではないので読み込みません: %1").arg(path), report);
        return Refused;
    case FileOpen::Opened:
        break;
    }
    return Read;
}

OwnFileRead::Status OwnFileRead::readAll(const QString &path, QByteArray *bytes, qint64 limit, Report report)
{
    return read(path, limit, true, report, bytes);
}

OwnFileRead::Status OwnFileRead::readStart(const QString &path, qint64 length, QByteArray *bytes,
                                           Report report)
{
    return read(path, length, false, report, bytes);
}

bool OwnFileRead::saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) == bytes.size())
        return out.commit();
    out.cancelWriting();
    return false;
}

QString OwnFileRead::lastMessage()
{
    return lastRefusal;
}
