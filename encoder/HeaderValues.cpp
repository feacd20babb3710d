/*
 * Sums up a whole picture in a single pass per function: its mean colour, its channel maxima and
 * the kind of alpha it holds. No state is kept between calls. A picture without pixels gives 0 for
 * both colours and Opaque for the alpha.
 */
#include "encoder/HeaderValues.h"

#include "encoder/SrgbCurve.h"

namespace {

constexpr double Bleed = 1.0 / 4096.0;  // as encoder/FilteredPicture.h weights

// Each channel must be within 0..255, since a larger one would spill into its neighbour.
uint32_t PackBgra(const uint32_t channel[4]) {
    return channel[0] | (channel[1] << 8) | (channel[2] << 16) | (channel[3] << 24);
}

}  // namespace

uint32_t AverageColour(const BgraPicture& picture, bool storedValues) {
    const size_t pixels = picture.PixelCount();
    if (pixels == 0) return 0;
    uint32_t mean[4];
    if (storedValues) {
        uint64_t sum[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < pixels * 4; ++i) sum[i % 4] += picture.Pixels[i];
        // Adding half the divisor rounds to nearest: a sum of 5 over 2 pixels gives 3.
        for (int c = 0; c < 4; ++c) mean[c] = static_cast<uint32_t>((sum[c] + pixels / 2) / pixels);
        return PackBgra(mean);
    }
    double colour[3] = {0, 0, 0}, weights = 0;
    uint64_t alpha = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* px = &picture.Pixels[4 * i];
        // Never zero, so the division by weights below is defined even when every alpha is 0.
        const double weight = px[3] / 255.0 + Bleed;
        for (int c = 0; c < 3; ++c) colour[c] += weight * SrgbToLinear(px[c]);
        weights += weight;
        alpha += px[3];
    }
    for (int c = 0; c < 3; ++c) mean[c] = LinearToSrgb(static_cast<float>(colour[c] / weights));
    mean[3] = static_cast<uint32_t>((alpha + pixels / 2) / pixels);
    return PackBgra(mean);
}

uint32_t MaximumColour(const BgraPicture& picture) {
    uint32_t top[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < picture.PixelCount() * 4; ++i)
        if (picture.Pixels[i] > top[i % 4]) top[i % 4] = picture.Pixels[i];
    return PackBgra(top);
}

AlphaMode AlphaModeOf(const BgraPicture& picture) {
    bool partial = false, opaque = true;
    for (size_t i = 0; i < picture.PixelCount(); ++i) {
        const uint8_t a = picture.Pixels[4 * i + 3];
        opaque = opaque && a == 255;
        partial = partial || (a != 0 && a != 255);
    }
    // Opaque is tested first: alphas of only 255 and 0 give CutOut, and a single 128 gives
    // Interpolated.
    return opaque ? AlphaMode::Opaque : partial ? AlphaMode::Interpolated : AlphaMode::CutOut;
}
