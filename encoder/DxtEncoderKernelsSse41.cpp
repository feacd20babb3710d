// Built with -msse4.1; called only when the processor has it.
#include <immintrin.h>

#include "encoder/DxtEncoderKernels.h"

namespace {

inline uint32_t HorizontalSum(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(v));
}

// Four pixels a register: madd of (dr, dg) with itself gives dr^2 + dg^2 in
// each 32-bit lane, of (db, 0) gives db^2.
void ColourErrors(const DxtKernelPixels& pixels, const DxtKernelPalette* palettes, int count, uint32_t* errors) {
    __m128i rg[4], b[4], counted[4];
    for (int j = 0; j < 4; ++j) {
        rg[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(pixels.Rg) + j);
        b[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(pixels.B) + j);
        counted[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(pixels.Counted) + j);
    }
    for (int c = 0; c < count; ++c) {
        __m128i best[4];
        for (int j = 0; j < 4; ++j) best[j] = _mm_set1_epi32(-1);
        for (int k = 0; k < 4; ++k) {
            const __m128i prg = _mm_set1_epi32(int(palettes[c].Rg[k]));
            const __m128i pb = _mm_set1_epi32(int(palettes[c].B[k]));
            for (int j = 0; j < 4; ++j) {
                const __m128i drg = _mm_sub_epi16(rg[j], prg);
                const __m128i db = _mm_sub_epi16(b[j], pb);
                const __m128i e = _mm_add_epi32(_mm_madd_epi16(drg, drg), _mm_madd_epi16(db, db));
                best[j] = _mm_min_epu32(best[j], e);
            }
        }
        __m128i sum = _mm_setzero_si128();
        for (int j = 0; j < 4; ++j) sum = _mm_add_epi32(sum, _mm_and_si128(best[j], counted[j]));
        errors[c] = HorizontalSum(sum);
    }
}

// Eight values a register; a square of at most 255^2 fits an unsigned lane.
void AlphaErrors(const int16_t alpha[16], const DxtKernelAlphaPalette* palettes, int count, uint32_t* errors) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + 8));
    const __m128i zero = _mm_setzero_si128();
    for (int c = 0; c < count; ++c) {
        __m128i best0 = _mm_set1_epi16(-1), best1 = best0;
        for (int k = 0; k < 8; ++k) {
            const __m128i p = _mm_set1_epi16(palettes[c].A[k]);
            const __m128i d0 = _mm_sub_epi16(a0, p), d1 = _mm_sub_epi16(a1, p);
            best0 = _mm_min_epu16(best0, _mm_mullo_epi16(d0, d0));
            best1 = _mm_min_epu16(best1, _mm_mullo_epi16(d1, d1));
        }
        const __m128i sum =
            _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(best0, zero), _mm_unpackhi_epi16(best0, zero)),
                          _mm_add_epi32(_mm_unpacklo_epi16(best1, zero), _mm_unpackhi_epi16(best1, zero)));
        errors[c] = HorizontalSum(sum);
    }
}

}  // namespace

const DxtKernels DxtKernelsSse41{ColourErrors, AlphaErrors};
