#include "inibytes.h"

namespace {

const ushort escapeBase = 0xF700; // byte b (0x80 to 0xFF) stands as U+F700 + b

bool isEscape(QChar c)
{
    return c.unicode() >= escapeBase + 0x80 && c.unicode() <= escapeBase + 0xFF;
}

// U+F780 to U+F7FF: EF 9E 80 to EF 9F BF.
bool isEscapeSequence(const char *data)
{
    return uchar(data[0]) == 0xEF && (uchar(data[1]) == 0x9E || uchar(data[1]) == 0x9F);
}

bool isContinuation(uchar b)
{
    return (b & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at `at`, 0 when there is none.
int sequenceLength(const char *data, int size, int at)
{
    const uchar b = uchar(data[at]);
    if (b < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80, high = 0xBF; // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    const uchar second = uchar(data[at + 1]);
    if (second < low || second > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (!isContinuation(uchar(data[at + i])))
            return 0;
    }
    return length;
}

// Whether QSettings would keep the well-formed sequence: characters outside
// the basic plane are dropped by its writer, a byte-order mark is swallowed
// at the start of a value, and the escape characters themselves must not
// appear unescaped.
bool keptAsIs(const char *data, int length)
{
    if (length == 1)
        return true;
    if (length == 4)
        return false;
    if (QByteArray(data, length) == "\xEF\xBB\xBF")
        return false;
    return !isEscapeSequence(data);
}

// The character of a well-formed sequence of two to four bytes (worked out
// here: Qt's decoders drop a leading byte-order mark).
QString decoded(const char *data, int length)
{
    static const uchar leadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    uint code = uchar(data[0]) & leadMask[length];
    for (int i = 1; i < length; ++i)
        code = code << 6 | (uchar(data[i]) & 0x3F);
    if (QChar::requiresSurrogates(code))
        return QString(QChar(QChar::highSurrogate(code))) + QChar(QChar::lowSurrogate(code));
    return QString(QChar(ushort(code)));
}

QByteArray escapedByte(uchar b)
{
    return QString(QChar(ushort(escapeBase + b))).toUtf8();
}

// Escapes the bytes of `data` from `from` to the end of the line.
void escapeValue(const QByteArray &bytes, int from, int end, QByteArray &out)
{
    const char *data = bytes.constData();
    int i = from;
    while (i < end) {
        const int length = sequenceLength(data, end, i);
        if (length > 0 && keptAsIs(data + i, length)) {
            out.append(data + i, length);
            i += length;
            continue;
        }
        const int count = length > 0 ? length : 1;
        for (int k = 0; k < count; ++k)
            out += escapedByte(uchar(data[i + k]));
        i += count;
    }
}

// The end of the line that starts at `start`, past its line feed.
int lineEnd(const QByteArray &bytes, int start)
{
    const int end = bytes.indexOf('\n', start);
    return end < 0 ? bytes.size() : end + 1;
}

// Where the value of the line from start to end begins: past the "=" of a
// key line, at the start of a line without one (it continues the value of
// the line before), at the end of a section header.
int valueStart(const QByteArray &bytes, int start, int end)
{
    int first = start;
    while (first < end && (bytes.at(first) == ' ' || bytes.at(first) == '\t'))
        ++first;
    if (first < end && bytes.at(first) == '[')
        return end;
    const int equals = bytes.indexOf('=', start);
    return equals < 0 || equals >= end ? start : equals + 1;
}

} // namespace

QByteArray IniBytes::escapeFile(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    // The file's byte-order mark stays in front of the first line.
    int start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    out.append(bytes.constData(), start);
    while (start < bytes.size()) {
        const int end = lineEnd(bytes, start);
        const int value = valueStart(bytes, start, end);
        out.append(bytes.constData() + start, value - start);
        escapeValue(bytes, value, end, out);
        start = end;
    }
    return out;
}

// Only values are restored: names were not escaped, and a name that holds a
// character of the escape range keeps it.
QByteArray IniBytes::restoreFile(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    int start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    out.append(bytes.constData(), start);
    while (start < bytes.size()) {
        const int end = lineEnd(bytes, start);
        const int value = valueStart(bytes, start, end);
        out.append(bytes.constData() + start, value - start);
        for (int i = value; i < end; ++i) {
            if (i + 2 < end && isEscapeSequence(bytes.constData() + i)
                && isContinuation(uchar(bytes.at(i + 2)))) {
                out += char(((uchar(bytes.at(i + 1)) & 0x01) << 6 | (uchar(bytes.at(i + 2)) & 0x3F)) | 0x80);
                i += 2;
                continue;
            }
            out += bytes.at(i);
        }
        start = end;
    }
    return out;
}

QString IniBytes::fromIni(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size();) {
        if (!isEscape(value.at(i))) {
            out += value.at(i++);
            continue;
        }
        QByteArray run;
        while (i < value.size() && isEscape(value.at(i)))
            run += char(value.at(i++).unicode() - escapeBase);
        for (int at = 0; at < run.size();) {
            const int length = sequenceLength(run.constData(), run.size(), at);
            // A character of the escape range stays escaped: in memory an
            // escape character always stands for one byte.
            if (length > 0 && !isEscapeSequence(run.constData() + at)) {
                out += decoded(run.constData() + at, length);
                at += length;
            } else {
                const int count = qMax(length, 1);
                for (int k = 0; k < count; ++k)
                    out += QChar(ushort(escapeBase + uchar(run.at(at + k))));
                at += count;
            }
        }
    }
    return out;
}

QStringList IniBytes::fromIni(const QStringList &values)
{
    QStringList out;
    out.reserve(values.size());
    for (const QString &value : values)
        out << fromIni(value);
    return out;
}

// Escape characters are taken for the bytes they stand for.
QString IniBytes::toIni(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate();
        if (!pair && c.unicode() != 0xFEFF) {
            out += c;
            continue;
        }
        for (const char b : value.mid(i, pair ? 2 : 1).toUtf8())
            out += QChar(ushort(escapeBase + uchar(b)));
        if (pair)
            ++i;
    }
    return out;
}

QStringList IniBytes::toIni(const QStringList &values)
{
    QStringList out;
    out.reserve(values.size());
    for (const QString &value : values)
        out << toIni(value);
    return out;
}
