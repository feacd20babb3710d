// The filter's arithmetic: the sRGB curve both ways, and resampling straight
// from stored pixels against resampling their float copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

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

TEST(FilteredPicture, DataKeepsItsStoredValuesAndIgnoresAlpha) {
    // Every byte in every channel, and below it its mirror with alpha 0:
    // data comes back as stored, and a transparent pixel counts as much as
    // an opaque one (in linear light the mean would be the top row's).
    BgraPicture picture(256, 2);
    for (int32_t x = 0; x < 256; ++x) {
        uint8_t* top = picture.At(x, 0);
        top[0] = top[1] = top[2] = top[3] = uint8_t(x);
        uint8_t* bottom = picture.At(x, 1);
        bottom[0] = bottom[1] = bottom[2] = uint8_t(std::max(0, 254 - x));
        bottom[3] = 0;
    }
    EXPECT_EQ(ToBgra(ToFilterSpace(picture, FilterSpace::LinearData), FilterSpace::LinearData).Pixels, picture.Pixels);
    const BgraPicture mean =
        ToBgra(Resample(picture, FilterSpace::LinearData, 256, 1, MipFilter::Box), FilterSpace::LinearData);
    for (int32_t x = 0; x < 255; x += 2) {
        const uint8_t* px = mean.At(x, 0);
        ASSERT_EQ(px[0], 127) << x;  // (x + 254 - x) / 2
        ASSERT_EQ(px[2], 127) << x;
        ASSERT_EQ(px[3], x / 2) << x;
    }
}

}  // namespace

namespace solid_levels_test {
namespace {

// A picture of one colour stays exactly that colour in every level of every
// filter: a mid-tone catches a filter that is not done in the sRGB curve's
// linear light (128 would come back 188), and a fully transparent colour
// catches one that lets transparent colours lose their plain mean.
TEST(FilteredPicture, OneColourStaysExactlyItselfInEveryLevelOfEveryFilter) {
    const uint8_t colours[][4] = {{128, 128, 128, 255}, {40, 40, 160, 0}, {90, 200, 60, 255}, {10, 20, 30, 77}};
    for (const auto& colour : colours)
        for (MipFilter filter : {MipFilter::Box, MipFilter::Mitchell, MipFilter::Lanczos3, MipFilter::Kaiser}) {
            SCOPED_TRACE(std::string(FilterName(filter)) + " " + std::to_string(colour[0]) + "," +
                         std::to_string(colour[1]) + "," + std::to_string(colour[2]) + "," + std::to_string(colour[3]));
            BgraPicture solid(32, 32);
            for (size_t i = 0; i < solid.Pixels.size(); ++i) solid.Pixels[i] = colour[i % 4];
            FilteredPicture level = ToFilterSpace(solid, FilterSpace::LinearLight);
            for (int32_t side = 16; side >= 1; side /= 2) {
                level = Resample(level, side, side, filter);
                const BgraPicture stored = ToBgra(level, FilterSpace::LinearLight);
                for (size_t i = 0; i < stored.Pixels.size(); ++i)
                    ASSERT_EQ(stored.Pixels[i], colour[i % 4]) << side << "x" << side << ", byte " << i;
            }
        }
}

}  // namespace
}  // namespace solid_levels_test
