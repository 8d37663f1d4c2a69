#include "lineblockreader.h"

#include <QIODevice>

#include <cstring>

#include "engine/encodingdetection.h"
#include "engine/iso2022decoder.h"
#include "engine/searchtypes.h"
#include "engine/textdecoder.h"

namespace {

// Offset just past the last line break of data, or 0 when there is none. A
// CR at the very end may be the first half of a CRLF whose LF is not read
// yet, so it does not end a line before the next window is seen (at the
// file's end it does).
qsizetype afterLastBreak(const char *data, qsizetype size, bool atEnd)
{
    const void *lf = memrchr(data, '\n', size_t(size));
    const qsizetype from = lf ? static_cast<const char *>(lf) - data + 1 : 0;
    // A CR after the last LF ends a line of its own.
    const qsizetype crArea = atEnd ? size - from : size - from - 1;
    const void *cr = crArea > 0 ? memrchr(data + from, '\r', size_t(crArea)) : nullptr;
    return cr ? static_cast<const char *>(cr) - data + 1 : from;
}

qsizetype afterLastBreak(const QString &text, bool atEnd)
{
    const QChar *d = text.constData();
    const qsizetype size = text.size();
    for (qsizetype k = size; k > 0; --k) {
        const ushort c = d[k - 1].unicode();
        if (c == '\n' || (c == '\r' && (k < size || atEnd)))
            return k;
    }
    return 0;
}

// Offset of the first byte above 0x7F or ESC in data, or -1.
qsizetype firstDeciding(const char *data, qsizetype size)
{
    return firstDecidingByte(reinterpret_cast<const uchar *>(data), 0, size);
}

} // namespace

LineBlockReader::LineBlockReader(QIODevice &file, const QByteArray &head, QTextCodec *codec, qint64 limit,
                                 int window, bool countingBreaks, uint sampleLength, int detectsize)
    : file(file)
    , codec(codec)
    , limit(limit)
    , window(window)
    , countingBreaks(countingBreaks)
    , sampleLength(sampleLength)
    , detectsize(detectsize)
    , cutInBytes(TextDecoder::linesCutInBytes(TextDecoder::formOf(codec)))
    , wideByUnits(TextDecoder::unitSize(TextDecoder::formOf(codec)) > 1)
    , total(head.size())
{
    if (TextDecoder::isIso2022(codec))
        jis.reset(new Iso2022Decoder(codec));
    // Decoded at the first block: a reader made for a file that turns out
    // to be read whole costs nothing.
    buffer = head;
    // The rule of autoDetectCodePastAscii: a plain sample, and no deciding
    // byte in the rest of head either. A deciding byte past the sample with
    // fewer bytes after it in head than the rules look at was judged on a
    // cut stretch (a lone lead byte at the head's end reads as another
    // encoding's): it is judged again on the whole stretch.
    if (cutInBytes) {
        const uint sample = uint(qMin<qsizetype>(head.size(), sampleLength));
        const qsizetype at = firstDeciding(head.constData(), head.size());
        const bool cutStretch = at >= qsizetype(sampleLength) && head.size() - at < qsizetype(sampleLength);
        undecided = (at < 0 || cutStretch) && !memchr(head.constData(), 0, sample);
    }
}

LineBlockReader::~LineBlockReader() = default;

// Hands out the first n pending bytes.
void LineBlockReader::consume(qsizetype n)
{
    const char *data = pendingData();
    if (undecided) {
        if (n >= qsizetype(sampleLength))
            plainTail = QByteArray(data + n - sampleLength, int(sampleLength));
        else
            plainTail = (plainTail + QByteArray::fromRawData(data, int(n))).right(int(sampleLength));
    }
    pendingFrom += n;
    handedOut += n;
}

// Decides the encoding on the stretch around pending byte at, the file's
// first byte above 0x7F or ESC, and reads the rest of the file in it. The
// wide forms cannot start inside a file, so such an answer keeps the ASCII
// reading.
void LineBlockReader::decide(qsizetype at)
{
    undecided = false;
    const char *data = pendingData();
    const qsizetype before = qMin<qsizetype>(at, sampleLength);
    QByteArray sample
        = (plainTail + QByteArray::fromRawData(data + at - before, int(before))).right(int(sampleLength));
    plainTail.clear();
    sample.append(data + at, int(qMin<qsizetype>(pendingSize() - at, sampleLength)));
    int lineBreak = LineBreak::CrLf;
    bool bom = false;
    const int code = autoDetectCodePastAscii(reinterpret_cast<const uchar *>(sample.constData()),
                                             sample.size(), sampleLength, &lineBreak, &bom, detectsize);
    QTextCodec *found = TextDecoder::codecFor(code, sample.constData(), sample.size());
    const TextDecoder::Form form = TextDecoder::formOf(found);
    if (TextDecoder::unitSize(form) > 1)
        return;
    codec = found;
    if (TextDecoder::isIso2022(codec))
        jis.reset(new Iso2022Decoder(codec));
    laterCodeSet = code;
    laterLineBreak = lineBreak;
    longState.reset();
    if (!TextDecoder::linesCutInBytes(form)) {
        cutInBytes = false;
        pendingText = decodeNext(data, pendingSize(), eof);
        dropBuffer();
    }
}

// The text of the file's next bytes in a decoded form, read with the one
// state of the whole file. final: no bytes follow.
QString LineBlockReader::decodeNext(const char *data, qsizetype size, bool final)
{
    if (jis) {
        QString text;
        if (jis->decode(data, size, final, &text))
            return text;
        const QByteArray rest = jis->handOver(&state);
        jis.reset();
        return text + codec->toUnicode(rest.constData(), rest.size(), &state);
    }
    const int unit = TextDecoder::unitSize(TextDecoder::formOf(codec));
    if (wideByUnits && (final || size % unit == 0)) {
        QString text;
        if (TextDecoder::decodeWide(TextDecoder::formOf(codec), data, size, !readBefore, &text)) {
            readBefore = readBefore || size >= unit;
            return text;
        }
    }
    if (wideByUnits) {
        // The codec goes on from here, past the mark the start may have had.
        wideByUnits = false;
        if (readBefore)
            state.flags |= QTextCodec::IgnoreHeader;
    }
    return codec->toUnicode(data, int(size), &state);
}

// Reads up to a window of the file into data, as many reads as it takes;
// the bytes read.
qint64 LineBlockReader::readWindow(char *data)
{
    qint64 got = 0;
    while (got < window) {
        const qint64 n = file.read(data + got, window - got);
        if (n <= 0) {
            eof = true;
            break;
        }
        got += n;
    }
    return got;
}

// Makes room for a window after the pending bytes: they are moved to the
// front of the buffer, which is the reader's own from the first read on (the
// head is the caller's) and keeps its size from then on.
char *LineBlockReader::roomForWindow()
{
    const qsizetype keep = pendingSize();
    const qsizetype needed = keep + window;
    if (!ownBuffer || buffer.capacity() < needed) {
        QByteArray room;
        room.reserve(int(qMax<qsizetype>(needed, 2 * qsizetype(window))));
        room.append(pendingData(), int(keep));
        buffer = room;
        ownBuffer = true;
    } else if (pendingFrom > 0) {
        memmove(buffer.data(), buffer.constData() + pendingFrom, size_t(keep));
    }
    pendingFrom = 0;
    buffer.resize(int(needed));
    return buffer.data() + keep;
}

void LineBlockReader::dropBuffer()
{
    buffer = QByteArray();
    pendingFrom = 0;
    ownBuffer = false;
}

// Appends the next window of the file to the pending bytes or text; false
// at the end of the file. The forms cut in the bytes are read straight into
// the buffer their blocks are handed out from.
bool LineBlockReader::readMore()
{
    if (eof)
        return false;
    qint64 got = 0;
    if (cutInBytes) {
        got = readWindow(roomForWindow());
        buffer.resize(int(buffer.size() - window + got));
    } else {
        chunk.resize(window);
        got = readWindow(chunk.data());
    }
    total += got;
    if (total > limit) {
        tooLarge = true;
        eof = true;
        done = true;
        return false;
    }
    if (!cutInBytes)
        pendingText += decodeNext(chunk.constData(), got, eof);
    return got > 0;
}

QString LineBlockReader::decodeLongPart(const char *data, qsizetype size)
{
    if (!longState)
        longState.reset(new QTextCodec::ConverterState(atStart ? QTextCodec::DefaultConversion
                                                               : QTextCodec::IgnoreHeader));
    QString text = codec->toUnicode(data, int(size), longState.get());
    TextDecoder::replaceLoneSurrogates(text);
    return text;
}

bool LineBlockReader::next(Block &block)
{
    if (done)
        return false;
    block = Block();
    if (!cutInBytes && !buffer.isNull()) {
        pendingText = decodeNext(pendingData(), pendingSize(), eof);
        dropBuffer();
    }
    const bool got = cutInBytes ? nextBytes(block) : nextText(block);
    block.codec = codec;
    if (got && block.kind != LongPart)
        atStart = false;
    return got && !tooLarge;
}

bool LineBlockReader::nextBytes(Block &block)
{
    for (;;) {
        if (tooLarge)
            return false;
        const char *data = pendingData();
        const qsizetype size = pendingSize();
        if (undecided) {
            const qsizetype at = firstDeciding(data, size);
            if (at >= 0) {
                // With the bytes after it that the rules look at.
                if (!eof && size < at + qsizetype(sampleLength)) {
                    readMore();
                    continue;
                }
                decide(at);
                if (!cutInBytes)
                    return nextText(block);
                continue;
            }
        }
        if (!inLong) {
            const qsizetype cut = eof ? size : afterLastBreak(data, size, false);
            if (cut > 0 || eof) {
                block.kind = Bytes;
                block.atStart = atStart;
                block.last = eof;
                block.offset = handedOut;
                block.bytes = QByteArray::fromRawData(data, int(cut));
                if (countingBreaks)
                    block.breaks = TextDecoder::countByteBreaks(block.bytes.constData(), block.bytes.size());
                consume(cut);
                done = eof;
                return true;
            }
            if (size >= window)
                inLong = true;
            else
                readMore();
            continue;
        }
        // A long line: its text up to the first break, or a window of it.
        block.offset = handedOut;
        const void *lf = memchr(data, '\n', size_t(size));
        const qsizetype lfAt = lf ? static_cast<const char *>(lf) - data : size;
        const void *cr = memchr(data, '\r', size_t(lfAt));
        const qsizetype brk = cr ? static_cast<const char *>(cr) - data : (lf ? lfAt : -1);
        const bool crlfUnknown = brk >= 0 && data[brk] == '\r' && brk + 1 == size && !eof;
        if (brk >= 0 && !crlfUnknown) {
            const int breakLength = data[brk] == '\r' && brk + 1 < size && data[brk + 1] == '\n' ? 2 : 1;
            block.kind = LongPart;
            // The break goes through the decoder too, so that a sequence cut
            // off by it decodes as in the whole text.
            block.text = decodeLongPart(data, brk + 1);
            block.text.chop(1);
            block.lineEnds = true;
            block.breaks = 1;
            consume(brk + breakLength);
            inLong = false;
            longState.reset();
            atStart = false;
            return true;
        }
        if (eof) {
            block.kind = LongPart;
            block.text = decodeLongPart(data, size);
            block.lineEnds = true;
            consume(size);
            done = true;
            return true;
        }
        if (size >= window) {
            const qsizetype take = qMin<qsizetype>(brk >= 0 ? brk : size, window);
            block.kind = LongPart;
            block.text = decodeLongPart(data, take);
            consume(take);
            return true;
        }
        readMore();
    }
}

bool LineBlockReader::nextText(Block &block)
{
    for (;;) {
        if (tooLarge)
            return false;
        const qsizetype size = pendingText.size();
        if (!inLong) {
            const qsizetype cut = eof ? size : afterLastBreak(pendingText, false);
            if (cut > 0 || eof) {
                block.kind = Text;
                block.last = eof;
                block.text = pendingText.left(int(cut));
                pendingText.remove(0, int(cut));
                TextDecoder::prepareText(block.text);
                if (countingBreaks)
                    block.breaks = block.text.count(QLatin1Char('\n'));
                done = eof;
                return true;
            }
            if (size >= window)
                inLong = true;
            else
                readMore();
            continue;
        }
        const QChar *d = pendingText.constData();
        qsizetype brk = -1;
        for (qsizetype k = 0; k < size; ++k) {
            if (d[k] == QLatin1Char('\n') || d[k] == QLatin1Char('\r')) {
                brk = k;
                break;
            }
        }
        const bool crlfUnknown = brk >= 0 && d[brk] == QLatin1Char('\r') && brk + 1 == size && !eof;
        if (brk >= 0 && !crlfUnknown) {
            const int breakLength
                = d[brk] == QLatin1Char('\r') && brk + 1 < size && d[brk + 1] == QLatin1Char('\n') ? 2 : 1;
            block.kind = LongPart;
            block.text = pendingText.left(int(brk));
            TextDecoder::replaceLoneSurrogates(block.text);
            block.lineEnds = true;
            block.breaks = 1;
            pendingText.remove(0, int(brk + breakLength));
            inLong = false;
            return true;
        }
        if (eof) {
            block.kind = LongPart;
            block.text = pendingText;
            TextDecoder::replaceLoneSurrogates(block.text);
            block.lineEnds = true;
            pendingText.clear();
            done = true;
            return true;
        }
        if (size >= window) {
            // A surrogate pair or a CRLF is never split between two parts.
            qsizetype take = qMin<qsizetype>(brk >= 0 ? brk : size, window);
            if (take > 0 && QChar::isHighSurrogate(d[take - 1].unicode()))
                --take;
            block.kind = LongPart;
            block.text = pendingText.left(int(take));
            TextDecoder::replaceLoneSurrogates(block.text);
            pendingText.remove(0, int(take));
            return true;
        }
        readMore();
    }
}
