// The pairs of JIS variant characters, folded to one form for a search.
#include "textfold.h"

namespace {

struct Pair
{
    ushort first, second;
};

constexpr Pair pairs[] = {
    {0x301C, 0xFF5E}, // wave dash, full-width tilde
    {0x2212, 0xFF0D}, // minus sign, full-width hyphen-minus
    {0x2016, 0x2225}, // double vertical line, parallel to
    {0x2014, 0x2015}, // em dash, horizontal bar
    {0x00A2, 0xFFE0}, // cent sign
    {0x00A3, 0xFFE1}, // pound sign
    {0x00AC, 0xFFE2}, // not sign
};

// The pair's first form of c, or c itself.
ushort folded(ushort c)
{
    if (c < 0xA2)
        return c;
    for (const Pair &p : pairs)
        if (c == p.second)
            return p.first;
    return c;
}

} // namespace

QChar TextFold::variantPartner(QChar c)
{
    for (const Pair &p : pairs) {
        if (c.unicode() == p.first)
            return QChar(p.second);
        if (c.unicode() == p.second)
            return QChar(p.first);
    }
    return QChar();
}

bool TextFold::holdsVariant(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0xA2 && !variantPartner(c).isNull())
            return true;
    return false;
}

QString TextFold::foldVariants(const QString &text)
{
    QString out = text;
    QChar *d = out.data();
    for (int i = 0; i < out.size(); ++i)
        d[i] = QChar(folded(d[i].unicode()));
    return out;
}

QString TextFold::longestRunWithoutVariants(const QString &text)
{
    int best = 0, bestLength = 0, start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && variantPartner(text.at(i)).isNull())
            continue;
        if (i - start > bestLength) {
            best = start;
            bestLength = i - start;
        }
        start = i + 1;
    }
    return text.mid(best, bestLength);
}
