// The byte search of the prefilter: exact, or with ASCII letters compared
// without case, over the raw bytes of a file.
#include "bytefinder.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
        // The end of the needle farther from the anchor: two bytes far apart
        // seldom both match by chance.
        partner = anchor >= pattern.size() / 2 ? 0 : pattern.size() - 1;
        partnerLower = uchar(pattern.at(partner));
        partnerUpper = (caseless && isLetter(partnerLower)) ? uchar(partnerLower - 32) : partnerLower;
    }
}

// Any thread. Sixteen start positions at a time: those whose anchor byte
// and partner byte both match are compared whole. The loads stay inside
// data, the last few positions are tried one by one.
template <bool folding>
qsizetype ByteFinder::findByPairs(const uchar *base, qsizetype size, qsizetype from) const
{
    const qsizetype n = pattern.size();
    const uchar *pat = reinterpret_cast<const uchar *>(pattern.constData());
    const auto matchesAt = [&](const uchar *start) {
        if (!folding)
            return std::memcmp(start, pat, size_t(n)) == 0;
        for (qsizetype i = 0; i < n; ++i)
            if (lowerAscii(start[i]) != pat[i])
                return false;
        return true;
    };
    const qsizetype lastStart = size - n;
    qsizetype s = from;
#ifdef __SSE2__
    const __m128i aLo = _mm_set1_epi8(char(anchorLower));
    const __m128i aUp = _mm_set1_epi8(char(anchorUpper));
    const __m128i bLo = _mm_set1_epi8(char(partnerLower));
    const __m128i bUp = _mm_set1_epi8(char(partnerUpper));
    for (; s + 15 <= lastStart; s += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + s + anchor));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + s + partner));
        __m128i onA = _mm_cmpeq_epi8(a, aLo);
        __m128i onB = _mm_cmpeq_epi8(b, bLo);
        if (folding) {
            onA = _mm_or_si128(onA, _mm_cmpeq_epi8(a, aUp));
            onB = _mm_or_si128(onB, _mm_cmpeq_epi8(b, bUp));
        }
        for (unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(onA, onB))); bits; bits &= bits - 1) {
            const qsizetype at = s + __builtin_ctz(bits);
            if (matchesAt(base + at))
                return at;
        }
    }
#endif
    for (; s <= lastStart; ++s)
        if (matchesAt(base + s))
            return s;
    return -1;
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
#ifdef __SSE2__
    if (n >= 2)
        return caseless ? findByPairs<true>(base, size, from) : findByPairs<false>(base, size, from);
#endif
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
