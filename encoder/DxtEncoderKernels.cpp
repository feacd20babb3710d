#include "encoder/DxtEncoderKernels.h"

namespace {

void ColourErrorsScalar(const DxtKernelPixels& pixels, const DxtKernelPalette* palettes, int count, uint32_t* errors) {
    for (int c = 0; c < count; ++c) {
        const DxtKernelPalette& p = palettes[c];
        uint32_t sum = 0;
        for (int i = 0; i < 16; ++i) {
            const int r = pixels.Rg[2 * i], g = pixels.Rg[2 * i + 1], b = pixels.B[2 * i];
            uint32_t best = UINT32_MAX;
            for (int k = 0; k < 4; ++k) {
                const int dr = r - int(p.Rg[k] & 0xFFFF), dg = g - int(p.Rg[k] >> 16), db = b - int(p.B[k]);
                const uint32_t e = uint32_t(dr * dr + dg * dg + db * db);
                best = e < best ? e : best;
            }
            sum += best & pixels.Counted[i];
        }
        errors[c] = sum;
    }
}

void AlphaErrorsScalar(const int16_t alpha[16], const DxtKernelAlphaPalette* palettes, int count, uint32_t* errors) {
    for (int c = 0; c < count; ++c) {
        uint32_t sum = 0;
        for (int i = 0; i < 16; ++i) {
            uint32_t best = UINT32_MAX;
            for (int k = 0; k < 8; ++k) {
                const int d = alpha[i] - palettes[c].A[k];
                best = uint32_t(d * d) < best ? uint32_t(d * d) : best;
            }
            sum += best;
        }
        errors[c] = sum;
    }
}

constexpr DxtKernels ScalarKernels{ColourErrorsScalar, AlphaErrorsScalar};

}  // namespace

bool DxtSimdAvailable(DxtSimd simd) {
#if defined(__x86_64__) || defined(__i386__)
    switch (simd) {
        case DxtSimd::Scalar: return true;
        case DxtSimd::Sse41: return __builtin_cpu_supports("sse4.1");
        case DxtSimd::Avx2: return __builtin_cpu_supports("avx2");
    }
    return false;
#else
    return simd == DxtSimd::Scalar;
#endif
}

DxtSimd WidestDxtSimd() {
    if (DxtSimdAvailable(DxtSimd::Avx2)) return DxtSimd::Avx2;
    if (DxtSimdAvailable(DxtSimd::Sse41)) return DxtSimd::Sse41;
    return DxtSimd::Scalar;
}

const DxtKernels& DxtKernelsFor(DxtSimd simd) {
#if defined(__x86_64__) || defined(__i386__)
    if (simd == DxtSimd::Avx2 && DxtSimdAvailable(simd)) return DxtKernelsAvx2;
    if (simd == DxtSimd::Sse41 && DxtSimdAvailable(simd)) return DxtKernelsSse41;
#endif
    return ScalarKernels;
}
