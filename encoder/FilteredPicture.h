#pragma once
// Pictures as the mip filter works on them: 4 floats a pixel, in the
// space the picture's kind asks for, resampled separably (rows, then
// columns) on a band runner.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "codec/LevelReader.h"
#include "encoder/BgraPicture.h"
#include "encoder/MipFilter.h"

enum class FilterSpace : uint8_t {
    // Colours in linear light (sRGB decoded), weighted by alpha so that
    // transparent pixels do not bleed into the others: the values are
    // (a + e) x linear(blue, green, red) and a, with a = alpha / 255 and
    // e = 1/4096, so that where every pixel is transparent the colours keep
    // their plain mean instead of becoming undefined.
    LinearLight,
    // A normal map: the stored values mapped to -1..1 and filtered as they
    // are, the vector renormalised afterwards; alpha filtered plainly.
    NormalVectors,
    // Data that is no colour (masks, specular, detail): the stored values
    // as they are, 0..1, each channel its own plain mean. Alpha weights
    // nothing, for in such maps it is data too, not coverage.
    LinearData,
};

struct FilteredPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<float> Values;  // 4 a pixel, rows top down
};

// The picture in the filter's space.
FilteredPicture ToFilterSpace(const BgraPicture& picture, FilterSpace space, const BandRunner& bands = {});

// The picture resampled to width x height (each at least 1) with `filter`,
// the edge pixels repeated beyond the sides.
FilteredPicture Resample(const FilteredPicture& picture, int32_t width, int32_t height, MipFilter filter,
                         const BandRunner& bands = {});

// The same straight from stored BGRA, each row brought into the filter's
// space as the filter reads it: no whole copy of the picture in floats.
FilteredPicture Resample(const BgraPicture& picture, FilterSpace space, int32_t width, int32_t height, MipFilter filter,
                         const BandRunner& bands = {});

// Any kernel: weight(x) for |x| < radius, x in target pixels (measurements
// compare the encoder's filters with references made this way).
struct FilterKernel {
    double Radius = 0.5;
    std::function<double(double)> Weight;
};
FilteredPicture Resample(const FilteredPicture& picture, int32_t width, int32_t height, const FilterKernel& kernel,
                         const BandRunner& bands = {});

// Back to stored BGRA: colours sRGB encoded and rounded to the nearest code
// (normal vectors renormalised, a zero vector pointing along +blue; data
// rounded as it is), alpha
// multiplied by alphaScale, clamped and rounded.
BgraPicture ToBgra(const FilteredPicture& picture, FilterSpace space, float alphaScale = 1.0f,
                   const BandRunner& bands = {});

// The share of pixels whose alpha is above 127.
double AlphaCoverage(const BgraPicture& picture);

// The scale of alpha that gives `coverage` of the pixels (as near as the
// values allow) a stored alpha above 127 once ToBgra applies it.
float CoverageScale(const FilteredPicture& picture, double coverage);
// The same from `pixels` alpha values, `stride` floats apart.
float CoverageScale(const float* alphas, size_t stride, size_t pixels, double coverage);
