#include "encoder/FilteredPicture.h"

#include <algorithm>
#include <cmath>

#include "encoder/SrgbCurve.h"

namespace {

constexpr float Bleed = 1.0f / 4096.0f;  // e of FilterSpace::LinearLight
constexpr uint32_t MinBandRows = 16;

void RunRows(uint32_t rows, const BandRunner& bands, const std::function<void(uint32_t, uint32_t)>& work) {
    if (bands && rows > MinBandRows) bands(rows, MinBandRows, work);
    else work(0, rows);
}

// For each target pixel along one axis: the first source pixel it reads and
// its weights, one per source pixel from there on.
struct Taps {
    std::vector<int32_t> First;
    std::vector<int32_t> Count;
    std::vector<float> Weights;  // Stride per target pixel
    int32_t Stride = 0;
};

Taps MakeTaps(int32_t from, int32_t to, const FilterKernel& kernel) {
    const double scale = double(from) / double(to);
    const double stretch = std::max(1.0, scale);
    const double support = kernel.Radius * stretch;
    Taps taps;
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
        for (size_t k = 0; k < weights.size(); ++k) w[k] = static_cast<float>(weights[k] / sum);
    }
    return taps;
}

uint8_t Unit8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Rows first, into width x the source's height, then columns. rowOf(y,
// scratch) gives source row y as 4 floats a pixel, in scratch (Width x 4
// floats of the calling band's own) or elsewhere.
template <typename RowOf>
FilteredPicture ResampleRows(int32_t sourceWidth, int32_t sourceHeight, RowOf rowOf, int32_t width, int32_t height,
                             const FilterKernel& kernel, const BandRunner& bands) {
    const Taps across = MakeTaps(sourceWidth, width, kernel);
    FilteredPicture wide{width, sourceHeight, std::vector<float>(size_t(width) * size_t(sourceHeight) * 4)};
    RunRows(uint32_t(sourceHeight), bands, [&](uint32_t begin, uint32_t end) {
        std::vector<float> scratch;
        for (uint32_t y = begin; y < end; ++y) {
            const float* row = rowOf(y, scratch);
            float* to = &wide.Values[size_t(y) * size_t(width) * 4];
            for (int32_t o = 0; o < width; ++o) {
                const float* w = &across.Weights[size_t(o) * size_t(across.Stride)];
                const float* from = row + size_t(across.First[size_t(o)]) * 4;
                float sum[4] = {0, 0, 0, 0};
                for (int32_t k = 0; k < across.Count[size_t(o)]; ++k)
                    for (int c = 0; c < 4; ++c) sum[c] += w[k] * from[4 * k + c];
                for (int c = 0; c < 4; ++c) to[4 * o + c] = sum[c];
            }
        }
    });
    const Taps down = MakeTaps(sourceHeight, height, kernel);
    FilteredPicture out{width, height, std::vector<float>(size_t(width) * size_t(height) * 4)};
    const size_t rowValues = size_t(width) * 4;
    RunRows(uint32_t(height), bands, [&](uint32_t begin, uint32_t end) {
        for (uint32_t o = begin; o < end; ++o) {
            float* to = &out.Values[o * rowValues];
            const float* w = &down.Weights[size_t(o) * size_t(down.Stride)];
            for (int32_t k = 0; k < down.Count[o]; ++k) {
                const float* from = &wide.Values[size_t(down.First[o] + k) * rowValues];
                const float weight = w[k];
                for (size_t i = 0; i < rowValues; ++i) to[i] += weight * from[i];
            }
        }
    });
    return out;
}

// One stored pixel in the filter's space (FilterSpace).
inline void ToSpace(const uint8_t* px, FilterSpace space, float* v) {
    const float a = px[3] / 255.0f;
    if (space == FilterSpace::LinearLight) {
        for (int c = 0; c < 3; ++c) v[c] = (a + Bleed) * SrgbToLinear(px[c]);
    } else {
        for (int c = 0; c < 3; ++c) v[c] = px[c] / 127.5f - 1.0f;
    }
    v[3] = a;
}

}  // namespace

FilteredPicture ToFilterSpace(const BgraPicture& picture, FilterSpace space, const BandRunner& bands) {
    FilteredPicture out{picture.Width, picture.Height, std::vector<float>(picture.PixelCount() * 4)};
    const size_t width = size_t(picture.Width);
    RunRows(uint32_t(picture.Height), bands, [&](uint32_t begin, uint32_t end) {
        for (size_t i = begin * width; i < end * width; ++i) ToSpace(&picture.Pixels[4 * i], space, &out.Values[4 * i]);
    });
    return out;
}

FilteredPicture Resample(const FilteredPicture& picture, int32_t width, int32_t height, MipFilter filter,
                         const BandRunner& bands) {
    return Resample(picture, width, height,
                    FilterKernel{FilterRadius(filter), [filter](double x) { return FilterWeight(filter, x); }}, bands);
}

FilteredPicture Resample(const FilteredPicture& picture, int32_t width, int32_t height, const FilterKernel& kernel,
                         const BandRunner& bands) {
    const auto rowOf = [&](uint32_t y, std::vector<float>&) {
        return &picture.Values[size_t(y) * size_t(picture.Width) * 4];
    };
    return ResampleRows(picture.Width, picture.Height, rowOf, width, height, kernel, bands);
}

FilteredPicture Resample(const BgraPicture& picture, FilterSpace space, int32_t width, int32_t height, MipFilter filter,
                         const BandRunner& bands) {
    const auto rowOf = [&](uint32_t y, std::vector<float>& scratch) -> const float* {
        scratch.resize(size_t(picture.Width) * 4);
        const uint8_t* px = picture.At(0, int32_t(y));
        for (size_t x = 0; x < size_t(picture.Width); ++x) ToSpace(px + 4 * x, space, &scratch[4 * x]);
        return scratch.data();
    };
    return ResampleRows(picture.Width, picture.Height, rowOf, width, height,
                        FilterKernel{FilterRadius(filter), [filter](double x) { return FilterWeight(filter, x); }},
                        bands);
}

BgraPicture ToBgra(const FilteredPicture& picture, FilterSpace space, float alphaScale, const BandRunner& bands) {
    BgraPicture out(picture.Width, picture.Height);
    const size_t width = size_t(picture.Width);
    RunRows(uint32_t(picture.Height), bands, [&](uint32_t begin, uint32_t end) {
        for (size_t i = begin * width; i < end * width; ++i) {
            const float* v = &picture.Values[4 * i];
            uint8_t* px = &out.Pixels[4 * i];
            if (space == FilterSpace::LinearLight) {
                // Negative lobes can take alpha below 0 next to an edge.
                const float weight = std::max(v[3], 0.0f) + Bleed;
                for (int c = 0; c < 3; ++c) px[c] = LinearToSrgb(v[c] / weight);
            } else {
                const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                float n[3] = {1.0f, 0.0f, 0.0f};
                if (length > 1e-6f)
                    for (int c = 0; c < 3; ++c) n[c] = v[c] / length;
                for (int c = 0; c < 3; ++c) px[c] = Unit8((n[c] + 1.0f) * 0.5f);
            }
            px[3] = Unit8(v[3] * alphaScale);
        }
    });
    return out;
}

double AlphaCoverage(const BgraPicture& picture) {
    if (picture.PixelCount() == 0) return 0.0;
    size_t above = 0;
    for (size_t i = 0; i < picture.PixelCount(); ++i) above += picture.Pixels[4 * i + 3] > 127;
    return double(above) / double(picture.PixelCount());
}

float CoverageScale(const FilteredPicture& picture, double coverage) {
    const size_t pixels = size_t(picture.Width) * size_t(picture.Height);
    const size_t wanted = std::min(pixels, static_cast<size_t>(std::llround(coverage * double(pixels))));
    if (pixels == 0 || wanted == 0) {
        // None above 127: every alpha below 127.5 / 255 once scaled.
        float top = 0.0f;
        for (size_t i = 0; i < pixels; ++i) top = std::max(top, picture.Values[4 * i + 3]);
        return top * 255.0f >= 127.5f ? 127.0f / 255.0f / top : 1.0f;
    }
    std::vector<float> alpha(pixels);
    for (size_t i = 0; i < pixels; ++i) alpha[i] = std::max(picture.Values[4 * i + 3], 0.0f);
    // The wanted-th largest alpha must just reach 127.5 / 255 (a stored 128).
    std::nth_element(alpha.begin(), alpha.begin() + std::ptrdiff_t(wanted - 1), alpha.end(), std::greater<float>());
    const float threshold = alpha[wanted - 1];
    if (threshold <= 0.0f) return 1.0f;  // fewer pixels with any alpha than wanted: as near as it gets unscaled
    return (127.5f / 255.0f) / threshold * (1.0f + 1e-6f);
}
