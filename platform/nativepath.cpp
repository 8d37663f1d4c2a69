#include "nativepath.h"

namespace {

const char hexDigits[] = "0123456789abcdef";

void appendEscape(QString &out, uchar byte)
{
    out += QLatin1String("\\x");
    out += QLatin1Char(hexDigits[byte >> 4]);
    out += QLatin1Char(hexDigits[byte & 0xF]);
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isTrail(uchar b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at p (at most left bytes),
// or 0 when the byte at p does not start one; the code point goes to *code.
int sequenceAt(const uchar *p, qsizetype left, uint *code)
{
    const uchar b = p[0];
    if (b < 0x80) {
        *code = b;
        return 1;
    }
    int length;
    uchar low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (!isTrail(p[k]))
            return 0;
    uint c = b & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (p[k] & 0x3F);
    *code = c;
    return length;
}

// Characters that would break a line in the result text or in a view, or
// act on a terminal, when shown as they are.
bool mustEscape(uint c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString NativePath::toDisplay(const QByteArray &native)
{
    return toDisplay(native.constData(), native.size());
}

QString NativePath::toDisplay(const char *native, qsizetype length)
{
    const uchar *p = reinterpret_cast<const uchar *>(native);
    // Most names are printable ASCII without a backslash: one pass to see
    // that, and the plain conversion.
    qsizetype plain = 0;
    while (plain < length && p[plain] >= 0x20 && p[plain] < 0x7F && p[plain] != '\\')
        ++plain;
    if (plain == length)
        return QString::fromLatin1(native, int(length));

    QString out;
    out.reserve(int(length) + 8);
    out += QLatin1String(native, int(plain));
    for (qsizetype at = plain; at < length;) {
        uint code = 0;
        const int n = sequenceAt(p + at, length - at, &code);
        if (n == 0) {
            appendEscape(out, p[at]);
            ++at;
            continue;
        }
        if (mustEscape(code)) {
            for (int k = 0; k < n; ++k)
                appendEscape(out, p[at + k]);
        } else if (code == '\\') {
            out += QLatin1String("\\\\");
        } else if (code < 0x10000) {
            out += QChar(ushort(code));
        } else {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        }
        at += n;
    }
    return out;
}

QByteArray NativePath::toNative(const QString &shown)
{
    if (!shown.contains(QLatin1Char('\\')))
        return shown.toUtf8();
    QByteArray out;
    out.reserve(shown.size() + 8);
    qsizetype runStart = 0;
    const qsizetype size = shown.size();
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            out += shown.midRef(int(runStart), int(end - runStart)).toUtf8();
    };
    for (qsizetype at = 0; at < size;) {
        if (shown.at(int(at)) != QLatin1Char('\\')) {
            ++at;
            continue;
        }
        if (at + 1 < size && shown.at(int(at + 1)) == QLatin1Char('\\')) {
            flush(at);
            out += '\\';
            at += 2;
            runStart = at;
            continue;
        }
        if (at + 3 < size && shown.at(int(at + 1)) == QLatin1Char('x')) {
            const int high = hexValue(shown.at(int(at + 2)));
            const int low = hexValue(shown.at(int(at + 3)));
            if (high >= 0 && low >= 0) {
                flush(at);
                out += char(high * 16 + low);
                at += 4;
                runStart = at;
                continue;
            }
        }
        ++at; // a lone backslash stands for itself
    }
    flush(size);
    return out;
}
