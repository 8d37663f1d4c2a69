#ifndef BYTESOURCE_H
#define BYTESOURCE_H

#include <QString>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

#include "engine/rawlines.h"
#include "engine/textdecoder.h"
#include "platform/wordbreak.h"

// Lines of raw bytes in a form whose lines are cut in the bytes. Without a
// lone CR in the block every line ends at a 0x0A byte (a CR before it goes
// with the line); with one, a CR ends a line too, and a CRLF is one break.
// Finder: a ByteFinder or a LiteralSet.
template <class Finder>
struct ByteSource
{
    const char *data;
    qsizetype bytes;
    QTextCodec *codec;
    const Finder &finder;
    bool atStart;
    bool loneCr;
    qint64 offset; // of data's first byte in the file, or -1
    // A plain whole word whose occurrences are the finder's, with ASCII
    // characters at both ends, in a form where a byte below 0x80 is always
    // that character: its length in bytes (0: none) and whether its first
    // and last characters are word characters.
    int wordLength;
    bool firstWord, lastWord;

    // Whether an end of an occurrence beside the byte outside it may be a
    // word end: always beside a byte above 0x7F (the decoded line decides)
    // and at a line's edge; else the word-character rule.
    static bool edgeMayHold(uchar outside, bool insideWord)
    {
        if (outside >= 0x80 || outside == '\n' || outside == '\r')
            return true;
        return WordBreak::isWordCharacter(QChar(outside)) != insideWord;
    }
    bool mayBeWord(qsizetype at) const
    {
        return edgeMayHold(at > 0 ? uchar(data[at - 1]) : uchar('\n'), firstWord)
               && edgeMayHold(at + wordLength < bytes ? uchar(data[at + wordLength]) : uchar('\n'), lastWord);
    }

    qsizetype size() const { return bytes; }
    qint64 offsetOf(qsizetype start, int) const
    {
        if (offset < 0)
            return -1;
        return offset + start
               + (start == 0 ? RawLines::markLength(data, bytes, TextDecoder::formOf(codec), atStart) : 0);
    }
    // An occurrence that cannot be a whole word is passed over: its line
    // is not decoded for it.
    qsizetype findCandidate(qsizetype from, qsizetype *reach) const
    {
        qsizetype at = finder.find(data, bytes, from);
        while (at >= 0 && wordLength > 0 && !mayBeWord(at))
            at = finder.find(data, bytes, at + 1);
        *reach = at;
        return at;
    }
    // A CR that is the first half of a CRLF is found after its LF, which
    // lies nearer to pos; so the later of the two bytes ends the line before.
    qsizetype lineStart(qsizetype pos, qsizetype floor) const
    {
        if (pos <= floor)
            return floor;
        const void *nl = memrchr(data + floor, '\n', size_t(pos - floor));
        qsizetype start = nl ? (static_cast<const char *>(nl) - data) + 1 : floor;
        if (loneCr) {
            const void *cr = memrchr(data + start, '\r', size_t(pos - start));
            if (cr)
                start = (static_cast<const char *>(cr) - data) + 1;
        }
        return start;
    }
    // Every range counted begins and ends at a line's start (or the block's
    // end, where a CR ends a line of its own), so the raw count of the bytes
    // is the count of the lines: a CR of a CRLF is never counted apart from
    // its LF, and without a lone CR in the block only LFs are counted.
    int countBreaks(qsizetype from, qsizetype to) const
    {
        return int(TextDecoder::countByteBreaks(data + from, to - from));
    }
    qsizetype lineEnd(qsizetype from) const
    {
        const void *nl = memchr(data + from, '\n', size_t(bytes - from));
        const qsizetype lf = nl ? static_cast<const char *>(nl) - data : bytes;
        if (!loneCr)
            return lf;
        const void *cr = memchr(data + from, '\r', size_t(lf - from));
        return cr ? static_cast<const char *>(cr) - data : lf;
    }
    // Where the line after the one ending at end begins.
    qsizetype nextLine(qsizetype end) const
    {
        const bool crlf = loneCr && data[end] == '\r' && end + 1 < bytes && data[end + 1] == '\n';
        return end + (crlf ? 2 : 1);
    }
    QString line(qsizetype from, qsizetype end) const
    {
        // The break goes with the line, so that a sequence cut off by it
        // decodes as it does in the whole text.
        const qsizetype stop = end < bytes ? std::min(nextLine(end), bytes) : end;
        return TextDecoder::decodeLine(codec, data + from, stop - from, atStart && from == 0);
    }
};

#endif
