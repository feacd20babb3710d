#pragma once
// What the DXT encoder's searches spend their time in, in plain C++ and in
// SSE4.1 and AVX2 forms chosen at run time: exact integer error sums and
// nearest indices, and float split scores computed by the same operations in
// the same order in every form. So every form gives the same numbers and the
// encoder the same blocks.
#include <cstdint>

// A block's 16 pixels laid out for the colour sums: red and green of pixel i
// in lanes 2i and 2i + 1 of Rg, blue in lane 2i of B (lane 2i + 1 is 0).
// Counted[i] is all ones for a pixel whose error counts, 0 for one that is
// cut out (it decodes transparent whatever the colours).
struct DxtKernelPixels {
    alignas(32) int16_t Rg[32];
    alignas(32) int16_t B[32];
    alignas(32) uint32_t Counted[16];
};

// Four colours a block can decode to, in 16-bit lanes laid out as the
// pixels: colour k's red and green in Rg[2k] and Rg[2k + 1], its blue in
// B[2k] (B[2k + 1] is 0), each 0..255. A three-colour palette repeats one
// colour as the fourth.
struct DxtKernelPalette {
    uint16_t Rg[8];
    uint16_t B[8];
};

// The two endpoints of a DXT5 alpha block.
struct DxtAlphaEnds {
    uint8_t A0, A1;
};

// The eight alpha values the decoder shows for `ends`: a0 > a1 gives a0, a1
// and (w0 a0 + w1 a1 + 3) / 7 for w0 = 6..1, w1 = 7 - w0; otherwise a0, a1,
// (w0 a0 + w1 a1 + 2) / 5 for w0 = 4..1, w1 = 5 - w0, then 0 and 255.
void DxtAlphaPalette(DxtAlphaEnds ends, uint8_t values[8]);

// The SIMD forms divide by 7 and 5 with the high half of a 16-bit product,
// (x * 9363) >> 16 and (x * 13108) >> 16: exact over every numerator above.
constexpr bool HighHalfDivides(uint32_t divisor, uint32_t scale, uint32_t largest) {
    for (uint32_t x = 0; x <= largest; ++x)
        if (((x * scale) >> 16) != x / divisor) return false;
    return true;
}
static_assert(HighHalfDivides(7, 9363, 7 * 255 + 3) && HighHalfDivides(5, 13108, 5 * 255 + 2));

// Every split of 16 pixels in order along an axis into runs [0, i), [i, j),
// [j, k), [k, 16) with indices 0, 2, 3, 1 (weights w = 1, 2/3, 1/3, 0 of e0).
// The least-squares endpoints of a split explain e0.X + e1.Y of the pixels'
// energy, X = sum w x, Y = sum (1 - w) x; with A = sum w^2, C = sum w (1 - w)
// and det = A B - C^2 (B = sum (1 - w)^2, A + B + 2 C = 16) that is
//   (16 |X|^2 - 2 (A + C) X.T + A |T|^2) / det,  T = X + Y the pixels' sum,
// and with prefix sums P of the ordered pixels X = U / 3, U = P[i] + P[j] + P[k]:
//   score = Square U.U + Cross U.T + Total |T|^2.
// Splits are laid out by runs of equal (i, j), j then i ascending, k running
// from j in lanes of LaneWidth (the last lanes of a run padded with zero
// weights, scoring 0: every real split of a block not all one colour scores
// more, and so do those a split without two distinct endpoints gets).
struct DxtSplitTable {
    static constexpr int Runs = 153;       // pairs i <= j of 0..16
    static constexpr int MaxLanes = 1592;  // each run's 17 - j splits, rounded up to eights
    struct SplitRun {
        uint8_t I, J;
        uint16_t First;  // lane of k = j
        uint16_t End;
    };
    SplitRun Run[Runs];
    alignas(32) float Square[MaxLanes];
    alignas(32) float Cross[MaxLanes];
    alignas(32) float Total[MaxLanes];
};

// The table for lanes of 1, 4 or 8, built once by plain code: every kernel
// set reads the same numbers and scores each split with the same operations
// in the same order, (P[i] + P[j]) + P[k] and (a0 + a1) + a2 for the sums,
// (Square U.U + Cross U.T) + Total |T|^2, so all choose the same split.
const DxtSplitTable& DxtFourSplits(int laneWidth);

// Prefix sums a kernel may read: 17 and room for a last run of eight lanes.
constexpr int DxtSplitPrefixes = 24;

enum class DxtSimd { Scalar, Sse41, Avx2 };

struct DxtKernels {
    // errors[c] = sum over counted pixels of min over k of the squared RGB
    // distance to palettes[c] colour k (at most 16 x 3 x 255^2, so it fits).
    void (*ColourErrors)(const DxtKernelPixels& pixels, const DxtKernelPalette* palettes, int count, uint32_t* errors);
    // indices[i] = the k of min over k of pixel i's squared distance to
    // colour k (the first of equal ones), for every pixel, counted or not.
    void (*ColourIndices)(const DxtKernelPixels& pixels, const DxtKernelPalette& palette, uint8_t indices[16]);
    // The split (i, j, k) of the best score of DxtSplitTable for the prefix
    // sums of 16 ordered pixels (prefix[c][s], s = 0..16, zero after 16) and
    // their total: the first in the table's order among equal scores.
    void (*BestFourSplit)(const float prefix[3][DxtSplitPrefixes], const float total[3], uint8_t split[3]);
    // errors[c] = sum over the 16 values of min over k of (alpha - value k)^2,
    // the values being DxtAlphaPalette(ends[c]).
    void (*AlphaErrors)(const int16_t alpha[16], const DxtAlphaEnds* ends, int count, uint32_t* errors);
};

// The kernels of one instruction set; Scalar when the processor lacks it.
const DxtKernels& DxtKernelsFor(DxtSimd simd);

// True when this processor runs `simd` (Scalar always).
bool DxtSimdAvailable(DxtSimd simd);

// The widest set this processor runs.
DxtSimd WidestDxtSimd();

// The forms built for SSE4.1 and AVX2 (their own files, compiled for those sets).
extern const DxtKernels DxtKernelsSse41;
extern const DxtKernels DxtKernelsAvx2;
