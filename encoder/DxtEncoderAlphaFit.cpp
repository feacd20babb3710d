#include "encoder/DxtEncoderAlphaFit.h"

#include <algorithm>

namespace {

class AlphaSearch {
public:
    AlphaSearch(const int16_t alpha[16], const DxtKernels& kernels) : alpha_(alpha), kernels_(kernels) {}

    // Every pair of [a0From, a0To] x [a1From, a1To] (clamped to 0..255) that
    // stays in its mode: a0 > a1 for eight values, a0 <= a1 for six.
    // A pair equal to `skip` (one already scored) is left out.
    void OfferWindow(bool eightValues, int a0From, int a0To, int a1From, int a1To, const DxtAlphaEnds* skip = nullptr) {
        DxtAlphaEnds pairs[MaxBatch];
        int count = 0;
        for (int a0 = std::max(a0From, 0); a0 <= std::min(a0To, 255); ++a0)
            for (int a1 = std::max(a1From, 0); a1 <= std::min(a1To, 255); ++a1) {
                if ((a0 > a1) != eightValues || (skip && a0 == skip->A0 && a1 == skip->A1)) continue;
                pairs[count] = {uint8_t(a0), uint8_t(a1)};
                if (++count == MaxBatch) Flush(pairs, count);
            }
        Flush(pairs, count);
    }

    // Single steps of either endpoint, within the best pair's mode, while they improve.
    void Descend(int rounds) {
        for (int round = 0; round < rounds && bestError_ > 0; ++round) {
            const uint32_t before = bestError_;
            const DxtAlphaEnds from = best_;
            const bool eightValues = from.A0 > from.A1;
            OfferWindow(eightValues, from.A0 - 1, from.A0 + 1, from.A1 - 1, from.A1 + 1, &from);
            if (bestError_ == before) return;
        }
    }

    const DxtAlphaEnds& Best() const { return best_; }
    uint32_t BestError() const { return bestError_; }

private:
    static constexpr int MaxBatch = 64;

    void Flush(const DxtAlphaEnds* pairs, int& count) {
        if (count == 0) return;
        uint32_t errors[MaxBatch];
        kernels_.AlphaErrors(alpha_, pairs, count, errors);
        for (int c = 0; c < count; ++c)
            if (errors[c] < bestError_) bestError_ = errors[c], best_ = pairs[c];
        count = 0;
    }

    const int16_t* alpha_;
    const DxtKernels& kernels_;
    DxtAlphaEnds best_{0, 0};
    uint32_t bestError_ = UINT32_MAX;
};

}  // namespace

void FitDxtAlphaBlock(const uint8_t tile[64], DxtQuality quality, const DxtKernels& kernels, uint8_t block[8]) {
    alignas(32) int16_t alpha[16];
    int low = 255, high = 0, innerLow = 255, innerHigh = 0;
    for (int i = 0; i < 16; ++i) {
        const int a = tile[4 * i + 3];
        alpha[i] = int16_t(a);
        low = std::min(low, a);
        high = std::max(high, a);
        if (a != 0 && a != 255) innerLow = std::min(innerLow, a), innerHigh = std::max(innerHigh, a);
    }
    DxtAlphaEnds chosen{uint8_t(low), uint8_t(low)};  // one value: every entry of a0 = a1 is it
    if (low != high) {
        AlphaSearch search(alpha, kernels);
        // The six-value mode keeps 0 and 255 for itself; its ends span the rest.
        if (innerLow > innerHigh) innerLow = innerHigh = 0;
        search.OfferWindow(true, high, high, low, low);
        search.OfferWindow(false, innerLow, innerLow, innerHigh, innerHigh);
        if (quality == DxtQuality::Best && search.BestError() > 0) {
            // Ends drawn inwards by up to two steps, in the mode that came nearer.
            if (search.Best().A0 > search.Best().A1) search.OfferWindow(true, high - 2, high, low, low + 2);
            else search.OfferWindow(false, innerLow, innerLow + 2, innerHigh - 2, innerHigh);
            search.Descend(16);
        }
        chosen = search.Best();
    }
    uint8_t values[8];
    DxtAlphaPalette(chosen, values);
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0, bestError = 1 << 30;
        for (int k = 0; k < 8; ++k) {
            const int d = alpha[i] - values[k];
            if (d * d < bestError) bestError = d * d, best = k;
        }
        bits |= uint64_t(best) << (3 * i);
    }
    block[0] = chosen.A0;
    block[1] = chosen.A1;
    for (int b = 0; b < 6; ++b) block[2 + b] = uint8_t(bits >> (8 * b));
}
