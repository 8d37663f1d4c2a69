// Line breaks counted in raw bytes, many bytes at a time.
#include "breakcounter.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef SIMD_AVX2_BUILT
#include <immintrin.h>
#endif

namespace {

// Each vector loop counts from *i on while its loads, and the look at the
// byte after each one, stay inside data, and leaves *i at the first byte it
// did not count. A carriage return is counted with the byte after it, so a
// CRLF split between a loop and the rest is still one break.

#ifdef __SSE2__
// Per byte lane: the breaks and the CRLF pairs seen, at most one of each
// per 16 bytes, added up before a lane can overflow.
qint64 countSse2(const char *data, qsizetype size, qsizetype *i)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const auto total = [&](__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        return qint64(_mm_cvtsi128_si32(sums)) + qint64(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    qint64 breaks = 0;
    qsizetype at = *i;
    while (at + 17 <= size) {
        __m128i ends = zero;
        __m128i pairs = zero;
        for (int blocks = 0; blocks < 255 && at + 17 <= size; ++blocks, at += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + 1));
            const __m128i isLf = _mm_cmpeq_epi8(here, lf);
            const __m128i isCr = _mm_cmpeq_epi8(here, cr);
            // A true lane is 0xFF: subtracting it adds one.
            ends = _mm_sub_epi8(ends, _mm_or_si128(isLf, isCr));
            pairs = _mm_sub_epi8(pairs, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf)));
        }
        breaks += total(ends) - total(pairs);
    }
    *i = at;
    return breaks;
}
#endif

#ifdef SIMD_AVX2_BUILT
__attribute__((target("avx2"))) qint64 totalAvx2(__m256i lanes)
{
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return qint64(_mm_cvtsi128_si64(half)) + qint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
}

// The CRLF pairs of data[from, to), 32 bytes at a time; the byte after to
// lies in data.
__attribute__((target("avx2"))) qint64 crlfPairsAvx2(const char *data, qsizetype from, qsizetype to)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    __m256i pairs = _mm256_setzero_si256();
    for (qsizetype at = from; at < to; at += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 1));
        pairs = _mm256_sub_epi8(pairs,
                                _mm256_and_si256(_mm256_cmpeq_epi8(here, cr), _mm256_cmpeq_epi8(next, lf)));
    }
    return totalAvx2(pairs);
}

// 64 bytes a round, each lane adding at most two breaks, in batches of 127
// rounds before the lanes are summed. Most text has no carriage return at
// all: a batch's CRLF pairs are counted only when it holds one.
__attribute__((target("avx2"))) qint64 countAvx2(const char *data, qsizetype size, qsizetype *i)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    qint64 breaks = 0;
    qsizetype at = *i;
    while (at + 65 <= size) {
        const qsizetype batch = at;
        __m256i ends = _mm256_setzero_si256();
        __m256i crs = _mm256_setzero_si256();
        for (int rounds = 0; rounds < 127 && at + 65 <= size; ++rounds, at += 64) {
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 32));
            const __m256i crLow = _mm256_cmpeq_epi8(low, cr);
            const __m256i crHigh = _mm256_cmpeq_epi8(high, cr);
            ends = _mm256_sub_epi8(ends, _mm256_or_si256(_mm256_cmpeq_epi8(low, lf), crLow));
            ends = _mm256_sub_epi8(ends, _mm256_or_si256(_mm256_cmpeq_epi8(high, lf), crHigh));
            crs = _mm256_or_si256(crs, _mm256_or_si256(crLow, crHigh));
        }
        breaks += totalAvx2(ends);
        if (!_mm256_testz_si256(crs, crs))
            breaks -= crlfPairsAvx2(data, batch, at);
    }
    *i = at;
    return breaks;
}
#endif

} // namespace

qint64 BreakCounter::count(const char *data, qsizetype size, SimdWidth::Width width)
{
    width = SimdWidth::atMost(width);
    qint64 breaks = 0;
    qsizetype i = 0;
#ifdef SIMD_AVX2_BUILT
    if (width >= SimdWidth::Avx2)
        breaks += countAvx2(data, size, &i);
#endif
#ifdef __SSE2__
    if (width >= SimdWidth::Sse2)
        breaks += countSse2(data, size, &i);
#endif
    for (; i < size; ++i) {
        if (data[i] == '\n')
            ++breaks;
        else if (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'))
            ++breaks;
    }
    return breaks;
}
