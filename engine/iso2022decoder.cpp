// ISO-2022-JP of ASCII and JIS X 0208 decoded by a table learnt from the
// codec, handing over to the codec at anything else.
#include "iso2022decoder.h"

#include <QVector>

#include <mutex>

namespace {

const QByteArray toKanji = QByteArrayLiteral("\x1b$B");
const QByteArray toAscii = QByteArrayLiteral("\x1b(B");

// What the codec makes of each JIS X 0208 code (row and cell 0x21 to 0x7E),
// 0 where it gives anything but one character of its own; empty when the
// codec does not read ASCII as itself or forgets the set at a line break,
// which this decoder takes for granted.
struct KanjiTable
{
    QVector<ushort> units;

    explicit KanjiTable(QTextCodec *codec)
    {
        const auto read = [codec](const QByteArray &bytes) {
            QTextCodec::ConverterState state;
            return codec->toUnicode(bytes.constData(), bytes.size(), &state);
        };
        QByteArray ascii;
        for (int b = 0; b < 0x80; ++b)
            if (b != 0x1B && b != 0x0E && b != 0x0F)
                ascii += char(b);
        if (read(ascii) != QString::fromLatin1(ascii.constData(), ascii.size()))
            return;
        // After a line break the codec is back in ASCII.
        if (read(toKanji + "\x24\x22\n\x24\x22") != QString::fromUtf8("\xe3\x81\x82\n$\"")
            || read(toKanji + "\x24\x22\r\x24\x22") != QString::fromUtf8("\xe3\x81\x82\r$\""))
            return;
        QByteArray all = toKanji;
        for (int row = 0x21; row <= 0x7E; ++row)
            for (int cell = 0x21; cell <= 0x7E; ++cell)
                all += char(row), all += char(cell);
        const QString text = read(all);
        if (text.size() != 94 * 94)
            return;
        units.resize(94 * 94);
        for (int i = 0; i < 94 * 94; ++i) {
            const ushort u = text.at(i).unicode();
            units[i] = (u == QChar::ReplacementCharacter || QChar::isSurrogate(u)) ? 0 : u;
        }
    }
};

const KanjiTable &tableFor(QTextCodec *codec)
{
    // Only the ISO-2022-JP codec of the search ever asks.
    static std::once_flag once;
    static const KanjiTable *table = nullptr;
    std::call_once(once, [codec] { table = new KanjiTable(codec); });
    return *table;
}

} // namespace

Iso2022Decoder::Iso2022Decoder(QTextCodec *codec)
    : codec(codec)
{
}

bool Iso2022Decoder::usable() const
{
    return !tableFor(codec).units.isEmpty();
}

// Loader thread.
bool Iso2022Decoder::decode(const char *data, qsizetype size, bool final, QString *text)
{
    const QVector<ushort> &units = tableFor(codec).units;
    QByteArray joined;
    if (!held.isEmpty()) {
        joined = held + QByteArray::fromRawData(data, int(size));
        held.clear();
        data = joined.constData();
        size = joined.size();
    }
    const uchar *p = reinterpret_cast<const uchar *>(data);
    const int start = text->size();
    text->resize(start + int(size)); // never more characters than bytes
    ushort *out = reinterpret_cast<ushort *>(text->data()) + start;
    ushort *const first = out;
    qsizetype i = 0;
    bool stopped = units.isEmpty();
    while (i < size && !stopped) {
        const qsizetype n = readOne(p, i, size, units, &out);
        if (n > 0) {
            i += n;
        } else if (n < 0 && !final) {
            // A sequence cut off by the end of the bytes waits for the rest;
            // at the file's end it goes to the codec.
            held = QByteArray(data + i, int(size - i));
            i = size;
        } else {
            stopped = true;
        }
    }
    text->resize(start + int(out - first));
    if (stopped)
        held = QByteArray(data + i, int(size - i));
    return !stopped;
}

// Loader thread: the character or escape sequence at p[i] into *out; the
// bytes it took, 0 where the codec must read on, -1 for a sequence cut off
// by the end of the bytes.
qsizetype Iso2022Decoder::readOne(const uchar *p, qsizetype i, qsizetype size, const QVector<ushort> &units,
                                  ushort **out)
{
    const uchar b = p[i];
    if (b == 0x1B) {
        if (size - i < 3)
            return -1;
        if (afterEscape)
            return 0;
        if (p[i + 1] == '(' && p[i + 2] == 'B')
            kanji = false;
        else if (p[i + 1] == '$' && p[i + 2] == 'B')
            kanji = true;
        else
            return 0;
        afterEscape = true;
        return 3;
    }
    if (!kanji) {
        if (b >= 0x80 || b == 0x0E || b == 0x0F)
            return 0;
        *(*out)++ = b;
        afterEscape = false;
        return 1;
    }
    if (b == '\n' || b == '\r') {
        *(*out)++ = b;
        kanji = false;
        afterEscape = false;
        return 1;
    }
    if (b < 0x21 || b > 0x7E)
        return 0;
    if (i + 1 == size)
        return -1;
    const uchar c = p[i + 1];
    const ushort u = (c >= 0x21 && c <= 0x7E) ? units.at((b - 0x21) * 94 + (c - 0x21)) : ushort(0);
    if (u == 0)
        return 0;
    *(*out)++ = u;
    afterEscape = false;
    return 2;
}

QByteArray Iso2022Decoder::handOver(QTextCodec::ConverterState *state)
{
    // The designation in force, and whether one was just read: after text
    // the codec is given a character as well, whose text is dropped.
    QByteArray lead;
    if (kanji)
        lead = afterEscape ? toKanji : toKanji + "\x24\x22";
    else if (afterEscape)
        lead = toAscii;
    if (!lead.isEmpty())
        codec->toUnicode(lead.constData(), lead.size(), state);
    QByteArray rest = held;
    held.clear();
    return rest;
}
