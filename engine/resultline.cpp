// The two line formats of the result text, written and read back.
#include "resultline.h"

#include <climits>

#include "platform/nativepath.h"

namespace {

constexpr int kFieldWidth = 5;

void appendNumber(QString &out, qint64 n)
{
    const QString digits = QString::number(n);
    for (int k = digits.size(); k < kFieldWidth; ++k)
        out += QLatin1Char(' ');
    out += digits;
}

// Reads a number field starting at from and ending at the next ":"; -1 when
// the field is not the right-aligned form appendNumber writes. *end is the
// position of the colon.
int readNumber(const QString &line, int from, int *end)
{
    const int colon = line.indexOf(QLatin1Char(':'), from);
    if (colon < 0)
        return -1;
    int at = from;
    while (at < colon && line.at(at) == QLatin1Char(' '))
        ++at;
    const int digits = colon - at;
    if (digits < 1 || colon - from != qMax(kFieldWidth, digits))
        return -1;
    // No sign, no leading zero: exactly what QString::number writes.
    if (line.at(at) == QLatin1Char('0') && digits > 1)
        return -1;
    qint64 value = 0;
    for (int k = at; k < colon; ++k) {
        const ushort c = line.at(k).unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return -1;
    }
    *end = colon;
    return int(value);
}

} // namespace

QString ResultLine::fileLine(const QString &shownPath)
{
    return QLatin1String("::") + shownPath;
}

QString ResultLine::hitLine(int line, qint64 column, const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    out += QLatin1String("  ");
    appendNumber(out, line);
    out += QLatin1Char(':');
    appendNumber(out, column);
    out += QLatin1Char(':');
    out += text;
    return out;
}

ResultLine ResultLine::parse(const QString &line)
{
    ResultLine result;
    if (line.startsWith(QLatin1String("::"))) {
        result.kind = File;
        result.path = line.mid(2);
        return result;
    }
    if (!line.startsWith(QLatin1String("  ")))
        return result;
    int end = 0;
    const int number = readNumber(line, 2, &end);
    if (number < 0)
        return result;
    const int column = readNumber(line, end + 1, &end);
    if (column < 0)
        return result;
    result.kind = Hit;
    result.line = number;
    result.column = column;
    result.text = line.mid(end + 1);
    return result;
}

QByteArray ResultLine::nativePath() const
{
    return NativePath::toNative(path);
}
