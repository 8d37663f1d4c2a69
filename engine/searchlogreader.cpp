#include "searchlogreader.h"

#include <QTextCodec>
#include <QTextDecoder>

namespace {

// Bytes read at a time; the encoding is judged from the first piece.
const qint64 pieceSize = 256 * 1024;

} // namespace

SearchLogReader::SearchLogReader(int detectSize)
    : detectSize(detectSize)
{
}

SearchLogReader::~SearchLogReader() = default;

bool SearchLogReader::open(const QString &path)
{
    if (path.isEmpty())
        return false;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray first = file.read(pieceSize);
    QTextCodec *codec = SearchLog::codecFor(first.constData(), first.size(), detectSize);
    decoder.reset(codec->makeDecoder());
    pending = decoder->toUnicode(first);
    fileDone = first.size() < pieceSize;
    // A file of fewer lines gives empty values; the body is then empty too.
    QString line;
    for (int i = 0; i < SearchLog::headerLines; ++i) {
        if (!takeLine(&line)) {
            if (fileDone) {
                // The last header line may lack its line end.
                if (pendingPos < pending.size())
                    log.setHeaderLine(i, pending.mid(pendingPos));
                pending.clear();
                pendingPos = 0;
                ended = true;
                break;
            }
            readPiece();
            --i;
            continue;
        }
        log.setHeaderLine(i, line);
    }
    return true;
}

bool SearchLogReader::readPiece()
{
    if (fileDone)
        return false;
    const QByteArray bytes = file.read(pieceSize);
    fileDone = bytes.size() < pieceSize;
    pending = pending.mid(pendingPos) + decoder->toUnicode(bytes);
    pendingPos = 0;
    return !bytes.isEmpty();
}

bool SearchLogReader::takeLine(QString *line)
{
    const int end = pending.indexOf(QLatin1Char('\n'), pendingPos);
    if (end < 0)
        return false;
    // A CR before the line feed is the other platform's line end.
    const int length = (end > pendingPos && pending.at(end - 1) == QLatin1Char('\r')) ? end - 1 - pendingPos
                                                                                      : end - pendingPos;
    *line = pending.mid(pendingPos, length);
    pendingPos = end + 1;
    return true;
}

void SearchLogReader::nextLines(int maxLines, QVector<QString> *lines)
{
    QString line;
    int taken = 0;
    while (!ended && taken < maxLines) {
        if (takeLine(&line)) {
            lines->append(line);
            ++taken;
        } else if (!readPiece()) {
            // The text after the last line feed is the last line, empty
            // when the body ends with a line feed.
            lines->append(pending.mid(pendingPos));
            pending.clear();
            pendingPos = 0;
            ended = true;
        }
    }
}
