/*
 * Checks how B, G, R, A pixels are packed into the bytes of the 16-bit and 32-bit texture formats.
 * The two quantisers are compared with an exhaustive search over the levels a decoder can show.
 * Pictures of one pixel with hand-worked results then fix the place of the fields in each word,
 * and a 3 x 2 picture shows that pixels stay in order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "codec/ChannelExpansion.h"
#include "encoder/PixelPacking.h"

namespace {

BgraPicture OnePixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    BgraPicture image(1, 1);
    image.Pixels = {b, g, r, a};
    return image;
}

TEST(PixelPacking, Quantise5PicksTheNearestDecodedLevel) {
    for (int x = 0; x < 256; ++x) {
        // The distance is compared, not the level chosen, so on a tie either neighbour passes this
        // loop.
        const int chosen = std::abs(Expand5(Quantise5(uint8_t(x))) - x);
        for (uint32_t v = 0; v < 32; ++v) ASSERT_LE(chosen, std::abs(Expand5(v) - x)) << "channel " << x;
    }
    // The decoder shows 31 as 254, so 255 and 254 both store 31; 4 sits nearer 0 than 8.
    EXPECT_EQ(Quantise5(255), 31);
    EXPECT_EQ(Quantise5(254), 31);
    EXPECT_EQ(Quantise5(4), 0);
}

TEST(PixelPacking, Quantise4PicksTheNearestDecodedLevel) {
    for (int x = 0; x < 256; ++x) {
        // Level v shows as 17 * v. Channel 8 is 8 away from 0 and 9 away from 17, so it stores 0,
        // while 9 stores 1; the odd step leaves no ties.
        const int chosen = std::abs(17 * Quantise4(uint8_t(x)) - x);
        for (int v = 0; v < 16; ++v) ASSERT_LE(chosen, std::abs(17 * v - x)) << "channel " << x;
    }
}

// One pixel and the two bytes it must pack to, low byte of the word first. Under 1555, 8, 8, 8
// with alpha 128 gives 1 + 0x20 + 0x400 + 0x8000 = 0x8421, so 0x21 comes before 0x84.
struct PackCase {
    uint8_t b, g, r, a;
    uint8_t byte0, byte1;
};

TEST(PixelPacking, Pack1555WordLayout) {
    const PackCase cases[] = {
        {255, 0, 0, 255, 0x1F, 0x80},  // blue in bits 0-4, alpha bit 15
        {0, 255, 0, 0, 0xE0, 0x03},    // green in bits 5-9
        {0, 0, 255, 127, 0x00, 0x7C},  // red in bits 10-14; alpha below 128 clears bit 15
        {8, 8, 8, 128, 0x21, 0x84},    // 1 in each colour field
        {254, 254, 254, 255, 0xFF, 0xFF},
    };
    for (const PackCase& c : cases) {
        const std::vector<uint8_t> packed = Pack1555(OnePixel(c.b, c.g, c.r, c.a));
        EXPECT_EQ(packed, (std::vector<uint8_t>{c.byte0, c.byte1}))
            << int(c.b) << "," << int(c.g) << "," << int(c.r) << "," << int(c.a);
    }
}

TEST(PixelPacking, Pack4444WordLayout) {
    // The first row has a different value in each field: 1, 2, 3 and 4 times 17 make the word
    // 0x4321, so swapped channels would show.
    const PackCase cases[] = {
        {17, 34, 51, 68, 0x21, 0x43},
        {255, 255, 255, 255, 0xFF, 0xFF},
        {0, 0, 0, 0, 0x00, 0x00},
        {8, 9, 25, 26, 0x10, 0x21},  // 8 rounds down, 9 up; 25 down, 26 up
    };
    for (const PackCase& c : cases) {
        const std::vector<uint8_t> packed = Pack4444(OnePixel(c.b, c.g, c.r, c.a));
        EXPECT_EQ(packed, (std::vector<uint8_t>{c.byte0, c.byte1}))
            << int(c.b) << "," << int(c.g) << "," << int(c.r) << "," << int(c.a);
    }
}

TEST(PixelPacking, Pack8080IntensityThenAlpha) {
    const PackCase cases[] = {
        {64, 64, 64, 128, 64, 128},  // grey keeps its value
        {0, 0, 255, 9, 76, 9},       // luma weights: red 0.299
        {0, 255, 0, 255, 150, 255},  // green 0.587
        {255, 0, 0, 0, 29, 0},       // blue 0.114
        {255, 255, 255, 1, 255, 1},
    };
    for (const PackCase& c : cases) {
        const std::vector<uint8_t> packed = Pack8080(OnePixel(c.b, c.g, c.r, c.a));
        EXPECT_EQ(packed, (std::vector<uint8_t>{c.byte0, c.byte1}))
            << int(c.b) << "," << int(c.g) << "," << int(c.r) << "," << int(c.a);
    }
    // Rounded weights that did not add up to one would shift some greys by a step, so all 256 are
    // tried.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(Intensity(uint8_t(v), uint8_t(v), uint8_t(v)), v);
}

TEST(PixelPacking, PackersKeepPixelOrder) {
    BgraPicture image(3, 2);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        // Multiples of 17 fit 4 bits without loss, so one picture serves both packers: pixel 0
        // holds 17 with alpha 238, stored as 1 and 14.
        const uint8_t v = static_cast<uint8_t>(17 * (i + 1));
        image.Pixels[4 * i + 0] = v;
        image.Pixels[4 * i + 1] = v;
        image.Pixels[4 * i + 2] = v;
        image.Pixels[4 * i + 3] = static_cast<uint8_t>(255 - v);
    }
    const std::vector<uint8_t> ia = Pack8080(image);
    const std::vector<uint8_t> argb = Pack4444(image);
    // Six pixels of two bytes. A wrong size ends the test before the loop can index past the end.
    ASSERT_EQ(ia.size(), 12u);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        EXPECT_EQ(ia[2 * i], 17 * (i + 1));
        EXPECT_EQ(ia[2 * i + 1], 255 - 17 * (i + 1));
        EXPECT_EQ(argb[2 * i] & 0x0F, i + 1);
        EXPECT_EQ(argb[2 * i + 1] >> 4, 15 - (i + 1));
    }
    EXPECT_EQ(Pack8888(image), image.Pixels);
}

}  // namespace
