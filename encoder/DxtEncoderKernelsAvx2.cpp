// Built with -mavx2; called only when the processor has it.
#include <immintrin.h>

#include "encoder/DxtEncoderKernels.h"

namespace {

inline uint32_t HorizontalSum(__m256i v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(s));
}

// Eight pixels a register, as in the SSE4.1 form.
void ColourErrors(const DxtKernelPixels& pixels, const DxtKernelPalette* palettes, int count, uint32_t* errors) {
    const __m256i* rgp = reinterpret_cast<const __m256i*>(pixels.Rg);
    const __m256i* bp = reinterpret_cast<const __m256i*>(pixels.B);
    const __m256i* cp = reinterpret_cast<const __m256i*>(pixels.Counted);
    const __m256i rg0 = _mm256_load_si256(rgp), rg1 = _mm256_load_si256(rgp + 1);
    const __m256i b0 = _mm256_load_si256(bp), b1 = _mm256_load_si256(bp + 1);
    const __m256i counted0 = _mm256_load_si256(cp), counted1 = _mm256_load_si256(cp + 1);
    for (int c = 0; c < count; ++c) {
        __m256i best0 = _mm256_set1_epi32(-1), best1 = best0;
        for (int k = 0; k < 4; ++k) {
            const __m256i prg = _mm256_set1_epi32(int(palettes[c].Rg[k]));
            const __m256i pb = _mm256_set1_epi32(int(palettes[c].B[k]));
            const __m256i drg0 = _mm256_sub_epi16(rg0, prg), drg1 = _mm256_sub_epi16(rg1, prg);
            const __m256i db0 = _mm256_sub_epi16(b0, pb), db1 = _mm256_sub_epi16(b1, pb);
            best0 =
                _mm256_min_epu32(best0, _mm256_add_epi32(_mm256_madd_epi16(drg0, drg0), _mm256_madd_epi16(db0, db0)));
            best1 =
                _mm256_min_epu32(best1, _mm256_add_epi32(_mm256_madd_epi16(drg1, drg1), _mm256_madd_epi16(db1, db1)));
        }
        errors[c] =
            HorizontalSum(_mm256_add_epi32(_mm256_and_si256(best0, counted0), _mm256_and_si256(best1, counted1)));
    }
}

// All sixteen values in one register.
void AlphaErrors(const int16_t alpha[16], const DxtKernelAlphaPalette* palettes, int count, uint32_t* errors) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(alpha));
    const __m256i zero = _mm256_setzero_si256();
    for (int c = 0; c < count; ++c) {
        __m256i best = _mm256_set1_epi16(-1);
        for (int k = 0; k < 8; ++k) {
            const __m256i d = _mm256_sub_epi16(a, _mm256_set1_epi16(palettes[c].A[k]));
            best = _mm256_min_epu16(best, _mm256_mullo_epi16(d, d));
        }
        errors[c] =
            HorizontalSum(_mm256_add_epi32(_mm256_unpacklo_epi16(best, zero), _mm256_unpackhi_epi16(best, zero)));
    }
}

}  // namespace

const DxtKernels DxtKernelsAvx2{ColourErrors, AlphaErrors};
