// Built with -msse4.1; called only when the processor has it.
#include <immintrin.h>

#include <cstring>

#include "encoder/DxtEncoderKernels.h"

namespace {

// Lanes 2k and 2k + 1 of a palette's row as one 32-bit word.
inline int Word(const uint16_t* lanes, int k) {
    // A byte copy, because the palette's arrays are only promised uint16_t alignment and may not
    // be read as an int directly. The pair keeps its memory order and so matches a pixel's two
    // lanes.
    int word;
    std::memcpy(&word, lanes + 2 * k, 4);
    return word;
}

inline uint32_t HorizontalSum(__m128i v) {
    // Adds the swapped pairs, then the swapped neighbours: (1, 2, 3, 4) becomes (4, 6, 4, 6), then
    // 10 in every lane.
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return uint32_t(_mm_cvtsi128_si32(v));
}

// Four pixels a register: madd of (dr, dg) with itself gives dr^2 + dg^2 in
// each 32-bit lane, of (db, 0) gives db^2.
void ColourErrors(const DxtKernelPixels& pixels, const DxtKernelPalette* palettes, int count, uint32_t* errors) {
    // The block is loaded once and held across all palettes. Register j covers pixels 4j to 4j + 3
    // in each of the three arrays, so errors and masks meet lane by lane.
    __m128i rg[4], b[4], counted[4];
    for (int j = 0; j < 4; ++j) {
        rg[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(pixels.Rg) + j);
        b[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(pixels.B) + j);
        counted[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(pixels.Counted) + j);
    }
    for (int c = 0; c < count; ++c) {
        __m128i best[4];
        // All ones, the unsigned maximum, so any real error is smaller under the unsigned minimum
        // below.
        for (int j = 0; j < 4; ++j) best[j] = _mm_set1_epi32(-1);
        for (int k = 0; k < 4; ++k) {
            const __m128i prg = _mm_set1_epi32(Word(palettes[c].Rg, k));
            const __m128i pb = _mm_set1_epi32(Word(palettes[c].B, k));
            for (int j = 0; j < 4; ++j) {
                const __m128i drg = _mm_sub_epi16(rg[j], prg);
                const __m128i db = _mm_sub_epi16(b[j], pb);
                // Each lane is at most 3 x 255^2 = 195075, far inside 32 bits. Differences of
                // (-10, 5, 2) give 125 + 4 = 129.
                const __m128i e = _mm_add_epi32(_mm_madd_epi16(drg, drg), _mm_madd_epi16(db, db));
                best[j] = _mm_min_epu32(best[j], e);
            }
        }
        __m128i sum = _mm_setzero_si128();
        // The mask is applied after the minimum, so a cut-out pixel adds 0 whatever its nearest
        // colour was.
        for (int j = 0; j < 4; ++j) sum = _mm_add_epi32(sum, _mm_and_si128(best[j], counted[j]));
        errors[c] = HorizontalSum(sum);
    }
}

void ColourIndices(const DxtKernelPixels& pixels, const DxtKernelPalette& palette, uint8_t indices[16]) {
    __m128i best[4], index[4];
    // The comparison below is signed, so the start must be the signed maximum; all ones would
    // count as -1 and no colour would ever be nearer.
    for (int j = 0; j < 4; ++j) best[j] = _mm_set1_epi32(0x7FFFFFFF), index[j] = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        const __m128i prg = _mm_set1_epi32(Word(palette.Rg, k));
        const __m128i pb = _mm_set1_epi32(Word(palette.B, k));
        for (int j = 0; j < 4; ++j) {
            const __m128i drg = _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(pixels.Rg) + j), prg);
            const __m128i db = _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(pixels.B) + j), pb);
            const __m128i e = _mm_add_epi32(_mm_madd_epi16(drg, drg), _mm_madd_epi16(db, db));
            // Compared with the old best, so this has to come before the minimum. Equal errors
            // leave the lane alone, which keeps the lowest k.
            const __m128i nearer = _mm_cmplt_epi32(e, best[j]);
            best[j] = _mm_min_epi32(best[j], e);
            index[j] = _mm_blendv_epi8(index[j], _mm_set1_epi32(k), nearer);
        }
    }
    // Packs 32-bit lanes to 16 and then 8 bits, with registers 0 to 3 in order, so byte i belongs
    // to pixel i. The values are 0..3, so saturation never changes them.
    const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(index[0], index[1]), _mm_packus_epi32(index[2], index[3]));
    // An unaligned store, as the caller's array need not be 16-byte aligned.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(indices), packed);
}

// Splits in lanes of four: each run's k from j on, its base P[i] + P[j] broadcast.
void BestFourSplit(const float prefix[3][DxtSplitPrefixes], const float total[3], uint8_t split[3]) {
    // Only the table for fours fits this loop: its runs start and end at multiples of 4, so the
    // weight loads are aligned and no step reaches into the next run.
    const DxtSplitTable& t = DxtFourSplits(4);
    const float tt = (total[0] * total[0] + total[1] * total[1]) + total[2] * total[2];
    const __m128 t0 = _mm_set1_ps(total[0]), t1 = _mm_set1_ps(total[1]), t2 = _mm_set1_ps(total[2]);
    const __m128 ttv = _mm_set1_ps(tt);
    // Every column starts below 0, so even a block of all zeros replaces it with a score of 0 and
    // a valid lane.
    __m128 best = _mm_set1_ps(-1.0f);
    __m128i bestLane = _mm_setzero_si128();
    for (const auto& run : t.Run) {
        const __m128 b0 = _mm_set1_ps(prefix[0][run.I] + prefix[0][run.J]);
        const __m128 b1 = _mm_set1_ps(prefix[1][run.I] + prefix[1][run.J]);
        const __m128 b2 = _mm_set1_ps(prefix[2][run.I] + prefix[2][run.J]);
        __m128i lanes = _mm_add_epi32(_mm_set1_epi32(run.First), _mm_setr_epi32(0, 1, 2, 3));
        // k advances with the lane, so the prefix sum and the weights of a column belong to the
        // same split. The last step starts at k = 16 at most and reads prefixes up to 19.
        for (int lane = run.First, k = run.J; lane < run.End; lane += 4, k += 4) {
            const __m128 u0 = _mm_add_ps(b0, _mm_loadu_ps(prefix[0] + k));
            const __m128 u1 = _mm_add_ps(b1, _mm_loadu_ps(prefix[1] + k));
            const __m128 u2 = _mm_add_ps(b2, _mm_loadu_ps(prefix[2] + k));
            // Grouped as (0 + 1) + 2, like the scalar sums: float addition is not associative, and
            // another grouping could change the last bit and with it the chosen split.
            const __m128 uu = _mm_add_ps(_mm_add_ps(_mm_mul_ps(u0, u0), _mm_mul_ps(u1, u1)), _mm_mul_ps(u2, u2));
            const __m128 ut = _mm_add_ps(_mm_add_ps(_mm_mul_ps(u0, t0), _mm_mul_ps(u1, t1)), _mm_mul_ps(u2, t2));
            const __m128 score = _mm_add_ps(
                _mm_add_ps(_mm_mul_ps(_mm_load_ps(t.Square + lane), uu), _mm_mul_ps(_mm_load_ps(t.Cross + lane), ut)),
                _mm_mul_ps(_mm_load_ps(t.Total + lane), ttv));
            const __m128 better = _mm_cmpgt_ps(score, best);
            best = _mm_blendv_ps(best, score, better);
            // The float comparison gives all ones or all zeros per lane, so the byte blend moves
            // whole lane numbers.
            bestLane = _mm_blendv_epi8(bestLane, lanes, _mm_castps_si128(better));
            lanes = _mm_add_epi32(lanes, _mm_set1_epi32(4));
        }
    }
    alignas(16) float scores[4];
    alignas(16) int32_t lanes[4];
    _mm_store_ps(scores, best);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), bestLane);
    // Each column knows only its own earliest best. Choosing the lowest lane among equal scores
    // restores the table order that a lane-by-lane scan would follow.
    int chosen = 0;
    for (int l = 1; l < 4; ++l)
        if (scores[l] > scores[chosen] || (scores[l] == scores[chosen] && lanes[l] < lanes[chosen])) chosen = l;
    const int lane = lanes[chosen];
    // Turns the lane back into its run and offset. Here (0, 0) has lanes 0..19, (0, 1) has 20..35
    // and (1, 1) has 36..51, so lane 38 gives split (1, 1, 3).
    int run = 0;
    while (lane >= t.Run[run].End) ++run;
    split[0] = t.Run[run].I;
    split[1] = t.Run[run].J;
    split[2] = uint8_t(t.Run[run].J + (lane - t.Run[run].First));
}

// The eight values of `ends` in 16-bit lanes, both modes computed and one kept.
inline __m128i AlphaValues(DxtAlphaEnds ends) {
    const __m128i a0 = _mm_set1_epi16(ends.A0), a1 = _mm_set1_epi16(ends.A1);
    // The largest sum, 7 x 255 + 3 = 1788, fits a 16-bit lane, so nothing is lost before the
    // high-half multiply that stands in for the division.
    const __m128i seven =
        _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a0, _mm_setr_epi16(7, 0, 6, 5, 4, 3, 2, 1)),
                                                    _mm_mullo_epi16(a1, _mm_setr_epi16(0, 7, 1, 2, 3, 4, 5, 6))),
                                      _mm_set1_epi16(3)),
                        _mm_set1_epi16(9363));
    // Lanes 6 and 7 have zero weights, so their rounding terms alone decide them: 2 / 5 = 0 and
    // 1277 / 5 = 255. With ends 60 and 200, lane 2 is 442 / 5 = 88.
    const __m128i five =
        _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a0, _mm_setr_epi16(5, 0, 4, 3, 2, 1, 0, 0)),
                                                    _mm_mullo_epi16(a1, _mm_setr_epi16(0, 5, 1, 2, 3, 4, 0, 0))),
                                      _mm_setr_epi16(2, 2, 2, 2, 2, 2, 2, 1277)),
                        _mm_set1_epi16(13108));
    // Equal ends take the five-step form, the same choice as DxtAlphaPalette.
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
    // The shuffle takes its control from a register, so k can be a loop variable. The table's
    // alignas(16) is what allows the aligned load.
    return _mm_shuffle_epi8(values, _mm_load_si128(reinterpret_cast<const __m128i*>(LaneCopies[k])));
}

// Eight pixels a register; a square of at most 255^2 fits an unsigned lane.
void AlphaErrors(const int16_t alpha[16], const DxtAlphaEnds* ends, int count, uint32_t* errors) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + 8));
    const __m128i zero = _mm_setzero_si128();
    for (int c = 0; c < count; ++c) {
        const __m128i values = AlphaValues(ends[c]);
        // 65535 in each unsigned lane, above the largest possible square of 65025.
        __m128i best0 = _mm_set1_epi16(-1), best1 = best0;
        for (int k = 0; k < 8; ++k) {
            const __m128i p = Lane(values, k);
            const __m128i d0 = _mm_sub_epi16(a0, p), d1 = _mm_sub_epi16(a1, p);
            best0 = _mm_min_epu16(best0, _mm_mullo_epi16(d0, d0));
            best1 = _mm_min_epu16(best1, _mm_mullo_epi16(d1, d1));
        }
        // Interleaving with zero widens each square to 32 bits before the sums; two large squares
        // added in 16 bits would already wrap.
        const __m128i sum =
            _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(best0, zero), _mm_unpackhi_epi16(best0, zero)),
                          _mm_add_epi32(_mm_unpacklo_epi16(best1, zero), _mm_unpackhi_epi16(best1, zero)));
        errors[c] = HorizontalSum(sum);
    }
}

}  // namespace

// Filled by position, so the order must follow the fields of DxtKernels. The header's extern
// declaration makes this const object visible to other files.
const DxtKernels DxtKernelsSse41{ColourErrors, ColourIndices, BestFourSplit, AlphaErrors};
