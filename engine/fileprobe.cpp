// The probe of a file's start: the size limit, the binary test and the
// encoding, as the loaders judge them.
#include "fileprobe.h"

#include <QFile>

#include <cstring>

#include "engine/encodingdetection.h"
#include "engine/searchtypes.h"
#include "platform/fileopen.h"

uint probeLength(qint64 fileSize, const ScanSettings &settings)
{
    // A negative codechksize counts as 0, so the cast below cannot wrap to a huge length.
    const qint64 limit = qMax(settings.codechksize, 0);
    return uint(qMin(fileSize, limit));
}

int getFileCode(const QString &path, const ScanSettings &settings)
{
    FileOpen source;
    if (source.open(path) != FileOpen::Opened)
        return CodeSet::Default;
    QFile &file = source.file();
    if (file.size() > qint64(settings.bigsize) * 1048576)
        return CodeSet::Binary;
    const QByteArray bytes = file.read(scanWindow);
    file.close();
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    const uint head = probeLength(bytes.size(), settings);
    // Without a single zero byte there is no zero run; memchr finds that out
    // faster than the run test.
    if (memchr(data, 0, head) && isBinarySample(data, head, settings.newfile_detectsize))
        return CodeSet::Binary;
    int lineBreak = LineBreak::CrLf;
    bool bom = false;
    return autoDetectCodePastAscii(data, bytes.size(), head, &lineBreak, &bom, settings.newfile_detectsize);
}
