// The folds of a search: JIS variant pairs, character width and kana.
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
ushort foldedVariant(ushort c)
{
    if (c < 0xA2)
        return c;
    for (const Pair &p : pairs)
        if (c == p.second)
            return p.first;
    return c;
}

// Half-width katakana U+FF61..U+FF9F as full-width characters.
constexpr ushort halfWidth[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};
static_assert(sizeof halfWidth / sizeof *halfWidth == 0xFF9F - 0xFF61 + 1, "one entry per half-width form");

// The full-width kana c with a voiced (semi: semi-voiced) mark, or 0.
ushort withMark(ushort c, bool semi)
{
    if (semi)
        return (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0) ? ushort(c + 2) : 0;
    if ((c >= 0x30AB && c <= 0x30C2 && (c - 0x30AB) % 2 == 0) || (c >= 0x30C4 && c <= 0x30C8 && c % 2 == 0)
        || (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0))
        return ushort(c + 1);
    if (c == 0x30A6)
        return 0x30F4; // ヴ
    if (c == 0x30EF || c == 0x30F2)
        return ushort(c == 0x30EF ? 0x30F7 : 0x30FA);
    return 0;
}

ushort foldedKana(ushort c)
{
    if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE)
        return ushort(c - 0x60);
    return c;
}

bool isAsciiOperator(ushort c)
{
    return c < 0x80 && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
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
        d[i] = QChar(foldedVariant(d[i].unicode()));
    return out;
}

QString TextFold::fold(const QString &text, int folds, QVector<int> *map)
{
    if (map)
        map->clear();
    QString out = text;
    ushort *d = reinterpret_cast<ushort *>(out.data());
    const int n = out.size();
    int w = 0;
    for (int i = 0; i < n; ++i) {
        ushort c = d[i];
        int taken = 1;
        if (folds & Variants)
            c = foldedVariant(c);
        if ((folds & Width) && c >= 0xFF01) {
            if (c <= 0xFF5E) {
                c = ushort(c - 0xFEE0);
            } else if (c >= 0xFF61 && c <= 0xFF9F) {
                c = halfWidth[c - 0xFF61];
                const ushort next = i + 1 < n ? d[i + 1] : 0;
                const ushort marked = next == 0xFF9E || next == 0xFF9F ? withMark(c, next == 0xFF9F) : 0;
                if (marked) {
                    c = marked;
                    taken = 2;
                }
            }
        } else if ((folds & Width) && c == 0x3000) {
            c = ' ';
        }
        if (folds & Kana)
            c = foldedKana(c);
        if (map && (taken > 1 || w != i)) {
            if (map->isEmpty()) {
                map->resize(w);
                for (int k = 0; k < w; ++k)
                    (*map)[k] = k;
            }
        }
        if (map && !map->isEmpty())
            map->append(i);
        d[w++] = c;
        i += taken - 1;
    }
    if (w != n) {
        out.truncate(w);
        if (map)
            map->append(n);
    }
    return out;
}

QString TextFold::foldPattern(const QString &pattern, int folds)
{
    QString out;
    out.reserve(pattern.size());
    const int n = pattern.size();
    int i = 0;
    while (i < n) {
        if (pattern.at(i) == QLatin1Char('\\') && i + 1 < n) {
            // An escape stays as written, with a braced name or number.
            int end = i + 2;
            if (end < n && pattern.at(end) == QLatin1Char('{')) {
                const int close = pattern.indexOf(QLatin1Char('}'), end);
                end = close < 0 ? n : close + 1;
            }
            out += pattern.midRef(i, end - i);
            i = end;
            continue;
        }
        int end = i;
        while (end < n && pattern.at(end) != QLatin1Char('\\'))
            ++end;
        const QString run = pattern.mid(i, end - i);
        QVector<int> map;
        const QString folded = fold(run, folds, &map);
        // A character folded into an ASCII operator is escaped; the
        // pattern's own ASCII stays as it was.
        for (int k = 0; k < folded.size(); ++k) {
            const ushort c = folded.at(k).unicode();
            if (isAsciiOperator(c) && run.at(map.isEmpty() ? k : map.at(k)).unicode() >= 0x80)
                out += QLatin1Char('\\');
            out += folded.at(k);
        }
        i = end;
    }
    return out;
}

bool TextFold::untouched(QChar ch, int folds)
{
    const ushort c = ch.unicode();
    if ((folds & Variants) && !variantPartner(ch).isNull())
        return false;
    if ((folds & Width)
        && ((c >= 0x20 && c < 0x7F) || c >= 0xFF01 || c == 0x3000 || (c >= 0x3001 && c <= 0x30FF)))
        return false;
    if ((folds & Kana) && c >= 0x3041 && c <= 0x30FF)
        return false;
    return true;
}

QString TextFold::longestUntouchedRun(const QString &text, int folds)
{
    int best = 0, bestLength = 0, start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && untouched(text.at(i), folds))
            continue;
        if (i - start > bestLength) {
            best = start;
            bestLength = i - start;
        }
        start = i + 1;
    }
    return text.mid(best, bestLength);
}
