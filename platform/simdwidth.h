#ifndef SIMDWIDTH_H
#define SIMDWIDTH_H

// The widest vector scan a byte loop may use, from the processor the program
// runs on rather than the one it was built for: the build targets plain
// x86-64, and the 32-byte loops are compiled for AVX2 alone and chosen here
// at run time. The widths are ordered, a wider one above a narrower one.
// Set where the compiler can build a function for AVX2 inside a plain build
// (target attributes, the intrinsics of x86-64).
#if defined(__GNUC__) && defined(__x86_64__)
#define SIMD_AVX2_BUILT 1
#endif

class SimdWidth
{
public:
    enum Width {
        Scalar, // one byte at a time
        Sse2,   // 16 bytes at a time
        Avx2,   // 32 bytes at a time
    };

    // What this processor runs; asked once per process. Any thread.
    static Width widest();
    // width, or the widest this processor runs when it lacks width.
    static Width atMost(Width width) { return width < widest() ? width : widest(); }
};

#endif
