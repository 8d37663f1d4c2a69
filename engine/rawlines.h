#ifndef RAWLINES_H
#define RAWLINES_H

#include <QtGlobal>

#include <algorithm>
#include <cstring>

#include "engine/linematcher.h"
#include "engine/textdecoder.h"

// The lines of the raw bytes a decoded block was read from, walked in
// order to the byte offset of each line asked for: the breaks are counted as
// the decoded text has them (LF, CRLF, a lone CR), in units of the form,
// each found with memchr on its low byte.
class RawLines
{
public:
    // The length of the byte-order mark data begins with, if it begins the
    // file.
    static qsizetype markLength(const char *data, qsizetype size, TextDecoder::Form form, bool atStart);

    explicit RawLines(const LineMatcher::RawBytes *raw)
        : raw(raw)
    {
        if (!raw)
            return;
        unit = TextDecoder::unitSize(raw->form);
        low = raw->form == TextDecoder::Utf16BE || raw->form == TextDecoder::Utf32BE ? unit - 1 : 0;
        at = RawLines::markLength(raw->data, raw->size, raw->form, raw->atStart);
    }

    // The offset in the file of the text's line index (from 0), or -1.
    qint64 offsetOf(qsizetype index)
    {
        if (!raw)
            return -1;
        for (; line < index && at < raw->size; ++line) {
            if (lf != -1 && lf < at)
                lf = unitOf('\n', at);
            if (cr != -1 && cr < at)
                cr = unitOf('\r', at);
            const qsizetype next = lf < 0 ? cr : (cr < 0 ? lf : std::min(lf, cr));
            if (next < 0) {
                at = raw->size;
                break;
            }
            at = next + unit;
            if (next == cr && lf == at)
                at += unit;
        }
        return raw->offset + at;
    }

private:
    // The start of the first unit at or after from whose value is c.
    qsizetype unitOf(char c, qsizetype from) const
    {
        const auto *d = reinterpret_cast<const uchar *>(raw->data);
        const qsizetype size = raw->size - (unit - 1 - low);
        for (qsizetype k = from + low; k < size;) {
            const void *hit = memchr(d + k, c, size_t(size - k));
            if (!hit)
                return -1;
            k = static_cast<const uchar *>(hit) - d;
            const qsizetype start = k - low;
            if (start % unit == 0) {
                bool zero = true;
                for (int b = 0; b < unit && zero; ++b)
                    zero = b == low || d[start + b] == 0;
                if (zero)
                    return start;
            }
            k = start - start % unit + unit + low;
        }
        return -1;
    }

    const LineMatcher::RawBytes *raw;
    int unit = 1;
    int low = 0;        // where a unit's low byte lies in it
    qsizetype at = 0;   // the first byte of line
    qsizetype line = 0; // the line walked to
    // The next LF and CR units at or after at: stale below it, -1 when
    // there is none, -2 before the first search.
    qsizetype lf = -2, cr = -2;
};

#endif
