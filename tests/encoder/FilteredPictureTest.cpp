// The filter's arithmetic: the sRGB curve both ways, and resampling straight
// from stored pixels against resampling their float copy.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "encoder/FilteredPicture.h"
#include "encoder/SrgbCurve.h"

namespace {

TEST(SrgbCurve, EveryStoredValueComesBackAndTheInverseRoundsToTheNearest) {
    for (int c = 0; c < 256; ++c) EXPECT_EQ(LinearToSrgb(SrgbToLinear(uint8_t(c))), c);
    // Against the curve's own inverse, rounded, on a fine grid of linear values.
    for (int i = 0; i <= 100000; ++i) {
        const double linear = i / 100000.0;
        const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        const double exact = encoded * 255.0;
        const int got = LinearToSrgb(float(linear));
        // Exactly on a rounding edge either neighbour is fine.
        if (std::abs(exact - std::floor(exact) - 0.5) > 1e-3) EXPECT_EQ(got, int(std::lround(exact))) << linear;
    }
    EXPECT_EQ(LinearToSrgb(-1.0f), 0);
    EXPECT_EQ(LinearToSrgb(2.0f), 255);
    EXPECT_EQ(LinearToSrgb(std::nanf("")), 0);
}

TEST(FilteredPicture, ResamplingStoredPixelsEqualsResamplingTheirFloats) {
    BgraPicture picture(37, 23);
    std::mt19937 rng(3);
    for (uint8_t& b : picture.Pixels) b = uint8_t(rng());
    for (FilterSpace space : {FilterSpace::LinearLight, FilterSpace::NormalVectors})
        for (const auto& [w, h] : {std::pair{13, 7}, std::pair{64, 32}, std::pair{1, 1}}) {
            const FilteredPicture direct = Resample(picture, space, w, h, MipFilter::Kaiser);
            const FilteredPicture copied = Resample(ToFilterSpace(picture, space), w, h, MipFilter::Kaiser);
            EXPECT_EQ(direct.Values, copied.Values) << w << "x" << h;
        }
}

}  // namespace
