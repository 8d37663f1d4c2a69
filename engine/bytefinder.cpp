// The byte search of the prefilter: exact, or with ASCII letters compared
// without case, over the raw bytes of a file.
#include "bytefinder.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef SIMD_AVX2_BUILT
#include <immintrin.h>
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

// The needle as the vector loops test it: a start is a candidate when the
// bytes at anchor and partner, each ORed with its case bit (0x20 for a letter
// compared without case, else 0), equal their needle bytes; a candidate is
// then compared whole.
struct PairTest
{
    const uchar *pat;
    qsizetype n;
    int anchor;
    int partner;
    uchar anchorByte, anchorCase;
    uchar partnerByte, partnerCase;
};

template <bool folding>
inline bool wholeAt(const PairTest &t, const uchar *start)
{
    if (!folding)
        return std::memcmp(start, t.pat, size_t(t.n)) == 0;
    for (qsizetype i = 0; i < t.n; ++i)
        if (lowerAscii(start[i]) != t.pat[i])
            return false;
    return true;
}

// Each scan tries the starts from *s on, a vector's width at a time while
// its loads stay inside the data (lastStart is the last start there is), and
// gives the first whole match, or -1 with *s the first start left untried.
#ifdef __SSE2__
template <bool folding>
qsizetype scanSse2(const PairTest &t, const uchar *base, qsizetype lastStart, qsizetype *s)
{
    const __m128i a = _mm_set1_epi8(char(t.anchorByte));
    const __m128i b = _mm_set1_epi8(char(t.partnerByte));
    const __m128i aCase = _mm_set1_epi8(char(t.anchorCase));
    const __m128i bCase = _mm_set1_epi8(char(t.partnerCase));
    for (qsizetype at = *s; at + 15 <= lastStart; at += 16) {
        __m128i onA = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + at + t.anchor));
        __m128i onB = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + at + t.partner));
        if (folding) {
            onA = _mm_or_si128(onA, aCase);
            onB = _mm_or_si128(onB, bCase);
        }
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(onA, a), _mm_cmpeq_epi8(onB, b));
        for (unsigned bits = unsigned(_mm_movemask_epi8(both)); bits; bits &= bits - 1)
            if (wholeAt<folding>(t, base + at + __builtin_ctz(bits)))
                return at + __builtin_ctz(bits);
        *s = at + 16;
    }
    return -1;
}
#endif

#ifdef SIMD_AVX2_BUILT
// The candidates among the 32 starts from at (0xFF lanes).
template <bool folding>
__attribute__((target("avx2"))) inline __m256i candidatesAvx2(const PairTest &t, const uchar *at, __m256i a,
                                                              __m256i b, __m256i aCase, __m256i bCase)
{
    __m256i onA = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + t.anchor));
    __m256i onB = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + t.partner));
    if (folding) {
        onA = _mm256_or_si256(onA, aCase);
        onB = _mm256_or_si256(onB, bCase);
    }
    return _mm256_and_si256(_mm256_cmpeq_epi8(onA, a), _mm256_cmpeq_epi8(onB, b));
}

// 64 starts per round, in two vectors tested together, so that a round
// without a candidate costs one branch.
template <bool folding>
__attribute__((target("avx2"))) qsizetype scanAvx2(const PairTest &t, const uchar *base, qsizetype lastStart,
                                                   qsizetype *s)
{
    const __m256i a = _mm256_set1_epi8(char(t.anchorByte));
    const __m256i b = _mm256_set1_epi8(char(t.partnerByte));
    const __m256i aCase = _mm256_set1_epi8(char(t.anchorCase));
    const __m256i bCase = _mm256_set1_epi8(char(t.partnerCase));
    for (qsizetype at = *s; at + 63 <= lastStart; at += 64) {
        const __m256i low = candidatesAvx2<folding>(t, base + at, a, b, aCase, bCase);
        const __m256i high = candidatesAvx2<folding>(t, base + at + 32, a, b, aCase, bCase);
        const __m256i any = _mm256_or_si256(low, high);
        if (!_mm256_testz_si256(any, any)) {
            quint64 bits = quint64(uint(_mm256_movemask_epi8(low)))
                           | (quint64(uint(_mm256_movemask_epi8(high))) << 32);
            for (; bits; bits &= bits - 1)
                if (wholeAt<folding>(t, base + at + __builtin_ctzll(bits)))
                    return at + __builtin_ctzll(bits);
        }
        *s = at + 64;
    }
    return -1;
}
#endif

} // namespace

ByteFinder::ByteFinder(const QByteArray &needle, bool asciiCaseless, SimdWidth::Width width)
    : pattern(needle)
    , caseless(asciiCaseless)
    , width(SimdWidth::atMost(width))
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
    }
}

// Any thread. The widest scan first, then the narrower ones on the starts
// it left, the last few starts one by one.
template <bool folding>
qsizetype ByteFinder::findByPairs(const uchar *base, qsizetype size, qsizetype from) const
{
    const auto caseBit = [](uchar c) { return uchar(folding && isLetter(c) ? 0x20 : 0); };
    const PairTest t{reinterpret_cast<const uchar *>(pattern.constData()),
                     pattern.size(),
                     anchor,
                     partner,
                     anchorLower,
                     caseBit(anchorLower),
                     partnerLower,
                     caseBit(partnerLower)};
    const qsizetype lastStart = size - t.n;
    qsizetype s = from;
#ifdef SIMD_AVX2_BUILT
    if (width >= SimdWidth::Avx2) {
        const qsizetype at = scanAvx2<folding>(t, base, lastStart, &s);
        if (at >= 0)
            return at;
    }
#endif
#ifdef __SSE2__
    if (width >= SimdWidth::Sse2) {
        const qsizetype at = scanSse2<folding>(t, base, lastStart, &s);
        if (at >= 0)
            return at;
    }
#endif
    for (; s <= lastStart; ++s)
        if (wholeAt<folding>(t, base + s))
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
    if (n >= 2 && width > SimdWidth::Scalar)
        return caseless ? findByPairs<true>(base, size, from) : findByPairs<false>(base, size, from);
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
