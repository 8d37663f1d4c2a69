#include "engine/encodingdetection.h"

#include "engine/encodingtraits.h"
#include "engine/searchtypes.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/fileopen.h"

namespace {

// The code sets and line breaks by their short names.
using namespace CodeSet;
constexpr int BreakCr = LineBreak::Cr;
constexpr int BreakLf = LineBreak::Lf;
constexpr int BreakCrLf = LineBreak::CrLf;

struct CodeRange
{
    uint first;
    uint last;
};

// Blocks in which real text lives, sorted and disjoint. Anything outside is
// taken as evidence that a byte order guess is wrong.
const CodeRange plausibleRanges[32] = {
    {0x0000, 0x083F},   {0x0900, 0x1AAF},    {0x1B00, 0x1BBF},   {0x1C00, 0x1C7F},   {0x1CD0, 0x2FDF},
    {0x2FF0, 0xA9DF},   {0xAA00, 0xAADF},    {0xABC0, 0x101FF},  {0x1027F, 0x102DF}, {0x10300, 0x1034F},
    {0x10380, 0x103DF}, {0x10400, 0x104AF},  {0x10800, 0x1085F}, {0x108FF, 0x1093F}, {0x10A00, 0x10A7F},
    {0x10AFF, 0x10B7F}, {0x10BFF, 0x10C4F},  {0x10E5F, 0x10E7F}, {0x1107F, 0x110CF}, {0x11FFF, 0x1247F},
    {0x12FFF, 0x1342F}, {0x1D000, 0x1D24F},  {0x1D300, 0x1D37F}, {0x1D400, 0x1D7FF}, {0x1F000, 0x1F09F},
    {0x1F0FF, 0x1F2FF}, {0x20000, 0x2A6DF},  {0x2A700, 0x2B73F}, {0x2F800, 0x2FA1F}, {0xE0000, 0xE007F},
    {0xE0100, 0xE01EF}, {0xF0000, 0x10FFFF},
};

// Scores the sample as UTF-16 in one byte order. Returns false when a pair is
// zero or implausible; otherwise *net receives score minus penalty.
// hiFirst selects big-endian pairs.
bool scoreUtf16(const uchar *sample, uint pairs, bool hiFirst, qint64 *net)
{
    qint64 score = 0;
    qint64 penalty = 0;
    // The first pair has no predecessor, so it never extends a zero run.
    bool previousLoZero = false;
    const uint hiOffset = hiFirst ? 0 : 1;
    const uint loOffset = hiFirst ? 1 : 0;
    for (uint k = 0; k < pairs; ++k) {
        const uint hi = sample[2 * k + hiOffset];
        const uint lo = sample[2 * k + loOffset];
        const uint c = (hi << 8) | lo;
        if (c == 0 || isImplausible(c))
            return false;
        if (c < 0x80) {
            score += 4;
        } else if (lo >= 0x20 && lo <= 0x7F && hi >= 0x20 && hi <= 0x7F) {
            // Two printable ASCII bytes read as one character: as likely a
            // wrong guess as a real character.
            score += 2;
            penalty += 1;
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            penalty += 1;
        } else {
            score += 1;
        }
        const bool loZero = lo == 0;
        if (loZero && previousLoZero)
            penalty += 1;
        previousLoZero = loZero;
    }
    *net = score - penalty;
    return true;
}

// Scores the sample as UTF-32 in one byte order; false when a unit is
// implausible, otherwise *score receives the score.
bool scoreUtf32(const uchar *sample, uint units, bool bigEndian, qint64 *score)
{
    qint64 total = 0;
    for (uint k = 0; k < units; ++k) {
        const uchar *u = sample + 4 * k;
        const uint c = bigEndian ? (uint(u[0]) << 24) | (uint(u[1]) << 16) | (uint(u[2]) << 8) | uint(u[3])
                                 : (uint(u[3]) << 24) | (uint(u[2]) << 16) | (uint(u[1]) << 8) | uint(u[0]);
        if (isImplausible(c))
            return false;
        total += c < 0x80 ? 4 : 1;
    }
    *score = total;
    return true;
}

bool isValidUtf8(const uchar *sample, uint length)
{
    uint pending = 0; // continuation bytes still expected
    for (uint i = 0; i < length; ++i) {
        const uint b = sample[i];
        if (pending > 0) {
            if (b < 0x80 || b > 0xBF)
                return false;
            --pending;
        } else if (b < 0x80) {
            continue;
        } else if (b <= 0xBF || b >= 0xFE) {
            return false;
        } else if (b <= 0xDF) {
            pending = 1;
        } else if (b <= 0xEF) {
            pending = 2;
        } else if (b <= 0xF7) {
            pending = 3;
        } else if (b <= 0xFB) {
            pending = 4;
        } else {
            pending = 5;
        }
    }
    // A sequence cut off by the end of the sample is fine: the sample is only
    // the head of the file.
    return true;
}

// Shift-JIS structure as code page 932 defines it: single bytes below 0x80
// and half-width katakana 0xA1 to 0xDF; lead bytes 0x81 to 0x9F and 0xE0 to
// 0xFC, each followed by a trail byte 0x40 to 0x7E or 0x80 to 0xFC. A lead
// byte cut off by the end of the sample is not an error.
bool isValidShiftJis(const uchar *sample, uint length)
{
    for (uint i = 0; i < length; ++i) {
        const uchar b = sample[i];
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF))
            continue;
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)))
            return false;
        if (++i == length)
            return true;
        const uchar t = sample[i];
        if (t < 0x40 || t == 0x7F || t > 0xFC)
            return false;
    }
    return true;
}

// True when the sample is well-formed EUC-JP holding at least one kana: every
// byte above 0x7F is a JIS X 0208 pair (0xA1 to 0xFE twice), 0x8E with a
// half-width katakana or 0x8F with a JIS X 0212 pair, and some pair is a
// hiragana or katakana (lead 0xA4 or 0xA5). Read as Shift-JIS such a sample
// is half-width katakana with a stray kanji, which Japanese text hardly ever
// is; the kana keeps a Shift-JIS run of half-width katakana that happens to
// pair up from being taken for EUC-JP. A pair cut off by the end of the
// sample is not an error.
bool isKanaEucJp(const uchar *sample, uint length)
{
    bool kana = false;
    for (uint i = 0; i < length; ++i) {
        const uchar b = sample[i];
        if (b < 0x80)
            continue;
        uint trails = 1;
        uchar lastTrail = 0xFE;
        if (b == 0x8E)
            lastTrail = 0xDF;
        else if (b == 0x8F)
            trails = 2;
        else if (b < 0xA1 || b == 0xFF)
            return false;
        for (uint k = 0; k < trails; ++k) {
            if (++i == length)
                return kana;
            if (sample[i] < 0xA1 || sample[i] > lastTrail)
                return false;
        }
        kana = kana || b == 0xA4 || b == 0xA5;
    }
    return kana;
}

} // namespace

bool isImplausible(uint value)
{
    // Most values scored are ASCII, Latin or Kana/Kanji: answer those early.
    if (value <= 0x083F)
        return false;
    if (value >= 0x2FF0 && value <= 0xA9DF)
        return false;
    const CodeRange *end = plausibleRanges + 32;
    // First range whose end is not below value; value is plausible only when
    // that range also starts at or below it.
    const CodeRange *r = std::lower_bound(plausibleRanges, end, value,
                                          [](const CodeRange &range, uint v) { return range.last < v; });
    return r == end || r->first > value;
}

namespace {

// CR > 2 x LF gives CR, LF > 2 x CR gives LF, anything else CRLF.
int lineBreakFromCounts(quint64 cr, quint64 lf)
{
    if (cr > 2 * lf)
        return BreakCr;
    if (lf > 2 * cr)
        return BreakLf;
    return BreakCrLf;
}

// A sample with zero bytes: the wide form whose characters it reads as, or 0.
int wideCode(const uchar *sample, uint length)
{
    const qint64 halfLength = length / 2;
    const qint64 quarterLength = length / 4;
    qint64 result = 0;
    if (scoreUtf16(sample, length / 2, false, &result) && result > halfLength)
        return Utf16Le;
    if (scoreUtf16(sample, length / 2, true, &result) && result > halfLength)
        return Utf16Be;
    if (scoreUtf32(sample, length / 4, false, &result) && result > quarterLength)
        return Utf32Le;
    if (scoreUtf32(sample, length / 4, true, &result) && result > quarterLength)
        return Utf32Be;
    return 0;
}

// A sample with bytes above 0x7F, without a mark or wide characters:
// Shift-JIS, EUC-JP or UTF-8, byLineBreak where the bytes leave it open.
int highByteCode(const uchar *sample, uint length, const uint *count, int lineBreak, int byLineBreak,
                 int detectsize)
{
    bool eucJp = true;
    for (uint b = 0x7F; b <= 0xA0 && eucJp; ++b) {
        if (b != 0x8E && b != 0x8F && count[b] != 0)
            eucJp = false;
    }

    // A short Windows-born sample without the bytes Shift-JIS never uses is
    // taken for Shift-JIS; a negative detectsize disables the rule. Short
    // EUC-JP text has none of those bytes either (its bytes lie in 0xA1 to
    // 0xFE), so a sample that reads as EUC-JP kana is left to the EUC-JP
    // rule: a short EUC-JP file saved with CRLF, CR or no line break at all
    // would otherwise be decoded as Shift-JIS, garbled, and its hits lost.
    // Short UTF-8 text without the byte 0x80 is the same case: a sample
    // that is well-formed UTF-8 (it holds bytes above 0x7F here, so at least
    // one multi-byte sequence, which Shift-JIS text almost never forms) is
    // left to the UTF-8 check.
    if (detectsize >= 0 && length <= uint(detectsize) && lineBreak != BreakLf && count[0x80] == 0
        && count[0xFD] == 0 && count[0xFE] == 0 && count[0xFF] == 0 && !(eucJp && isKanaEucJp(sample, length))
        && !isValidUtf8(sample, length))
        return ShiftJis;

    if (eucJp)
        return EucJp;

    if (isValidUtf8(sample, length))
        return Utf8;
    // A Shift-JIS file saved with LF line ends is the common case that ends
    // here: invalid as UTF-8, and decoding it as UTF-8 would lose every
    // Japanese character, so no hit in it could be found. A sample that is
    // well-formed Shift-JIS is Shift-JIS whatever its line ends; any other
    // sample still goes by its line break.
    if (byLineBreak == Utf8 && isValidShiftJis(sample, length))
        return ShiftJis;
    return byLineBreak;
}

// The detector's rules. The line break it writes is counted on bytes, which
// is right for the byte-wide encodings it decides between with it;
// autoDetectCode counts it again for the wide ones.
int detectCode(const uchar *sample, uint length, int *lineBreak, bool *bom, int detectsize)
{
    *lineBreak = BreakCrLf;
    if (length < 5)
        return ShiftJis;

    uint count[256];
    std::memset(count, 0, sizeof count);
    uint highBits = 0;
    for (uint i = 0; i < length; ++i) {
        const uchar b = sample[i];
        ++count[b];
        highBits |= b;
    }
    const bool hasHighBytes = (highBits & 0x80) != 0;
    *lineBreak = lineBreakFromCounts(count[0x0D], count[0x0A]);

    const int markCode = EncodingTraits::byMark(sample, length);
    *bom = markCode != Default;
    if (markCode != Default)
        return markCode;

    if (!hasHighBytes && count[0x1B] >= 1)
        return Iso2022Jp;
    if (count[0x00] > 0) {
        const int wide = wideCode(sample, length);
        if (wide != 0)
            return wide;
    }

    // Without a mark or wide characters only the line break is left to tell
    // a Unix-born file (UTF-8) from a Windows-born one (Shift-JIS).
    const int byLineBreak = *lineBreak == BreakLf ? Utf8 : ShiftJis;
    if (!hasHighBytes)
        return byLineBreak;
    return highByteCode(sample, length, count, *lineBreak, byLineBreak, detectsize);
}

// The line break of UTF-16 or UTF-32 text, counted on whole code units from
// the sample's start (a byte-order mark is one unit and counts as neither).
// Many Japanese characters hold a 0x0A or 0x0D byte in these forms (上 is
// U+4E0A, 」 U+300D), so counting bytes would take them for line breaks.
int wideLineBreak(const uchar *sample, uint length, uint unitBytes, bool bigEndian)
{
    quint64 cr = 0;
    quint64 lf = 0;
    for (uint i = 0; i + unitBytes <= length; i += unitBytes) {
        uint unit = 0;
        for (uint k = 0; k < unitBytes; ++k) {
            const uint b = sample[i + (bigEndian ? k : unitBytes - 1 - k)];
            unit = (unit << 8) | b;
        }
        if (unit == 0x0D)
            ++cr;
        else if (unit == 0x0A)
            ++lf;
    }
    return lineBreakFromCounts(cr, lf);
}

} // namespace

int autoDetectCode(const uchar *sample, uint length, int *lineBreak, bool *bom, int detectsize)
{
    const int code = detectCode(sample, length, lineBreak, bom, detectsize);
    const EncodingTraits &traits = EncodingTraits::of(code);
    if (traits.unitSize > 1)
        *lineBreak = wideLineBreak(sample, length, uint(traits.unitSize), traits.bigEndian);
    return code;
}

// Sixteen bytes at a time where the processor has SSE2, eight elsewhere:
// most files are long runs of ASCII, and this scan covers each file's whole
// first window.
qsizetype firstDecidingByte(const uchar *data, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i escapes = _mm_set1_epi8(0x1B);
    for (; i + 16 <= size; i += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        // The high bit of every byte above 0x7F, and of every ESC.
        const int hits = _mm_movemask_epi8(_mm_or_si128(w, _mm_cmpeq_epi8(w, escapes)));
        if (hits)
            return i + __builtin_ctz(unsigned(hits));
    }
#else
    const quint64 ones = 0x0101010101010101ULL;
    const quint64 highs = 0x8080808080808080ULL;
    for (; i + 8 <= size; i += 8) {
        quint64 w;
        std::memcpy(&w, data + i, 8);
        const quint64 esc = w ^ (ones * 0x1B);
        // A byte above 0x7F, or a zero byte in esc (an ESC in w).
        if ((w & highs) || ((esc - ones) & ~esc & highs))
            break;
    }
#endif
    for (; i < size; ++i) {
        if (data[i] >= 0x80 || data[i] == 0x1B)
            return i;
    }
    return -1;
}

int autoDetectCodePastAscii(const uchar *data, qsizetype size, uint headLength, int *lineBreak, bool *bom,
                            int detectsize)
{
    const uint head = uint(qMin<qsizetype>(size, headLength));
    // Only a plain ASCII sample is looked past: a high byte or an ESC lets
    // the sample decide, and zero bytes are the wide forms' or binary data.
    const bool plain = firstDecidingByte(data, 0, head) < 0 && !std::memchr(data, 0, head);
    if (!plain)
        return autoDetectCode(data, head, lineBreak, bom, detectsize);
    const qsizetype first = size <= qsizetype(head) ? -1 : firstDecidingByte(data, head, size);
    if (first < 0) {
        // What the rules make of a plain sample: it has no mark, no ESC, no
        // zero and no high byte, so only its line breaks speak.
        *lineBreak = BreakCrLf;
        if (head < 5)
            return ShiftJis;
        *bom = false;
        quint64 cr = 0, lf = 0;
        for (const uchar *p = data, *end = data + head;
             (p = static_cast<const uchar *>(std::memchr(p, '\r', size_t(end - p)))); ++p)
            ++cr;
        for (const uchar *p = data, *end = data + head;
             (p = static_cast<const uchar *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
            ++lf;
        *lineBreak = lineBreakFromCounts(cr, lf);
        return *lineBreak == BreakLf ? Utf8 : ShiftJis;
    }
    // The ASCII lines before the deciding byte give the line break, the
    // bytes from it the encoding, each as many as a sample would hold.
    const qsizetype stretch = qMax<qsizetype>(headLength, 5);
    const qsizetype from = qMax<qsizetype>(0, first - stretch);
    const qsizetype end = qMin<qsizetype>(size, first + stretch);
    return autoDetectCode(data + from, uint(end - from), lineBreak, bom, detectsize);
}

bool hasZeroRun(const uchar *sample, uint length)
{
    if (length <= 3)
        return false;
    uint run = 0;
    for (uint i = 0; i < length; ++i) {
        if (sample[i] != 0) {
            run = 0;
        } else if (++run == 4) {
            return true;
        }
    }
    return false;
}

bool isBinarySample(const uchar *sample, uint length, int detectsize)
{
    if (!hasZeroRun(sample, length))
        return false;
    // Four zero bytes in a row usually mean binary data, but UTF-32 text
    // holds them wherever an ASCII character precedes one whose low byte is
    // zero: "a" then U+3000 in UTF-32LE is 61 00 00 00 00 30 00 00. Refusing
    // every such sample turned away a large share of real UTF-32 files, so a
    // sample the detector reads as UTF-32 (by its mark or its passes) is text.
    int lineBreak = BreakCrLf;
    bool bom = false;
    const int code = autoDetectCode(sample, length, &lineBreak, &bom, detectsize);
    return EncodingTraits::of(code).unitSize != 4;
}

int getFileCodeSet(const QString &path, int *lineBreak, bool *bom, const ScanSettings &settings)
{
    FileOpen source;
    if (source.open(path) != FileOpen::Opened) {
        *lineBreak = settings.newfile_lb;
        *bom = settings.newfile_bom;
        return settings.newfile_codeset;
    }
    const qint64 wanted = qMax<qint64>(0, qMin<qint64>(source.openedSize(), settings.codechksize));
    const QByteArray sample = source.stream().read(wanted);
    source.close();

    const uchar *bytes = reinterpret_cast<const uchar *>(sample.constData());
    const uint length = uint(sample.size());
    if (isBinarySample(bytes, length, settings.newfile_detectsize))
        return Binary;
    const int code = autoDetectCode(bytes, length, lineBreak, bom, settings.newfile_detectsize);
    qDebug() << "AutoDetection" << code << "BOM=" << *bom;
    return code;
}
