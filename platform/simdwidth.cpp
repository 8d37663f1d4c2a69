// The run-time choice of the byte loops' vector width.
#include "simdwidth.h"

namespace {

SimdWidth::Width probe()
{
#ifdef SIMD_AVX2_BUILT
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return SimdWidth::Avx2;
#endif
#ifdef __SSE2__
    return SimdWidth::Sse2;
#else
    return SimdWidth::Scalar;
#endif
}

} // namespace

SimdWidth::Width SimdWidth::widest()
{
    // A function-local static: its first use on any thread sets it once.
    static const Width width = probe();
    return width;
}
