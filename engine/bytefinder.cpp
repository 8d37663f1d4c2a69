#include "bytefinder.h"

#include <cstring>

namespace {

inline uchar lowerAscii(uchar c)
{
    return (c >= 'A' && c <= 'Z') ? uchar(c + 32) : c;
}

inline bool isLetter(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A rough rarity rank of a byte in source text and Japanese text: the
// needle byte with the lowest rank is the one memchr looks for.
int frequencyRank(uchar c)
{
    if (c == ' ' || c == 'e' || c == 't' || c == 'a' || c == 'o' || c == 'i' || c == 'n')
        return 6;
    if (isLetter(c))
        return 4;
    if (c >= 0x80)
        return 3; // lead and continuation bytes spread over many values
    if (c >= '0' && c <= '9')
        return 3;
    if (c < 0x20)
        return 5;
    return 2; // punctuation
}

} // namespace

ByteFinder::ByteFinder(const QByteArray &needle, bool asciiCaseless)
    : pattern(needle)
    , caseless(asciiCaseless)
{
    if (caseless)
        for (char &c : pattern)
            c = char(lowerAscii(uchar(c)));
    int best = 99;
    for (int i = 0; i < pattern.size(); ++i) {
        const uchar c = uchar(pattern.at(i));
        // A caseless letter costs two scans; weigh it accordingly.
        const int rank = frequencyRank(c) + ((caseless && isLetter(c)) ? 2 : 0);
        if (rank < best) {
            best = rank;
            anchor = i;
        }
    }
    if (!pattern.isEmpty()) {
        anchorLower = uchar(pattern.at(anchor));
        anchorUpper = (caseless && isLetter(anchorLower)) ? uchar(anchorLower - 32) : anchorLower;
    }
}

qsizetype ByteFinder::find(const char *data, qsizetype size, qsizetype from) const
{
    const qsizetype n = pattern.size();
    if (n == 0)
        return from <= size ? from : -1;
    if (size - from < n)
        return -1;
    const uchar *base = reinterpret_cast<const uchar *>(data);
    const uchar *pat = reinterpret_cast<const uchar *>(pattern.constData());
    if (!caseless) {
        const void *hit = memmem(base + from, size_t(size - from), pat, size_t(n));
        return hit ? static_cast<const uchar *>(hit) - base : -1;
    }
    // Look for the anchor byte (in both cases for a letter), then compare
    // the whole needle around it. The next position of each case is kept,
    // so that neither is scanned for twice over the same bytes.
    const qsizetype end = size - n + anchor + 1; // the anchor lies before end
    const uchar *stop = base + end;
    const bool twoCases = anchorUpper != anchorLower;
    const uchar *p = base + from + anchor;
    const uchar *nextLo = nullptr;
    const uchar *nextUp = nullptr;
    bool loDone = false;
    bool upDone = !twoCases;
    while (p < stop) {
        if (!loDone && (!nextLo || nextLo < p)) {
            nextLo = static_cast<const uchar *>(memchr(p, anchorLower, size_t(stop - p)));
            loDone = !nextLo;
        }
        if (!upDone && (!nextUp || nextUp < p)) {
            nextUp = static_cast<const uchar *>(memchr(p, anchorUpper, size_t(stop - p)));
            upDone = !nextUp;
        }
        const uchar *hit = nullptr;
        if (!loDone)
            hit = nextLo;
        if (!upDone && (!hit || nextUp < hit))
            hit = nextUp;
        if (!hit)
            return -1;
        const uchar *start = hit - anchor;
        qsizetype i = 0;
        while (i < n && lowerAscii(start[i]) == pat[i])
            ++i;
        if (i == n)
            return start - base;
        p = hit + 1;
    }
    return -1;
}
