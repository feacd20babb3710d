#include "encoder/DxtEncoderColourFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codec/ChannelExpansion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The search itself (axis, least squares) is plain code compiled once,
// whatever the kernels; what goes through them (exact integer error sums,
// nearest indices, the cluster fit's split scores) gives the same numbers in
// every kernel set, so each makes the same choices.

namespace {

constexpr int ChannelMax[3] = {31, 63, 31};  // red, green, blue fields

// Summed squared error of a block below which Best skips the cluster fit.
constexpr uint32_t ClusterFitError = 256;  // an RMS error of 2.3 a channel
// Error of the principal-axis endpoints above which it goes to the cluster
// fit without least squares first.
constexpr uint32_t StraightToClusterFitError = 1024;  // RMS 4.6 a channel

inline int Expand(int channel, int field) { return channel == 1 ? Expand6(uint32_t(field)) : Expand5(uint32_t(field)); }

// Endpoint fields: Field[endpoint][channel], channel 0 red, 1 green, 2 blue.
struct Endpoints {
    int Field[2][3];
};

inline uint16_t Packed(const Endpoints& e, int which) {
    return uint16_t(e.Field[which][0] << 11 | e.Field[which][1] << 5 | e.Field[which][2]);
}

inline bool operator==(const Endpoints& a, const Endpoints& b) {
    for (int j = 0; j < 2; ++j)
        for (int ch = 0; ch < 3; ++ch)
            if (a.Field[j][ch] != b.Field[j][ch]) return false;
    return true;
}

// For each 8-bit value, the field whose expansion is nearest (the lower on a
// tie): [0] for 5-bit fields, [1] for 6-bit ones.
struct NearestFields {
    uint8_t Field[2][256];
};

const NearestFields& Nearest() {
    static const NearestFields table = [] {
        NearestFields t{};
        for (int wide = 0; wide < 2; ++wide)
            for (int v = 0; v < 256; ++v) {
                int best = 0, bestError = 1 << 30;
                for (int q = 0; q <= (wide ? 63 : 31); ++q) {
                    const int d = (wide ? Expand6(q) : Expand5(q)) - v;
                    if (d * d < bestError) bestError = d * d, best = q;
                }
                t.Field[wide][v] = uint8_t(best);
            }
        return t;
    }();
    return table;
}

inline int Quantise(int channel, float value) {
    // A value that is not a number (never expected) counts as 0.
    const int v = value > 0 ? int(std::min(value, 255.0f) + 0.5f) : 0;
    return Nearest().Field[channel == 1][v];
}

// One colour made by a pair of fields through the interpolated entry: colour
// 2 of a four-colour block, (2 e0 + e1 + 1) / 3, or of a three-colour one,
// (e0 + e1) / 2. Error is the squared distance to the wanted value.
struct SolidFit {
    uint8_t Field0, Field1;
    uint16_t Error;
};

struct SolidTables {
    SolidFit Fit[2][2][256];  // [cut-out][6-bit][value]
};

const SolidTables& Solid() {
    static const SolidTables table = [] {
        SolidTables t{};
        for (int cutOut = 0; cutOut < 2; ++cutOut)
            for (int wide = 0; wide < 2; ++wide) {
                const int top = wide ? 63 : 31;
                for (int v = 0; v < 256; ++v) {
                    SolidFit best{0, 0, 0xFFFF};
                    for (int q0 = 0; q0 <= top; ++q0)
                        for (int q1 = 0; q1 <= top; ++q1) {
                            const int e0 = wide ? Expand6(q0) : Expand5(q0), e1 = wide ? Expand6(q1) : Expand5(q1);
                            const int c = cutOut ? (e0 + e1) / 2 : (2 * e0 + e1 + 1) / 3;
                            const int error = (c - v) * (c - v);
                            if (error < best.Error) best = {uint8_t(q0), uint8_t(q1), uint16_t(error)};
                        }
                    t.Fit[cutOut][wide][v] = best;
                }
            }
        return t;
    }();
    return table;
}

struct BlockPixels {
    int Colour[16][3];  // red, green, blue
    bool Counted[16];
    int CountedPixels = 0;
    DxtKernelPixels Kernel;
};

BlockPixels Gather(const uint8_t tile[64], DxtColourMode mode) {
    BlockPixels p{};
    for (int i = 0; i < 16; ++i) {
        const uint8_t* px = tile + 4 * i;
        p.Colour[i][0] = px[2];
        p.Colour[i][1] = px[1];
        p.Colour[i][2] = px[0];
        p.Counted[i] = mode == DxtColourMode::FourColour || px[3] >= 128;
        p.CountedPixels += p.Counted[i];
        p.Kernel.Rg[2 * i] = int16_t(px[2]);
        p.Kernel.Rg[2 * i + 1] = int16_t(px[1]);
        p.Kernel.B[2 * i] = int16_t(px[0]);
        p.Kernel.B[2 * i + 1] = 0;
        p.Kernel.Counted[i] = p.Counted[i] ? 0xFFFFFFFFu : 0;
    }
    return p;
}

// Expanded fields: [0] 5-bit, [1] 6-bit.
struct Expansions {
    uint8_t Value[2][64];
};
constexpr Expansions ExpansionTable = [] {
    Expansions t{};
    for (uint32_t q = 0; q < 64; ++q) t.Value[0][q] = q < 32 ? Expand5(q) : 0, t.Value[1][q] = Expand6(q);
    return t;
}();

// The colours the decoder shows for `e`; a three-colour block's fourth entry
// repeats its third (its index 3 is transparent, never chosen for colour).
inline void ColoursOf(const Endpoints& e, DxtColourMode mode, int colours[4][3]) {
    for (int ch = 0; ch < 3; ++ch) {
        const int a = ExpansionTable.Value[ch == 1][e.Field[0][ch]], b = ExpansionTable.Value[ch == 1][e.Field[1][ch]];
        colours[0][ch] = a;
        colours[1][ch] = b;
        if (mode == DxtColourMode::FourColour) {
            colours[2][ch] = (2 * a + b + 1) / 3;
            colours[3][ch] = (a + 2 * b + 1) / 3;
        } else {
            colours[2][ch] = colours[3][ch] = (a + b) / 2;
        }
    }
}

inline DxtKernelPalette KernelPalette(const Endpoints& e, DxtColourMode mode) {
    int colours[4][3];
    ColoursOf(e, mode, colours);
    DxtKernelPalette p;
    for (int k = 0; k < 4; ++k) {
        p.Rg[2 * k] = uint16_t(colours[k][0]);
        p.Rg[2 * k + 1] = uint16_t(colours[k][1]);
        p.B[2 * k] = uint16_t(colours[k][2]);
        p.B[2 * k + 1] = 0;
    }
    return p;
}

// Writes `palette` with channel `ch` made from fields f0 and f1 instead into
// `to`, a 32-bit word at a time: the kernels read it back so, and a word
// pieced together from narrower stores would wait for them to reach memory.
inline void WithChannel(const DxtKernelPalette& palette, int ch, int f0, int f1, DxtColourMode mode,
                        DxtKernelPalette& to) {
    const uint32_t a = ExpansionTable.Value[ch == 1][f0], b = ExpansionTable.Value[ch == 1][f1];
    uint32_t v[4] = {a, b, 0, 0};
    if (mode == DxtColourMode::FourColour) {
        v[2] = (2 * a + b + 1) / 3;
        v[3] = (a + 2 * b + 1) / 3;
    } else {
        v[2] = v[3] = (a + b) / 2;
    }
    uint32_t rg[4], blue[4];
    std::memcpy(rg, palette.Rg, sizeof rg);
    std::memcpy(blue, palette.B, sizeof blue);
    for (int k = 0; k < 4; ++k) {
        if (ch == 0) rg[k] = (rg[k] & 0xFFFF0000u) | v[k];
        if (ch == 1) rg[k] = (rg[k] & 0xFFFFu) | v[k] << 16;
        if (ch == 2) blue[k] = v[k];
    }
    std::memcpy(to.Rg, rg, sizeof rg);
    std::memcpy(to.B, blue, sizeof blue);
}

// Index of the nearest colour for each counted pixel (the first on a tie;
// a three-colour palette repeats colour 2 as 3, which is never nearer), 3
// for each cut-out one.
void NearestIndices(const BlockPixels& p, const Endpoints& e, DxtColourMode mode, const DxtKernels& kernels,
                    int indices[16]) {
    uint8_t nearest[16];
    kernels.ColourIndices(p.Kernel, KernelPalette(e, mode), nearest);
    for (int i = 0; i < 16; ++i) indices[i] = p.Counted[i] ? nearest[i] : 3;
}

// Stores `e` in the order the mode needs (swapping endpoints swaps indices 0
// and 1, and 2 and 3 of four colours, so the colours shown stay the same) with
// each pixel's nearest index.
void Store(const BlockPixels& p, Endpoints e, DxtColourMode mode, const DxtKernels& kernels, uint8_t block[8]) {
    uint16_t c0 = Packed(e, 0), c1 = Packed(e, 1);
    if (mode == DxtColourMode::FourColour ? c0 < c1 : c0 > c1) {
        std::swap(e.Field[0], e.Field[1]);
        std::swap(c0, c1);
    }
    int indices[16];
    NearestIndices(p, e, mode, kernels, indices);
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        // Equal endpoints show one colour: index 0 says it under both rules.
        const int index = mode == DxtColourMode::FourColour && c0 == c1 ? 0 : indices[i];
        bits |= uint32_t(index) << (2 * i);
    }
    block[0] = uint8_t(c0);
    block[1] = uint8_t(c0 >> 8);
    block[2] = uint8_t(c1);
    block[3] = uint8_t(c1 >> 8);
    for (int b = 0; b < 4; ++b) block[4 + b] = uint8_t(bits >> (8 * b));
}

// The best endpoints for a block whose counted pixels are all one colour:
// that colour's nearest fields, or the pair whose interpolated entry comes
// nearest in every channel.
Endpoints SolidEndpoints(const int colour[3], DxtColourMode mode) {
    Endpoints single{}, pair{};
    int singleError = 0, pairError = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const int field = Nearest().Field[ch == 1][colour[ch]];
        const int d = Expand(ch, field) - colour[ch];
        single.Field[0][ch] = single.Field[1][ch] = field;
        singleError += d * d;
        const SolidFit& fit = Solid().Fit[mode == DxtColourMode::CutOut][ch == 1][colour[ch]];
        pair.Field[0][ch] = fit.Field0;
        pair.Field[1][ch] = fit.Field1;
        pairError += fit.Error;
    }
    return pairError < singleError ? pair : single;
}

// Principal axis of the counted pixels (power iteration on the covariance).
bool PrincipalAxis(const BlockPixels& p, float mean[3], float axis[3]) {
    // Exact integer sums: n^2 times the covariance is n sum(x_a x_b) - sum(x_a) sum(x_b),
    // at most 16 x 16 x 255^2, and its scale does not move the axis.
    int32_t sum[3] = {0, 0, 0}, products[3][3] = {};
    for (int i = 0; i < 16; ++i) {
        if (!p.Counted[i]) continue;
        for (int a = 0; a < 3; ++a) {
            sum[a] += p.Colour[i][a];
            for (int b = a; b < 3; ++b) products[a][b] += p.Colour[i][a] * p.Colour[i][b];
        }
    }
    const int32_t n = p.CountedPixels;
    for (int ch = 0; ch < 3; ++ch) mean[ch] = float(sum[ch]) / float(n);
    float cov[3][3] = {};
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) cov[a][b] = float(n * products[a][b] - sum[a] * sum[b]);
    cov[1][0] = cov[0][1], cov[2][0] = cov[0][2], cov[2][1] = cov[1][2];
    // Start from the covariance row of largest norm: never orthogonal to the axis.
    int start = 0;
    float largest = -1;
    for (int a = 0; a < 3; ++a) {
        const float n = cov[a][0] * cov[a][0] + cov[a][1] * cov[a][1] + cov[a][2] * cov[a][2];
        if (n > largest) largest = n, start = a;
    }
    if (largest <= 0) return false;
    float v[3] = {cov[start][0], cov[start][1], cov[start][2]};
    for (int iteration = 0; iteration < 4; ++iteration) {
        float w[3];
        for (int a = 0; a < 3; ++a) w[a] = cov[a][0] * v[0] + cov[a][1] * v[1] + cov[a][2] * v[2];
        const float m = std::max({std::fabs(w[0]), std::fabs(w[1]), std::fabs(w[2])});
        if (m <= 0) break;
        for (int a = 0; a < 3; ++a) v[a] = w[a] / m;
    }
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0)) return false;
    for (int a = 0; a < 3; ++a) axis[a] = v[a] / length;
    return true;
}

// Endpoints at the ends of the pixels' spread along the axis.
// Each pixel's position along the axis, from the mean.
void Project(const BlockPixels& p, const float mean[3], const float axis[3], float t[16]) {
    for (int i = 0; i < 16; ++i) {
        t[i] = 0;
        for (int ch = 0; ch < 3; ++ch) t[i] += (float(p.Colour[i][ch]) - mean[ch]) * axis[ch];
    }
}

Endpoints AxisEndpoints(const BlockPixels& p, const float mean[3], const float axis[3], const float t[16]) {
    float low = 0, high = 0;
    for (int i = 0; i < 16; ++i) {
        if (!p.Counted[i]) continue;
        low = std::min(low, t[i]);
        high = std::max(high, t[i]);
    }
    Endpoints e;
    for (int ch = 0; ch < 3; ++ch) {
        e.Field[0][ch] = Quantise(ch, mean[ch] + high * axis[ch]);
        e.Field[1][ch] = Quantise(ch, mean[ch] + low * axis[ch]);
    }
    return e;
}

// Least-squares endpoints for fixed indices: each pixel is w e0 + (1 - w) e1
// with w = 1, 0, 2/3, 1/3 for indices 0 to 3 (1/2 for index 2 of three
// colours). False when the indices do not tell two endpoints apart.
bool LeastSquares(const BlockPixels& p, const int indices[16], DxtColourMode mode, Endpoints& e) {
    // Weights scaled to integers, w = Scaled / S, so the sums are exact.
    static constexpr int FourScaled[4] = {3, 0, 2, 1}, ThreeScaled[4] = {2, 0, 1, 0};
    const bool four = mode == DxtColourMode::FourColour;
    const int* scaled = four ? FourScaled : ThreeScaled;
    const int s = four ? 3 : 2;
    int32_t aa = 0, ab = 0, bb = 0, ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const int a = p.Counted[i] ? scaled[indices[i]] : 0, b = p.Counted[i] ? s - a : 0;
        aa += a * a;
        ab += a * b;
        bb += b * b;
        for (int ch = 0; ch < 3; ++ch) {
            ax[ch] += a * p.Colour[i][ch];
            bx[ch] += b * p.Colour[i][ch];
        }
    }
    // With the sums scaled by S^2 (weights squared) and S (weights times
    // pixels), e0 = S (X B - Y C) / (A B - C^2) and e1 = S (Y A - X C) / (A B - C^2).
    const int64_t det = int64_t(aa) * bb - int64_t(ab) * ab;
    if (det <= 0) return false;
    const float scale = float(s) / float(det);
    for (int ch = 0; ch < 3; ++ch) {
        e.Field[0][ch] = Quantise(ch, float(int64_t(ax[ch]) * bb - int64_t(bx[ch]) * ab) * scale);
        e.Field[1][ch] = Quantise(ch, float(int64_t(bx[ch]) * aa - int64_t(ax[ch]) * ab) * scale);
    }
    return true;
}

// Cluster fit: the counted pixels in order along the axis, split into runs
// that share an index; the least-squares endpoints of the split that explains
// most of the pixels' energy (DxtSplitTable). Four colours score their 969
// splits in the kernels; three colours, which only cut-out blocks use, score
// their at most 153 here with X = (P[i] + P[j]) / 2.
bool ClusterEndpoints(const BlockPixels& p, const float t[16], DxtColourMode mode, const DxtKernels& kernels,
                      Endpoints& e) {
    // Rank of each counted pixel by t, equal ones in pixel order; no branch
    // on the data, which is as good as random to the predictor.
    int order[16], n = 0;
#if defined(__SSE2__)
    if (p.CountedPixels == 16) {
        const __m128 keys[4] = {_mm_loadu_ps(t), _mm_loadu_ps(t + 4), _mm_loadu_ps(t + 8), _mm_loadu_ps(t + 12)};
        for (int i = 0; i < 16; ++i) {
            const __m128 ti = _mm_set1_ps(t[i]);
            int rank = 0;
            for (int q = 0; q < 4; ++q) {
                const int below = _mm_movemask_ps(_mm_cmplt_ps(keys[q], ti));
                const int equal = _mm_movemask_ps(_mm_cmpeq_ps(keys[q], ti));
                // Equal keys of lower pixels: lanes q*4 + l < i.
                const int lower = i <= 4 * q ? 0 : i >= 4 * q + 4 ? 0xF : (1 << (i - 4 * q)) - 1;
                static constexpr int8_t Bits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
                rank += Bits[below | (equal & lower)];
            }
            order[rank] = i;
        }
        n = 16;
    }
#endif
    if (n == 0) {
        for (int i = 0; i < 16; ++i) {
            if (!p.Counted[i]) continue;
            int rank = 0;
            for (int j = 0; j < 16; ++j) rank += p.Counted[j] & ((t[j] < t[i]) | ((t[j] == t[i]) & (j < i)));
            order[rank] = i;
            ++n;
        }
    }
    int32_t sums[3][17];
    for (int ch = 0; ch < 3; ++ch) {
        sums[ch][0] = 0;
        for (int s = 0; s < n; ++s) sums[ch][s + 1] = sums[ch][s] + p.Colour[order[s]][ch];
    }
    alignas(32) float prefix[3][DxtSplitPrefixes] = {};  // room for the last lanes
    for (int ch = 0; ch < 3; ++ch)
        for (int s = 1; s <= n; ++s) prefix[ch][s] = float(sums[ch][s]);
    const float total[3] = {prefix[0][n], prefix[1][n], prefix[2][n]};
    float bestScore = -1, bestX[3] = {0, 0, 0}, bestA = 0, bestB = 0, bestC = 0, bestInverse = 0;
    const auto consider = [&](const float x[3], float a, float b, float c, float inverse) {
        float xx = 0, xy = 0, yy = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const float y = total[ch] - x[ch];
            xx += x[ch] * x[ch], xy += x[ch] * y, yy += y * y;
        }
        const float score = (b * xx - 2.0f * c * xy + a * yy) * inverse;
        if (score > bestScore) {
            bestScore = score, bestA = a, bestB = b, bestC = c, bestInverse = inverse;
            for (int ch = 0; ch < 3; ++ch) bestX[ch] = x[ch];
        }
    };
    if (mode == DxtColourMode::FourColour) {
        // Every pixel counts here (n = 16).
        uint8_t split[3];
        kernels.BestFourSplit(prefix, total, split);
        const int i = split[0], j = split[1], k = split[2];
        const float n1 = float(j - i), n2 = float(k - j), n3 = float(16 - k);
        const float a = float(i) + n1 * (4.0f / 9.0f) + n2 * (1.0f / 9.0f);
        const float b = n3 + n1 * (1.0f / 9.0f) + n2 * (4.0f / 9.0f);
        const float c = (n1 + n2) * (2.0f / 9.0f);
        // Rounding may leave every real split at a score of about 0, and
        // then a padding lane or a split without two endpoints ahead.
        if (k > 16 || !(a * b - c * c > 1e-3f)) return false;
        float x[3];
        for (int ch = 0; ch < 3; ++ch) x[ch] = (prefix[ch][i] + prefix[ch][j] + prefix[ch][k]) * (1.0f / 3.0f);
        consider(x, a, b, c, 1.0f / (a * b - c * c));
    } else {
        for (int i = 0; i <= n; ++i)
            for (int j = i; j <= n; ++j) {
                const float n0 = float(i), n1 = float(j - i), n2 = float(n - j);
                const float a = n0 + n1 * 0.25f, b = n2 + n1 * 0.25f, c = n1 * 0.25f;
                const float det = a * b - c * c;
                if (!(det > 1e-3f)) continue;
                float x[3];
                for (int ch = 0; ch < 3; ++ch) x[ch] = (prefix[ch][i] + prefix[ch][j]) * 0.5f;
                consider(x, a, b, c, 1.0f / det);
            }
        if (bestInverse == 0) return false;
    }
    for (int ch = 0; ch < 3; ++ch) {
        const float x = bestX[ch], y = total[ch] - x;
        e.Field[0][ch] = Quantise(ch, (x * bestB - y * bestC) * bestInverse);
        e.Field[1][ch] = Quantise(ch, (y * bestA - x * bestC) * bestInverse);
    }
    return true;
}

class Search {
public:
    Search(const BlockPixels& p, DxtColourMode mode, const DxtKernels& kernels)
        : p_(p), mode_(mode), kernels_(kernels) {}

    // Takes `e` when it is better than the best so far.
    void Offer(const Endpoints& e) {
        const DxtKernelPalette palette = KernelPalette(e, mode_);
        uint32_t error;
        kernels_.ColourErrors(p_.Kernel, &palette, 1, &error);
        if (error < bestError_) bestError_ = error, best_ = e;
    }

    // Least-squares passes from the best endpoints while they improve.
    void Refine(int passes) {
        for (int pass = 0; pass < passes && bestError_ > 0; ++pass) {
            int indices[16];
            NearestIndices(p_, best_, mode_, kernels_, indices);
            Endpoints e;
            if (!LeastSquares(p_, indices, mode_, e) || e == best_) return;
            const uint32_t before = bestError_;
            Offer(e);
            if (bestError_ == before) return;
        }
    }

    // Steepest descent over the endpoints one field step away in a channel.
    // Steepest descent over the endpoints one field step away in a channel.
    // (Moving both endpoints together or apart as well found little more
    // once the cluster fit had run, and cost a fifth of the time.)
    void Descend(int rounds) {
        for (int round = 0; round < rounds && bestError_ > 0; ++round)
            if (!Step()) return;
    }

    const Endpoints& Best() const { return best_; }
    uint32_t BestError() const { return bestError_; }

private:
    static constexpr int Moves = 12;

    // Takes the best of the 12 endpoints a step away (either endpoint, up or
    // down, in each channel) when it is better; false if none is.
    bool Step() {
        Endpoints moves[Moves];
        DxtKernelPalette palettes[Moves];
        const DxtKernelPalette base = KernelPalette(best_, mode_);
        int count = 0;
        for (int ch = 0; ch < 3; ++ch)
            for (int delta = -1; delta <= 1; delta += 2)
                for (int which = 0; which < 2; ++which) {
                    const int f0 = best_.Field[0][ch] + (which == 0 ? delta : 0),
                              f1 = best_.Field[1][ch] + (which == 1 ? delta : 0);
                    if (f0 < 0 || f0 > ChannelMax[ch] || f1 < 0 || f1 > ChannelMax[ch]) continue;
                    Endpoints& e = moves[count];
                    e = best_;
                    e.Field[0][ch] = f0;
                    e.Field[1][ch] = f1;
                    WithChannel(base, ch, f0, f1, mode_, palettes[count]);
                    ++count;
                }
        uint32_t errors[Moves];
        kernels_.ColourErrors(p_.Kernel, palettes, count, errors);
        int chosen = -1;
        uint32_t chosenError = bestError_;
        for (int m = 0; m < count; ++m)
            if (errors[m] < chosenError) chosenError = errors[m], chosen = m;
        if (chosen < 0) return false;
        best_ = moves[chosen];
        bestError_ = chosenError;
        return true;
    }

    const BlockPixels& p_;
    DxtColourMode mode_;
    const DxtKernels& kernels_;
    Endpoints best_{};
    uint32_t bestError_ = UINT32_MAX;
};

}  // namespace

void FitDxtColourBlock(const uint8_t tile[64], DxtColourMode mode, DxtQuality quality, const DxtKernels& kernels,
                       uint8_t block[8]) {
    const BlockPixels p = Gather(tile, mode);
    if (p.CountedPixels == 0) {
        Store(p, Endpoints{}, mode, kernels, block);
        return;
    }
    int first = 0;
    while (!p.Counted[first]) ++first;
    bool solid = true;
    for (int i = 0; i < 16 && solid; ++i)
        solid = !p.Counted[i] || (p.Colour[i][0] == p.Colour[first][0] && p.Colour[i][1] == p.Colour[first][1] &&
                                  p.Colour[i][2] == p.Colour[first][2]);
    float mean[3], axis[3];
    if (solid || !PrincipalAxis(p, mean, axis)) {
        Store(p, SolidEndpoints(p.Colour[first], mode), mode, kernels, block);
        return;
    }
    Search search(p, mode, kernels);
    float t[16];
    Project(p, mean, axis, t);
    search.Offer(AxisEndpoints(p, mean, axis, t));
    if (quality == DxtQuality::Fast) {
        search.Refine(1);
    } else {
        // Smooth blocks are near their best after least squares; the cluster
        // fit pays where the pixels scatter. Blocks far from a line go straight
        // to it (least squares after it found next to nothing more); the
        // others are refined first and fitted only if they still scatter.
        const bool scattered = search.BestError() > StraightToClusterFitError;
        if (!scattered) search.Refine(2);
        Endpoints cluster;
        if ((scattered || search.BestError() > ClusterFitError) && ClusterEndpoints(p, t, mode, kernels, cluster))
            search.Offer(cluster);
        search.Descend(8);
    }
    Store(p, search.Best(), mode, kernels, block);
}
