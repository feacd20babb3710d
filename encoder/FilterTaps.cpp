/*
 * Resamples rows of four-channel pixels with precomputed weights and converts them between bytes
 * and the floats being filtered. MakeFilterTaps lists, for each output pixel, the source pixels it
 * reads and their weights, and FilterRowAcross applies that list to one row. PixelsToSpace
 * prepares the floats and PixelsToBgra undoes it, so both must be given the same FilterSpace.
 */
#include "encoder/FilterTaps.h"

#include <algorithm>
#include <cmath>

#include "encoder/SrgbCurve.h"

namespace {

constexpr float Bleed = 1.0f / 4096.0f;  // e of FilterSpace::LinearLight

}  // namespace

// Both sizes must be at least 1, as they are divided by and used as clamp bounds.
FilterTaps MakeFilterTaps(int32_t from, int32_t to, const FilterKernel& kernel) {
    const double scale = double(from) / double(to);
    // Shrinking widens the kernel to cover every source pixel; enlarging keeps its own width. For
    // 8 to 4 with radius 1, support is 2 and Stride 6; output 0 has centre 0.5 and range -1..2, so
    // pixel 0 gathers two weights and Count is 3.
    const double stretch = std::max(1.0, scale);
    const double support = kernel.Radius * stretch;
    FilterTaps taps;
    taps.Stride = static_cast<int32_t>(std::ceil(2 * support)) + 2;
    taps.First.resize(size_t(to));
    taps.Count.resize(size_t(to));
    taps.Weights.assign(size_t(to) * size_t(taps.Stride), 0.0f);
    std::vector<double> weights;
    for (int32_t o = 0; o < to; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;
        const int32_t low = static_cast<int32_t>(std::ceil(centre - support));
        const int32_t high = static_cast<int32_t>(std::floor(centre + support));
        // Beyond the sides the edge pixel repeats: its weight gathers there.
        const int32_t first = std::clamp(low, 0, from - 1);
        const int32_t last = std::clamp(high, 0, from - 1);
        weights.assign(size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int32_t i = low; i <= high; ++i) {
            const double w = kernel.Weight((i - centre) / stretch);
            weights[size_t(std::clamp(i, 0, from - 1) - first)] += w;
            sum += w;
        }
        if (std::abs(sum) < 1e-12) {  // no weight at all: the nearest pixel
            std::fill(weights.begin(), weights.end(), 0.0);
            weights[size_t(std::clamp(static_cast<int32_t>(std::lround(centre)), first, last) - first)] = 1.0;
            sum = 1.0;
        }
        taps.First[size_t(o)] = first;
        taps.Count[size_t(o)] = last - first + 1;
        float* w = &taps.Weights[size_t(o) * size_t(taps.Stride)];
        // Dividing by the sum makes the weights add up to 1, so a flat area keeps its value.
        for (size_t k = 0; k < weights.size(); ++k) w[k] = static_cast<float>(weights[k] / sum);
    }
    return taps;
}

FilterKernel KernelOf(MipFilter filter) {
    // The filter is captured by value, so the kernel stays valid after this call returns.
    return FilterKernel{FilterRadius(filter), [filter](double x) { return FilterWeight(filter, x); }};
}

// The output must not overlap the row, since later pixels may still read sources near the start.
void FilterRowAcross(const FilterTaps& across, const float* row, float* to) {
    const size_t width = across.First.size();
    for (size_t o = 0; o < width; ++o) {
        const float* w = &across.Weights[o * size_t(across.Stride)];
        const float* from = row + size_t(across.First[o]) * 4;
        float sum[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < across.Count[o]; ++k)
            for (int c = 0; c < 4; ++c) sum[c] += w[k] * from[4 * k + c];
        for (int c = 0; c < 4; ++c) to[4 * o + c] = sum[c];
    }
}

uint8_t UnitToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void PixelsToSpace(const uint8_t* px, size_t count, FilterSpace space, float* values) {
    for (size_t i = 0; i < count; ++i, px += 4, values += 4) {
        const float a = px[3] / 255.0f;
        if (space == FilterSpace::LinearLight) {
            // Colour is weighted by alpha so that transparent pixels hardly tint their neighbours.
            // Bleed keeps the weight above 0, so even their own colour survives the division in
            // PixelsToBgra.
            for (int c = 0; c < 3; ++c) values[c] = (a + Bleed) * SrgbToLinear(px[c]);
        } else if (space == FilterSpace::LinearData) {
            for (int c = 0; c < 3; ++c) values[c] = px[c] / 255.0f;
        } else {
            for (int c = 0; c < 3; ++c) values[c] = px[c] / 127.5f - 1.0f;
        }
        values[3] = a;
    }
}

void PixelsToBgra(const float* values, size_t count, FilterSpace space, float alphaScale, uint8_t* px) {
    for (size_t i = 0; i < count; ++i, values += 4, px += 4) {
        const float* v = values;
        if (space == FilterSpace::LinearLight) {
            // Negative lobes can take alpha below 0 next to an edge.
            const float weight = std::max(v[3], 0.0f) + Bleed;
            for (int c = 0; c < 3; ++c) px[c] = LinearToSrgb(v[c] / weight);
        } else if (space == FilterSpace::LinearData) {
            for (int c = 0; c < 3; ++c) px[c] = UnitToByte(v[c]);
        } else {
            const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            // Vectors too short to normalise become (1, 0, 0), stored as 255, 128, 128.
            float n[3] = {1.0f, 0.0f, 0.0f};
            if (length > 1e-6f)
                for (int c = 0; c < 3; ++c) n[c] = v[c] / length;
            for (int c = 0; c < 3; ++c) px[c] = UnitToByte((n[c] + 1.0f) * 0.5f);
        }
        // The scale affects only the stored alpha; the colour above was divided by the unscaled
        // one.
        px[3] = UnitToByte(v[3] * alphaScale);
    }
}
