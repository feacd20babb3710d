// Built with -mavx2; called only when the processor has it.
#include <immintrin.h>

#include <cstring>

#include "encoder/DxtEncoderKernels.h"

namespace {

// Lanes 2k and 2k + 1 of a palette's row as one 32-bit word.
inline int Word(const uint16_t* lanes, int k) {
    // The copy avoids reading uint16_t storage through an int pointer, which would break aliasing
    // and alignment rules. Red lands in the low half and green in the high half, as in the pixel
    // lanes.
    int word;
    std::memcpy(&word, lanes + 2 * k, 4);
    return word;
}

inline uint32_t HorizontalSum(__m256i v) {
    // Folds the upper four lanes onto the lower four, then pairs, then singles, so lane 0 ends up
    // with the sum of all eight.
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
    // Aligned loads, which the alignas(32) on the members of DxtKernelPixels allows. Register 0
    // holds pixels 0 to 7 and register 1 pixels 8 to 15 in all three arrays, so the masks line up
    // with the errors.
    const __m256i rg0 = _mm256_load_si256(rgp), rg1 = _mm256_load_si256(rgp + 1);
    const __m256i b0 = _mm256_load_si256(bp), b1 = _mm256_load_si256(bp + 1);
    const __m256i counted0 = _mm256_load_si256(cp), counted1 = _mm256_load_si256(cp + 1);
    for (int c = 0; c < count; ++c) {
        // All ones is the largest unsigned value, so the first colour always replaces it; this
        // needs the unsigned minimum below, as a signed one would keep -1.
        __m256i best0 = _mm256_set1_epi32(-1), best1 = best0;
        for (int k = 0; k < 4; ++k) {
            const __m256i prg = _mm256_set1_epi32(Word(palettes[c].Rg, k));
            const __m256i pb = _mm256_set1_epi32(Word(palettes[c].B, k));
            // Both sides are 0..255, so the differences fit signed 16-bit lanes, which is what
            // madd multiplies.
            const __m256i drg0 = _mm256_sub_epi16(rg0, prg), drg1 = _mm256_sub_epi16(rg1, prg);
            const __m256i db0 = _mm256_sub_epi16(b0, pb), db1 = _mm256_sub_epi16(b1, pb);
            // For differences (3, -4, 12), madd gives 9 + 16 = 25 from the red and green lanes and
            // 144 + 0 from the blue ones, so the lane holds 169.
            best0 =
                _mm256_min_epu32(best0, _mm256_add_epi32(_mm256_madd_epi16(drg0, drg0), _mm256_madd_epi16(db0, db0)));
            best1 =
                _mm256_min_epu32(best1, _mm256_add_epi32(_mm256_madd_epi16(drg1, drg1), _mm256_madd_epi16(db1, db1)));
        }
        errors[c] =
            HorizontalSum(_mm256_add_epi32(_mm256_and_si256(best0, counted0), _mm256_and_si256(best1, counted1)));
    }
}

void ColourIndices(const DxtKernelPixels& pixels, const DxtKernelPalette& palette, uint8_t indices[16]) {
    const __m256i* rgp = reinterpret_cast<const __m256i*>(pixels.Rg);
    const __m256i* bp = reinterpret_cast<const __m256i*>(pixels.B);
    // The largest signed value, not all ones as in ColourErrors: the comparison below is signed,
    // and -1 would never be greater than an error, leaving every index 0.
    __m256i best[2] = {_mm256_set1_epi32(0x7FFFFFFF), _mm256_set1_epi32(0x7FFFFFFF)};
    __m256i index[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int k = 0; k < 4; ++k) {
        const __m256i prg = _mm256_set1_epi32(Word(palette.Rg, k));
        const __m256i pb = _mm256_set1_epi32(Word(palette.B, k));
        for (int j = 0; j < 2; ++j) {
            const __m256i drg = _mm256_sub_epi16(_mm256_load_si256(rgp + j), prg);
            const __m256i db = _mm256_sub_epi16(_mm256_load_si256(bp + j), pb);
            const __m256i e = _mm256_add_epi32(_mm256_madd_epi16(drg, drg), _mm256_madd_epi16(db, db));
            // Must be taken before best is updated, or no lane would ever compare as nearer. Being
            // strict, it keeps the first of equal colours, as the scalar form does.
            const __m256i nearer = _mm256_cmpgt_epi32(best[j], e);
            best[j] = _mm256_min_epi32(best[j], e);
            index[j] = _mm256_blendv_epi8(index[j], _mm256_set1_epi32(k), nearer);
        }
    }
    // Stored and narrowed one by one, which keeps pixel order; AVX2 packs work within each 128-bit
    // half and would interleave the two registers.
    alignas(32) int32_t all[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(all), index[0]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(all) + 1, index[1]);
    for (int i = 0; i < 16; ++i) indices[i] = uint8_t(all[i]);
}

// Splits in lanes of eight, as the SSE4.1 form in lanes of four.
void BestFourSplit(const float prefix[3][DxtSplitPrefixes], const float total[3], uint8_t split[3]) {
    // The table must be the one for eights: its runs start at multiples of 8, which the aligned
    // loads of Square, Cross and Total need.
    const DxtSplitTable& t = DxtFourSplits(8);
    const float tt = (total[0] * total[0] + total[1] * total[1]) + total[2] * total[2];
    const __m256 t0 = _mm256_set1_ps(total[0]), t1 = _mm256_set1_ps(total[1]), t2 = _mm256_set1_ps(total[2]);
    const __m256 ttv = _mm256_set1_ps(tt);
    __m256 best = _mm256_set1_ps(-1.0f);
    __m256i bestLane = _mm256_setzero_si256();
    for (const auto& run : t.Run) {
        const __m256 b0 = _mm256_set1_ps(prefix[0][run.I] + prefix[0][run.J]);
        const __m256 b1 = _mm256_set1_ps(prefix[1][run.I] + prefix[1][run.J]);
        const __m256 b2 = _mm256_set1_ps(prefix[2][run.I] + prefix[2][run.J]);
        // Lane numbers travel beside the scores, so the winner can be turned back into a split
        // after the loop.
        __m256i lanes = _mm256_add_epi32(_mm256_set1_epi32(run.First), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        for (int lane = run.First, k = run.J; lane < run.End; lane += 8, k += 8) {
            // Unaligned, since k starts at any j. The last load of a run starts at k = 16 at most
            // and so reads up to prefix 23, the end of the DxtSplitPrefixes floats.
            const __m256 u0 = _mm256_add_ps(b0, _mm256_loadu_ps(prefix[0] + k));
            const __m256 u1 = _mm256_add_ps(b1, _mm256_loadu_ps(prefix[1] + k));
            const __m256 u2 = _mm256_add_ps(b2, _mm256_loadu_ps(prefix[2] + k));
            // Products and sums stay separate and in the scalar order. A fused multiply-add rounds
            // once instead of twice and could tip a close score to another split.
            const __m256 uu =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(u0, u0), _mm256_mul_ps(u1, u1)), _mm256_mul_ps(u2, u2));
            const __m256 ut =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(u0, t0), _mm256_mul_ps(u1, t1)), _mm256_mul_ps(u2, t2));
            const __m256 score = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(t.Square + lane), uu),
                                                             _mm256_mul_ps(_mm256_load_ps(t.Cross + lane), ut)),
                                               _mm256_mul_ps(_mm256_load_ps(t.Total + lane), ttv));
            // Strict, so each of the eight columns keeps its earliest lane among equal scores.
            const __m256 better = _mm256_cmp_ps(score, best, _CMP_GT_OQ);
            best = _mm256_blendv_ps(best, score, better);
            bestLane = _mm256_blendv_epi8(bestLane, lanes, _mm256_castps_si256(better));
            lanes = _mm256_add_epi32(lanes, _mm256_set1_epi32(8));
        }
    }
    alignas(32) float scores[8];
    alignas(32) int32_t lanes[8];
    _mm256_store_ps(scores, best);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), bestLane);
    // The columns' winners are compared last, and ties go to the lowest lane number to match the
    // scalar scan. If lane 41 in column 1 ties with lane 14 in column 6, lane 14 wins.
    int chosen = 0;
    for (int l = 1; l < 8; ++l)
        if (scores[l] > scores[chosen] || (scores[l] == scores[chosen] && lanes[l] < lanes[chosen])) chosen = l;
    const int lane = lanes[chosen];
    // Runs lie in ascending lanes without gaps, so the first End above the lane marks its run.
    // Lanes 0..23 are (0, 0), 24..39 are (0, 1) and 40..55 are (1, 1), so lane 41 gives split (1,
    // 1, 2).
    int run = 0;
    while (lane >= t.Run[run].End) ++run;
    split[0] = t.Run[run].I;
    split[1] = t.Run[run].J;
    split[2] = uint8_t(t.Run[run].J + (lane - t.Run[run].First));
}

// The eight values of `ends` in 16-bit lanes, both modes computed and one kept.
inline __m128i AlphaValues(DxtAlphaEnds ends) {
    const __m128i a0 = _mm_set1_epi16(ends.A0), a1 = _mm_set1_epi16(ends.A1);
    // Lanes 0 and 1 carry weight 7 on one end and so return that end unchanged. With ends 200 and
    // 60, lane 2 is 1200 + 60 + 3 = 1263, and (1263 x 9363) >> 16 = 180.
    const __m128i seven =
        _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a0, _mm_setr_epi16(7, 0, 6, 5, 4, 3, 2, 1)),
                                                    _mm_mullo_epi16(a1, _mm_setr_epi16(0, 7, 1, 2, 3, 4, 5, 6))),
                                      _mm_set1_epi16(3)),
                        _mm_set1_epi16(9363));
    // The last two lanes ignore the ends: 2 / 5 gives the fixed 0 and 1277 / 5 the fixed 255.
    const __m128i five =
        _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a0, _mm_setr_epi16(5, 0, 4, 3, 2, 1, 0, 0)),
                                                    _mm_mullo_epi16(a1, _mm_setr_epi16(0, 5, 1, 2, 3, 4, 0, 0))),
                                      _mm_setr_epi16(2, 2, 2, 2, 2, 2, 2, 1277)),
                        _mm_set1_epi16(13108));
    return ends.A0 > ends.A1 ? seven : five;
}

// Byte controls that copy 16-bit lane k to every lane.
alignas(16) constexpr uint8_t LaneCopies[8][16] = {
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
    {2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3},
    {4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5},
    {6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7},
    {8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9},
    {10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11},
    {12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13},
    {14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15},
};

inline __m128i Lane(__m128i values, int k) {
    return _mm_shuffle_epi8(values, _mm_load_si128(reinterpret_cast<const __m128i*>(LaneCopies[k])));
}

// All sixteen values in one register.
void AlphaErrors(const int16_t alpha[16], const DxtAlphaEnds* ends, int count, uint32_t* errors) {
    // Unaligned, because the parameter promises no more than int16_t alignment.
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(alpha));
    const __m256i zero = _mm256_setzero_si256();
    for (int c = 0; c < count; ++c) {
        const __m128i values = AlphaValues(ends[c]);
        __m256i best = _mm256_set1_epi16(-1);
        for (int k = 0; k < 8; ++k) {
            const __m256i d = _mm256_sub_epi16(a, _mm256_broadcastsi128_si256(Lane(values, k)));
            // The low 16 bits hold the full square, as 255^2 = 65025 fits unsigned. Read as signed
            // it would be negative, hence the unsigned minimum.
            best = _mm256_min_epu16(best, _mm256_mullo_epi16(d, d));
        }
        // Widened before adding, since sixteen squares can reach 1040400. Unpacking reorders the
        // pixels within each half, which a sum does not notice.
        errors[c] =
            HorizontalSum(_mm256_add_epi32(_mm256_unpacklo_epi16(best, zero), _mm256_unpackhi_epi16(best, zero)));
    }
}

}  // namespace

// The extern declaration in the header gives this const object external linkage; without that
// include it would be local to the file and DxtKernelsFor could not link to it.
const DxtKernels DxtKernelsAvx2{ColourErrors, ColourIndices, BestFourSplit, AlphaErrors};
