/*
 * Supplies the plain C++ kernels, the split tables that every form reads and the run-time choice
 * among the forms. DxtKernelsFor hands out a set of function pointers and falls back to the scalar
 * set built here. The error kernels give each candidate one sum, while the index and split kernels
 * return a choice for a single block. The tables are built on the first call of DxtFourSplits and
 * only read after that, so the kernels share no changing state.
 */
#include "encoder/DxtEncoderKernels.h"

namespace {

// Lanes of the table for a lane width: each run's 17 - j splits rounded up.
constexpr int LanesFor(int laneWidth) {
    int lanes = 0;
    for (int j = 0; j <= 16; ++j) lanes += (j + 1) * ((17 - j + laneWidth - 1) / laneWidth * laneWidth);
    return lanes;
}
// One fixed array size serves every lane width, so it must be the count for eights: 24 + 44 x 16 +
// 108 x 8 = 1592, against 1220 for fours.
static_assert(LanesFor(8) == DxtSplitTable::MaxLanes && LanesFor(4) < DxtSplitTable::MaxLanes);
static_assert(LanesFor(1) == 969);  // (16 + 3) choose 3

DxtSplitTable MakeSplits(int laneWidth) {
    // Starts all zero, because the lanes skipped below must keep weights that score 0.
    DxtSplitTable t{};
    int run = 0, lane = 0;
    for (int j = 0; j <= 16; ++j)
        for (int i = 0; i <= j; ++i, ++run) {
            const int length = (17 - j + laneWidth - 1) / laneWidth * laneWidth;
            // Lengths are multiples of laneWidth, so First is one too; the aligned SIMD loads of
            // the weights rely on that.
            t.Run[run] = {uint8_t(i), uint8_t(j), uint16_t(lane), uint16_t(lane + length)};
            for (int k = j; k < j + length; ++k, ++lane) {
                if (k > 16) continue;
                const float n1 = float(j - i), n2 = float(k - j), n3 = float(16 - k);
                // For (4, 8, 12) each index has four pixels: a = b = 56/9, c = 16/9, det = 320/9,
                // which gives Square 0.05, Cross -0.15 and Total 0.175.
                const float a = float(i) + n1 * (4.0f / 9.0f) + n2 * (1.0f / 9.0f);
                const float b = n3 + n1 * (1.0f / 9.0f) + n2 * (4.0f / 9.0f);
                const float c = (n1 + n2) * (2.0f / 9.0f);
                const float det = a * b - c * c;
                // det equals the sum of (w - w')^2 over all pairs of pixels: 0 when one index
                // takes them all, at least 15/9 otherwise. The threshold only has to absorb
                // rounding.
                if (!(det > 1e-3f)) continue;
                t.Square[lane] = 16.0f / (9.0f * det);
                t.Cross[lane] = -2.0f * (a + c) / (3.0f * det);
                t.Total[lane] = a / det;
            }
        }
    return t;
}

void ColourErrorsScalar(const DxtKernelPixels& pixels, const DxtKernelPalette* palettes, int count, uint32_t* errors) {
    for (int c = 0; c < count; ++c) {
        const DxtKernelPalette& p = palettes[c];
        uint32_t sum = 0;
        for (int i = 0; i < 16; ++i) {
            const int r = pixels.Rg[2 * i], g = pixels.Rg[2 * i + 1], b = pixels.B[2 * i];
            uint32_t best = UINT32_MAX;
            for (int k = 0; k < 4; ++k) {
                const int dr = r - p.Rg[2 * k], dg = g - p.Rg[2 * k + 1], db = b - p.B[2 * k];
                const uint32_t e = uint32_t(dr * dr + dg * dg + db * db);
                best = e < best ? e : best;
            }
            sum += best & pixels.Counted[i];
        }
        errors[c] = sum;
    }
}

void AlphaErrorsScalar(const int16_t alpha[16], const DxtAlphaEnds* ends, int count, uint32_t* errors) {
    for (int c = 0; c < count; ++c) {
        uint8_t values[8];
        DxtAlphaPalette(ends[c], values);
        uint32_t sum = 0;
        for (int i = 0; i < 16; ++i) {
            uint32_t best = UINT32_MAX;
            for (int k = 0; k < 8; ++k) {
                const int d = alpha[i] - values[k];
                best = uint32_t(d * d) < best ? uint32_t(d * d) : best;
            }
            sum += best;
        }
        errors[c] = sum;
    }
}

void ColourIndicesScalar(const DxtKernelPixels& pixels, const DxtKernelPalette& p, uint8_t indices[16]) {
    for (int i = 0; i < 16; ++i) {
        const int r = pixels.Rg[2 * i], g = pixels.Rg[2 * i + 1], b = pixels.B[2 * i];
        uint32_t best = UINT32_MAX;
        for (int k = 0; k < 4; ++k) {
            const int dr = r - p.Rg[2 * k], dg = g - p.Rg[2 * k + 1], db = b - p.B[2 * k];
            const uint32_t e = uint32_t(dr * dr + dg * dg + db * db);
            // Strict, so equal distances keep the lower k and the repeated fourth colour of a
            // three-colour palette is never chosen as index 3.
            if (e < best) best = e, indices[i] = uint8_t(k);
        }
    }
}

void BestFourSplitScalar(const float prefix[3][DxtSplitPrefixes], const float total[3], uint8_t split[3]) {
    const DxtSplitTable& t = DxtFourSplits(1);
    split[0] = split[1] = split[2] = 0;
    const float tt = (total[0] * total[0] + total[1] * total[1]) + total[2] * total[2];
    // Below 0, so a block of all zeros still takes the table's first split, (0, 0, 0).
    float best = -1;
    for (const auto& run : t.Run) {
        const float b0 = prefix[0][run.I] + prefix[0][run.J], b1 = prefix[1][run.I] + prefix[1][run.J],
                    b2 = prefix[2][run.I] + prefix[2][run.J];
        for (int lane = run.First, k = run.J; lane < run.End; ++lane, ++k) {
            const float u0 = b0 + prefix[0][k], u1 = b1 + prefix[1][k], u2 = b2 + prefix[2][k];
            const float uu = (u0 * u0 + u1 * u1) + u2 * u2;
            const float ut = (u0 * total[0] + u1 * total[1]) + u2 * total[2];
            // With eight pixels of 0 then eight of 1 in one channel, split (8, 8, 8) has U = 0 and
            // T = 8, and Total = 1/8 gives 8, the block's whole energy.
            const float score = (t.Square[lane] * uu + t.Cross[lane] * ut) + t.Total[lane] * tt;
            if (score > best) best = score, split[0] = run.I, split[1] = run.J, split[2] = uint8_t(k);
        }
    }
}

constexpr DxtKernels ScalarKernels{ColourErrorsScalar, ColourIndicesScalar, BestFourSplitScalar, AlphaErrorsScalar};

}  // namespace

void DxtAlphaPalette(DxtAlphaEnds ends, uint8_t values[8]) {
    const int a0 = ends.A0, a1 = ends.A1;
    values[0] = uint8_t(a0);
    values[1] = uint8_t(a1);
    if (a0 > a1) {
        // Adding 3 before dividing by 7 rounds to nearest: ends 200 and 60 give (6 x 200 + 60 + 3)
        // / 7 = 180 for w = 1.
        for (int w = 1; w <= 6; ++w) values[w + 1] = uint8_t(((7 - w) * a0 + w * a1 + 3) / 7);
    } else {
        for (int w = 1; w <= 4; ++w) values[w + 1] = uint8_t(((5 - w) * a0 + w * a1 + 2) / 5);
        values[6] = 0;
        values[7] = 255;
    }
}

const DxtSplitTable& DxtFourSplits(int laneWidth) {
    // Function statics are initialised once even when threads race here, and the first call builds
    // all three tables whatever width it asks for.
    static const DxtSplitTable one = MakeSplits(1), four = MakeSplits(4), eight = MakeSplits(8);
    return laneWidth == 8 ? eight : laneWidth == 4 ? four : one;
}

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
    // A set the processor lacks falls through to the scalar one, not to the next narrower: asking
    // for Avx2 where only SSE4.1 runs gives ScalarKernels.
    if (simd == DxtSimd::Avx2 && DxtSimdAvailable(simd)) return DxtKernelsAvx2;
    if (simd == DxtSimd::Sse41 && DxtSimdAvailable(simd)) return DxtKernelsSse41;
#endif
    return ScalarKernels;
}
