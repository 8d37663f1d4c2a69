// A search log of any bytes: the reader loads what it can, every line within
// its limit, and reads the file exactly once.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <cstdint>
#include <cstdlib>

#include "engine/searchlogreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir scratch;
    const QString path = scratch.filePath("morfind.log");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    SearchLogReader reader(2048);
    if (!reader.open(path))
        std::abort();
    QVector<QString> lines;
    while (!reader.atEnd()) {
        lines.clear();
        reader.nextLines(800, &lines);
        for (const QString &line : qAsConst(lines)) {
            if (line.size() > SearchLogReader::lineLimit + SearchLogReader::cutMark(qint64(size)).size())
                std::abort();
        }
    }
    if (reader.bytesRead() != qint64(size))
        std::abort();
    return 0;
}
