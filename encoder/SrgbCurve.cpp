#include "encoder/SrgbCurve.h"

#include <array>
#include <cmath>

namespace {

double Decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

const std::array<float, 256> Linear = [] {
    std::array<float, 256> table{};
    for (int c = 0; c < 256; ++c) table[size_t(c)] = static_cast<float>(Decode(c / 255.0));
    return table;
}();

// Lowest linear value that rounds to code c (c = 1..255); entry 0 unused.
const std::array<float, 256> Threshold = [] {
    std::array<float, 256> table{};
    for (int c = 1; c < 256; ++c) table[size_t(c)] = static_cast<float>(Decode((c - 0.5) / 255.0));
    return table;
}();

// The code of the lowest value in each of 4096 equal buckets of 0..1, where
// the search for the exact code starts.
constexpr int Buckets = 4096;
const std::array<uint8_t, Buckets> BucketStart = [] {
    std::array<uint8_t, Buckets> table{};
    int c = 0;
    for (int b = 0; b < Buckets; ++b) {
        const float low = float(b) / Buckets;
        while (c < 255 && low >= Threshold[size_t(c) + 1]) ++c;
        table[size_t(b)] = static_cast<uint8_t>(c);
    }
    return table;
}();

}  // namespace

float SrgbToLinear(uint8_t stored) { return Linear[stored]; }

uint8_t LinearToSrgb(float linear) {
    if (!(linear > 0.0f)) return 0;  // NaN too
    if (linear >= 1.0f) return 255;
    // One bucket lower, in case the product rounded up across a bucket's edge.
    const int bucket = static_cast<int>(linear * Buckets);
    int c = BucketStart[size_t(bucket > 0 ? bucket - 1 : 0)];
    while (c < 255 && linear >= Threshold[size_t(c) + 1]) ++c;
    return static_cast<uint8_t>(c);
}
