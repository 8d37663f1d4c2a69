#include "fileprobe.h"

#include <QFile>
#include <QVarLengthArray>

#include <cstring>

#include "engine/encodingdetection.h"
#include "platform/fileopen.h"

uint probeLength(qint64 fileSize, const ScanSettings &settings)
{
    const qint64 limit = qMax(settings.codechksize, 0);
    return uint(qMin(fileSize, limit));
}

int probeFileHead(qint64 fileSize, const uchar *head, uint length, const ScanSettings &settings)
{
    if (fileSize > qint64(settings.bigsize) * 1048576)
        return -2;
    // Without a single zero byte there is no zero run; memchr finds that out
    // faster than the run test.
    if (memchr(head, 0, length) && isBinarySample(head, length, settings.newfile_detectsize))
        return -2;
    int lineBreak = 2;
    bool bom = false;
    return autoDetectCode(head, length, &lineBreak, &bom, settings.newfile_detectsize);
}

int getFileCode(const QString &path, const ScanSettings &settings)
{
    FileOpen source;
    if (source.open(path) != FileOpen::Opened)
        return 0;
    QFile &file = source.file();
    const qint64 size = file.size();
    if (size > qint64(settings.bigsize) * 1048576)
        return -2;
    QVarLengthArray<uchar, 4096> head(int(probeLength(size, settings)));
    const qint64 got = head.size() > 0 ? file.read(reinterpret_cast<char *>(head.data()), head.size()) : 0;
    file.close();
    return probeFileHead(size, head.constData(), uint(qMax<qint64>(got, 0)), settings);
}
