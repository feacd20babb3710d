/*
 * Carries stored BGRA pictures into floats, resamples them and brings them back to bytes, and
 * finds the alpha scale that reaches a wanted coverage. The Resample forms differ only in their
 * kernel and in where a source row comes from; they all end in ResampleRows. Per-row work goes
 * through RunRows, and each band writes only its own rows of the result, so bands share nothing
 * they write. CoverageScale reads alphas still in the filter's space, before ToBgra scales, clamps
 * and rounds them.
 */
#include "encoder/FilteredPicture.h"

#include <algorithm>
#include <cmath>

#include "encoder/FilterTaps.h"

namespace {

constexpr uint32_t MinBandRows = 16;

// Without a runner, or with 16 rows or fewer, the work is one call over all rows, so it must give
// the same result however [0, rows) is split.
void RunRows(uint32_t rows, const BandRunner& bands, const std::function<void(uint32_t, uint32_t)>& work) {
    if (bands && rows > MinBandRows) bands(rows, MinBandRows, work);
    else work(0, rows);
}

// Rows first, into width x the source's height, then columns. rowOf(y,
// scratch) gives source row y as 4 floats a pixel, in scratch (Width x 4
// floats of the calling band's own) or elsewhere.
template <typename RowOf>
FilteredPicture ResampleRows(int32_t sourceWidth, int32_t sourceHeight, RowOf rowOf, int32_t width, int32_t height,
                             const FilterKernel& kernel, const BandRunner& bands) {
    // Going across first fixes the size of the picture in between: 1024x512 to 512x256 holds
    // 512x512 pixels there.
    const FilterTaps across = MakeFilterTaps(sourceWidth, width, kernel);
    FilteredPicture wide{width, sourceHeight, std::vector<float>(size_t(width) * size_t(sourceHeight) * 4)};
    RunRows(uint32_t(sourceHeight), bands, [&](uint32_t begin, uint32_t end) {
        // Declared inside the band so that bands running at once never share it, while the rows of
        // one band reuse its memory.
        std::vector<float> scratch;
        for (uint32_t y = begin; y < end; ++y)
            FilterRowAcross(across, rowOf(y, scratch), &wide.Values[size_t(y) * size_t(width) * 4]);
    });
    // A target row can gather rows that different bands of the first pass wrote, so that pass must
    // be complete before this one starts.
    const FilterTaps down = MakeFilterTaps(sourceHeight, height, kernel);
    // The vector starts as zeros, which FilterRowDown needs because it adds to its target.
    FilteredPicture out{width, height, std::vector<float>(size_t(width) * size_t(height) * 4)};
    const size_t rowValues = size_t(width) * 4;
    RunRows(uint32_t(height), bands, [&](uint32_t begin, uint32_t end) {
        for (uint32_t o = begin; o < end; ++o)
            FilterRowDown(
                down, int32_t(o), rowValues, [&](int32_t y) { return &wide.Values[size_t(y) * rowValues]; },
                &out.Values[o * rowValues]);
    });
    return out;
}

}  // namespace

FilteredPicture ToFilterSpace(const BgraPicture& picture, FilterSpace space, const BandRunner& bands) {
    FilteredPicture out{picture.Width, picture.Height, std::vector<float>(picture.PixelCount() * 4)};
    const size_t width = size_t(picture.Width);
    RunRows(uint32_t(picture.Height), bands, [&](uint32_t begin, uint32_t end) {
        // Source and result both hold 4 values a pixel, so one offset serves both: at width 256, a
        // band from row 16 starts at value 16384.
        PixelsToSpace(picture.Pixels.data() + 4 * begin * width, (end - begin) * width, space,
                      out.Values.data() + 4 * begin * width);
    });
    return out;
}

FilteredPicture Resample(const FilteredPicture& picture, int32_t width, int32_t height, MipFilter filter,
                         const BandRunner& bands) {
    return Resample(picture, width, height, KernelOf(filter), bands);
}

FilteredPicture Resample(const FilteredPicture& picture, int32_t width, int32_t height, const FilterKernel& kernel,
                         const BandRunner& bands) {
    // The values are already in the filter's space, so the row is read in place and the scratch
    // stays empty.
    const auto rowOf = [&](uint32_t y, std::vector<float>&) {
        return &picture.Values[size_t(y) * size_t(picture.Width) * 4];
    };
    return ResampleRows(picture.Width, picture.Height, rowOf, width, height, kernel, bands);
}

FilteredPicture Resample(const BgraPicture& picture, FilterSpace space, int32_t width, int32_t height, MipFilter filter,
                         const BandRunner& bands) {
    // The returned row lasts only until the band's next call overwrites it, which is enough
    // because FilterRowAcross uses it up first.
    const auto rowOf = [&](uint32_t y, std::vector<float>& scratch) -> const float* {
        scratch.resize(size_t(picture.Width) * 4);
        const uint8_t* px = picture.At(0, int32_t(y));
        PixelsToSpace(px, size_t(picture.Width), space, scratch.data());
        return scratch.data();
    };
    return ResampleRows(picture.Width, picture.Height, rowOf, width, height, KernelOf(filter), bands);
}

BgraPicture ToBgra(const FilteredPicture& picture, FilterSpace space, float alphaScale, const BandRunner& bands) {
    BgraPicture out(picture.Width, picture.Height);
    const size_t width = size_t(picture.Width);
    RunRows(uint32_t(picture.Height), bands, [&](uint32_t begin, uint32_t end) {
        PixelsToBgra(picture.Values.data() + 4 * begin * width, (end - begin) * width, space, alphaScale,
                     out.Pixels.data() + 4 * begin * width);
    });
    return out;
}

double AlphaCoverage(const BgraPicture& picture) {
    if (picture.PixelCount() == 0) return 0.0;
    size_t above = 0;
    // Each comparison adds 0 or 1: an alpha of 128 counts, 127 does not.
    for (size_t i = 0; i < picture.PixelCount(); ++i) above += picture.Pixels[4 * i + 3] > 127;
    return double(above) / double(picture.PixelCount());
}

float CoverageScale(const FilteredPicture& picture, double coverage) {
    // Alpha is the fourth float of each pixel, hence the start at 3 and the stride of 4.
    return CoverageScale(picture.Values.data() + 3, 4, size_t(picture.Width) * size_t(picture.Height), coverage);
}

float CoverageScale(const float* alphas, size_t stride, size_t pixels, double coverage) {
    // Rounded to whole pixels and capped at their number: a coverage of 0.25 over 10 pixels asks
    // for 3.
    const size_t wanted = std::min(pixels, static_cast<size_t>(std::llround(coverage * double(pixels))));
    if (pixels == 0 || wanted == 0) {
        // None above 127: every alpha below 127.5 / 255 once scaled.
        float top = 0.0f;
        for (size_t i = 0; i < pixels; ++i) top = std::max(top, alphas[stride * i]);
        // The largest alpha is brought down to a stored 127 if it would be above that. With no
        // pixels top stays 0, so the division is not reached.
        return top * 255.0f >= 127.5f ? 127.0f / 255.0f / top : 1.0f;
    }
    // A copy, because nth_element reorders what it works on; values below 0 count as 0.
    std::vector<float> alpha(pixels);
    for (size_t i = 0; i < pixels; ++i) alpha[i] = std::max(alphas[stride * i], 0.0f);
    // The wanted-th largest alpha must just reach 127.5 / 255 (a stored 128).
    std::nth_element(alpha.begin(), alpha.begin() + std::ptrdiff_t(wanted - 1), alpha.end(), std::greater<float>());
    // With alphas 0.9, 0.4, 0.2 and 0.1 and a coverage of 0.5, wanted is 2 and the threshold 0.4.
    // The scale is then about 1.25, taking 0.4 to 0.5 (stored 128) and 0.2 to 0.25 (stored 64).
    // Pixels equal to the threshold cross together, so the share can end above the one asked for.
    const float threshold = alpha[wanted - 1];
    if (threshold <= 0.0f) return 1.0f;  // fewer pixels with any alpha than wanted: as near as it gets unscaled
    // The extra millionth keeps float rounding from leaving the product just under 127.5 / 255,
    // which would be stored as 127.
    return (127.5f / 255.0f) / threshold * (1.0f + 1e-6f);
}
