#include "textdecoder.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/breakcounter.h"
#include "engine/encodingtraits.h"
#include "engine/iso2022decoder.h"

namespace {

// Index of the first surrogate of the units d[from, n), or n; eight units
// at a time where the processor has SSE2.
qsizetype firstSurrogate(const ushort *d, qsizetype from, qsizetype n)
{
    qsizetype k = from;
#ifdef __SSE2__
    const __m128i high5 = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    for (; k + 8 <= n; k += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + k));
        const unsigned bits
            = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high5), surrogate)));
        if (bits)
            return k + __builtin_ctz(bits) / 2;
    }
#endif
    while (k < n && !QChar::isSurrogate(d[k]))
        ++k;
    return k;
}

// Codec lookups take a global lock in Qt; resolve them once.
struct Codecs
{
    QTextCodec *byCode[CodeSet::Count] = {};
    QTextCodec *locale = nullptr;

    Codecs()
    {
        for (int i = CodeSet::ShiftJis; i < CodeSet::Count; ++i)
            byCode[i] = QTextCodec::codecForName(EncodingTraits::of(i).codecName);
        locale = QTextCodec::codecForLocale();
        byCode[CodeSet::Default] = locale;
    }
};

const Codecs &codecs()
{
    // Initialised once even when several loader threads arrive together.
    static const Codecs c;
    return c;
}

// The code unit of a wide form that starts at p.
inline uint wideUnit(const uchar *p, TextDecoder::Form form)
{
    switch (form) {
    case TextDecoder::Utf16LE:
        return p[0] | (uint(p[1]) << 8);
    case TextDecoder::Utf16BE:
        return (uint(p[0]) << 8) | p[1];
    case TextDecoder::Utf32LE:
        return p[0] | (uint(p[1]) << 8) | (uint(p[2]) << 16) | (uint(p[3]) << 24);
    default:
        return (uint(p[0]) << 24) | (uint(p[1]) << 16) | (uint(p[2]) << 8) | p[3];
    }
}

} // namespace

// Decodes a wide form as its codec does with a fresh converter state, a
// unit at a time without the codec's per-byte state machine: the search
// decodes every UTF-16 and UTF-32 file whole, and the codec's loop took
// more time than matching. Gives false, leaving the text to the codec, for
// what this loop does not copy exactly: a swapped byte-order mark at the
// start, and UTF-32 values that are surrogates or beyond U+10FFFF.
bool TextDecoder::decodeWide(Form form, const char *data, qsizetype size, bool atStart, QString *text)
{
    const int unit = TextDecoder::unitSize(form);
    const uchar *p = reinterpret_cast<const uchar *>(data);
    const qsizetype units = size / unit; // an incomplete last unit is dropped
    qsizetype first = 0;
    if (atStart && units > 0) {
        const uint head = wideUnit(p, form);
        if (head == 0xFFFE || head == 0xFFFE0000)
            return false;
        if (head == 0xFEFF)
            first = 1;
    }
    if (unit == 2) {
        text->resize(int(units - first));
        ushort *out = reinterpret_cast<ushort *>(text->data());
        if (form == TextDecoder::Utf16LE && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            std::memcpy(out, p + first * 2, size_t(units - first) * 2);
        } else {
            for (qsizetype i = first; i < units; ++i)
                *out++ = ushort(wideUnit(p + i * 2, form));
        }
        return true;
    }
    qsizetype needed = 0;
    for (qsizetype i = first; i < units; ++i) {
        const uint code = wideUnit(p + i * 4, form);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        needed += code >= 0x10000 ? 2 : 1;
    }
    text->resize(int(needed));
    QChar *out = text->data();
    for (qsizetype i = first; i < units; ++i) {
        const uint code = wideUnit(p + i * 4, form);
        if (code >= 0x10000) {
            *out++ = QChar(QChar::highSurrogate(code));
            *out++ = QChar(QChar::lowSurrogate(code));
        } else {
            *out++ = QChar(ushort(code));
        }
    }
    return true;
}

QTextCodec *TextDecoder::codecFor(int code, const char *data, qsizetype size)
{
    const Codecs &c = codecs();
    QTextCodec *chosen = (EncodingTraits::isFileCodeSet(code) && c.byCode[code]) ? c.byCode[code] : c.locale;
    // The byte-order mark test of QTextCodec::codecForUtfText, which
    // QTextStream applies to the first bytes it reads.
    const int marked = EncodingTraits::byMark(reinterpret_cast<const uchar *>(data), size);
    return marked != CodeSet::Default && c.byCode[marked] ? c.byCode[marked] : chosen;
}

QTextCodec *TextDecoder::codecOf(int code)
{
    return code >= CodeSet::Default && code < CodeSet::Count ? codecs().byCode[code] : nullptr;
}

bool TextDecoder::isIso2022(const QTextCodec *codec)
{
    return codec && codec == codecs().byCode[CodeSet::Iso2022Jp];
}

TextDecoder::Form TextDecoder::formOf(const QTextCodec *codec)
{
    if (!codec)
        return Generic;
    const Codecs &c = codecs();
    for (int i = CodeSet::ShiftJis; i < CodeSet::Count; ++i) {
        if (codec == c.byCode[i])
            return EncodingTraits::of(i).form;
    }
    return Generic;
}

int TextDecoder::unitSize(Form form)
{
    return EncodingTraits::ofForm(form).unitSize;
}

bool TextDecoder::linesCutInBytes(Form form)
{
    return EncodingTraits::ofForm(form).linesCutInBytes;
}

QString TextDecoder::decode(QTextCodec *codec, const char *data, qsizetype size, bool atStart)
{
    QString text;
    const Form form = formOf(codec);
    if (isIso2022(codec)) {
        Iso2022Decoder fast(codec);
        if (!fast.decode(data, size, true, &text)) {
            QTextCodec::ConverterState state;
            const QByteArray rest = fast.handOver(&state);
            text += codec->toUnicode(rest.constData(), rest.size(), &state);
        }
    } else if (unitSize(form) == 1 || !decodeWide(form, data, size, atStart, &text)) {
        // Inside the file a U+FEFF is text, not a byte-order mark.
        QTextCodec::ConverterState state(atStart ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
        text = codec->toUnicode(data, int(size), &state);
    }
    prepareText(text);
    return text;
}

void TextDecoder::prepareText(QString &text)
{
    // From the first CR on, the text between two CRs moves down in one go:
    // a CRLF becomes its LF, a lone CR a LF.
    int in = text.indexOf(QLatin1Char('\r'));
    if (in >= 0) {
        QChar *d = text.data();
        const int n = text.size();
        int out = in;
        while (in < n) {
            d[out++] = QLatin1Char('\n');
            in += in + 1 < n && d[in + 1] == QLatin1Char('\n') ? 2 : 1;
            int next = in < n ? text.indexOf(QLatin1Char('\r'), in) : n;
            if (next < 0)
                next = n;
            memmove(d + out, d + in, size_t(next - in) * sizeof(QChar));
            out += next - in;
            in = next;
        }
        text.truncate(out);
    }
    replaceLoneSurrogates(text);
}

void TextDecoder::replaceLoneSurrogates(QString &text)
{
    const qsizetype n = text.size();
    // Most text holds no surrogate at all: find the first without detaching.
    qsizetype k = firstSurrogate(text.utf16(), 0, n);
    if (k == n)
        return;
    QChar *w = text.data();
    for (; k < n; k = firstSurrogate(reinterpret_cast<const ushort *>(w), k + 1, n)) {
        const ushort c = w[k].unicode();
        if (QChar::isHighSurrogate(c) && k + 1 < n && QChar::isLowSurrogate(w[k + 1].unicode()))
            ++k;
        else
            w[k] = QLatin1Char('?');
    }
}

QString TextDecoder::decodeLine(QTextCodec *codec, const char *data, qsizetype size, bool atStart)
{
    // Inside the file a U+FEFF is text, not a byte-order mark.
    QTextCodec::ConverterState state(atStart ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
    QString line = codec->toUnicode(data, int(size), &state);
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    if (line.contains(QLatin1Char('\r')))
        line.remove(QLatin1Char('\r'));
    return line;
}

// With "a\rb" the decoded text is "ab", which a search of the raw bytes cannot find, so scanFile()
// decodes the whole file when this returns true.
bool TextDecoder::hasLoneCr(Form form, const char *data, qsizetype size)
{
    const int unit = unitSize(form);
    // Rounded down, so unitAt() never reads an incomplete unit at the end.
    const qsizetype units = size / unit;
    auto unitAt = [&](qsizetype i) -> uint {
        const uchar *p = reinterpret_cast<const uchar *>(data) + i * unit;
        switch (form) {
        case Utf16LE:
            return p[0] | (uint(p[1]) << 8);
        case Utf16BE:
            return (uint(p[0]) << 8) | p[1];
        case Utf32LE:
            return p[0] | (uint(p[1]) << 8) | (uint(p[2]) << 16) | (uint(p[3]) << 24);
        case Utf32BE:
            return (uint(p[0]) << 24) | (uint(p[1]) << 16) | (uint(p[2]) << 8) | p[3];
        default:
            return p[0];
        }
    };
    const char *from = data;
    const char *end = data + size;
    while (from < end) {
        const char *cr = static_cast<const char *>(memchr(from, '\r', size_t(end - from)));
        if (!cr)
            return false;
        const qsizetype offset = cr - data;
        from = cr + 1;
        if (offset % unit != 0 && form != Utf16BE && form != Utf32BE)
            continue;
        // In the big-endian forms the 0x0D byte is the last of its unit.
        const qsizetype index = (form == Utf16BE || form == Utf32BE) ? (offset - (unit - 1)) : offset;
        // In UTF-16BE, 00 0D at the start has its 0x0D at offset 1 and gives index 0. For 0D 41
        // the offset is 0 and the index -1: the byte is the high half of another character.
        if (index < 0 || index % unit != 0)
            continue;
        const qsizetype u = index / unit;
        // An aligned byte can still belong to another character: 0D 0A in UTF-16LE is U+0A0D.
        if (u >= units || unitAt(u) != '\r')
            continue;
        // A carriage return in the last unit has no line feed after it and counts as lone.
        if (u + 1 >= units || unitAt(u + 1) != '\n')
            return true;
    }
    return false;
}

qint64 TextDecoder::countByteBreaks(const char *data, qsizetype size)
{
    return BreakCounter::count(data, size);
}

qint64 TextDecoder::countBreaks(QTextCodec *codec, const char *data, qsizetype size, bool atStart)
{
    if (linesCutInBytes(formOf(codec)))
        return countByteBreaks(data, size);
    const QString text = decode(codec, data, size, atStart);
    return std::count(text.constBegin(), text.constEnd(), QLatin1Char('\n'));
}
