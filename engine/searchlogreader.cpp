#include "searchlogreader.h"

#include <QTextCodec>
#include <QTextDecoder>

#include "platform/ownfileread.h"

namespace {

// Bytes read at a time; the encoding is judged from the first piece.
const qint64 pieceSize = 256 * 1024;

// Characters from `from` to `to`: a surrogate pair counts once.
qint64 characters(const QString &text, int from, int to)
{
    qint64 count = 0;
    for (int i = from; i < to; ++i)
        count += text.at(i).isLowSurrogate() ? 0 : 1;
    return count;
}

} // namespace

SearchLogReader::SearchLogReader(int detectSize)
    : detectSize(detectSize)
{
}

SearchLogReader::~SearchLogReader() = default;

QString SearchLogReader::cutMark(qint64 cut)
{
    return QStringLiteral("…（以下省略: %L1 文字）").arg(cut);
}

bool SearchLogReader::open(const QString &path)
{
    if (path.isEmpty() || OwnFileRead::open(source, path) != OwnFileRead::Read)
        return false;
    QByteArray first;
    while (first.size() < pieceSize) {
        const QByteArray more = source.stream().read(pieceSize - first.size());
        if (more.isEmpty())
            break;
        first += more;
    }
    bytesSoFar = first.size();
    QTextCodec *codec = SearchLog::codecFor(first.constData(), first.size(), detectSize);
    decoder.reset(codec->makeDecoder());
    pending = decoder->toUnicode(first);
    fileDone = first.size() < pieceSize;
    // A file of fewer lines gives empty values; the body is then empty too.
    QString line;
    for (int i = 0; i < SearchLog::headerLines; ++i) {
        if (takeLine(&line)) {
            log.setHeaderLine(i, line);
        } else if (!readPiece()) {
            // The last header line may lack its line end.
            line = lastLine();
            if (!line.isEmpty())
                log.setHeaderLine(i, line);
            ended = true;
            break;
        } else {
            --i;
        }
    }
    return true;
}

bool SearchLogReader::readPiece()
{
    if (fileDone)
        return false;
    const QByteArray bytes = source.stream().read(pieceSize);
    bytesSoFar += bytes.size();
    fileDone = bytes.isEmpty();
    // What was handed out goes; the rest is less than a line's limit (or a
    // CR kept while a cut line is counted), so the move stays small.
    if (pendingPos > 0) {
        pending.remove(0, pendingPos);
        scanFrom -= pendingPos;
        pendingPos = 0;
    }
    pending += decoder->toUnicode(bytes);
    return !bytes.isEmpty();
}

void SearchLogReader::startCut()
{
    int keep = lineLimit;
    if (pending.at(pendingPos + keep - 1).isHighSurrogate())
        --keep;
    kept = pending.mid(pendingPos, keep);
    cutting = true;
    cutCount = 0;
    pendingPos += keep;
}

void SearchLogReader::countCut(int stop)
{
    cutCount += characters(pending, pendingPos, stop);
    pendingPos = stop;
}

bool SearchLogReader::takeLine(QString *line)
{
    const int end = pending.indexOf(QLatin1Char('\n'), scanFrom);
    scanned += (end < 0 ? pending.size() : end + 1) - scanFrom;
    if (end < 0) {
        scanFrom = pending.size();
        if (!cutting && pending.size() - pendingPos > lineLimit)
            startCut();
        if (cutting) {
            // A CR at the end may be the first half of a line end.
            const bool cr = !pending.isEmpty() && pending.endsWith(QLatin1Char('\r'));
            countCut(pending.size() - (cr ? 1 : 0));
        }
        return false;
    }
    // A CR before the line feed is the other platform's line end.
    const int stop = (end > pendingPos && pending.at(end - 1) == QLatin1Char('\r')) ? end - 1 : end;
    if (!cutting && stop - pendingPos > lineLimit)
        startCut();
    if (cutting) {
        countCut(stop);
        *line = kept + cutMark(cutCount);
        kept.clear();
        cutting = false;
    } else {
        *line = pending.mid(pendingPos, stop - pendingPos);
    }
    pendingPos = scanFrom = end + 1;
    return true;
}

QString SearchLogReader::lastLine()
{
    if (!cutting && pending.size() - pendingPos > lineLimit)
        startCut();
    QString line;
    if (cutting) {
        countCut(pending.size());
        line = kept + cutMark(cutCount);
        kept.clear();
        cutting = false;
    } else {
        line = pending.mid(pendingPos);
    }
    pending.clear();
    pendingPos = scanFrom = 0;
    return line;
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
            lines->append(lastLine());
            ended = true;
        }
    }
}
