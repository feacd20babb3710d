#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "codec/DxtDecoders.h"
#include "tools/encoder/DxtBlockEncoder.h"
#include "tools/samples/SamplePictures.h"

using namespace sample_encoder;

namespace {

BgraImage Solid(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    BgraImage image(w, h);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        image.Pixels[4 * i] = b;
        image.Pixels[4 * i + 1] = g;
        image.Pixels[4 * i + 2] = r;
        image.Pixels[4 * i + 3] = a;
    }
    return image;
}

std::vector<uint8_t> Decode1(const std::vector<uint8_t>& blocks, uint8_t flag, const BgraImage& like) {
    auto out = DecodeDXT1(blocks.data(), flag, like.Width, like.Height, static_cast<uint32_t>(blocks.size()));
    return std::vector<uint8_t>(out.get(), out.get() + like.Pixels.size());
}

std::vector<uint8_t> Decode5(const std::vector<uint8_t>& blocks, const BgraImage& like) {
    auto out = DecodeDXT5(blocks.data(), like.Width, like.Height, static_cast<uint32_t>(blocks.size()));
    return std::vector<uint8_t>(out.get(), out.get() + like.Pixels.size());
}

double MeanColourError(const std::vector<uint8_t>& decoded, const BgraImage& source) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < source.Pixels.size(); i += 4) {
        if (source.Pixels[i + 3] < 128) continue;
        for (int c = 0; c < 3; ++c) sum += std::abs(int(decoded[i + c]) - int(source.Pixels[i + c]));
        n += 3;
    }
    return n ? sum / double(n) : 0;
}

struct SolidCase {
    uint8_t b, g, r;
    uint8_t expectB, expectG, expectR;
};

// A full channel decodes as 254: these catch a red/blue swap or a wrong 5:6:5 packing.
const SolidCase SolidCases[] = {
    {0, 0, 255, 0, 0, 254}, {0, 255, 0, 0, 254, 0},         {255, 0, 0, 254, 0, 0},
    {0, 0, 0, 0, 0, 0},     {255, 255, 255, 254, 254, 254},
};

TEST(DxtBlockEncoder, SolidColoursKeepTheirChannels) {
    for (const SolidCase& c : SolidCases) {
        const BgraImage image = Solid(8, 4, c.b, c.g, c.r, 255);
        for (const auto& decoded : {Decode1(EncodeDxt1(image, false), 0, image),
                                    Decode1(EncodeDxt1(image, true), 1, image), Decode5(EncodeDxt5(image), image)}) {
            for (size_t i = 0; i < image.PixelCount(); ++i) {
                ASSERT_EQ(decoded[4 * i], c.expectB);
                ASSERT_EQ(decoded[4 * i + 1], c.expectG);
                ASSERT_EQ(decoded[4 * i + 2], c.expectR);
                ASSERT_EQ(decoded[4 * i + 3], 255);
            }
        }
    }
}

TEST(DxtBlockEncoder, PixelsLandInTheirRowsColumnsAndTiles) {
    // Two tiles across, two down; each tile black except one white pixel at
    // a different row and column, so any mix-up of index bits, rows or tile
    // order moves a white pixel.
    BgraImage image = Solid(8, 8, 0, 0, 0, 255);
    const int spots[4][2] = {{1, 0}, {4 + 3, 2}, {0, 4 + 3}, {4 + 2, 4 + 1}};
    for (const auto& s : spots) {
        uint8_t* px = image.At(s[0], s[1]);
        px[0] = px[1] = px[2] = 255;
    }
    for (const auto& decoded : {Decode1(EncodeDxt1(image, false), 0, image), Decode5(EncodeDxt5(image), image)}) {
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const uint8_t expected = image.At(x, y)[0] ? 254 : 0;
                const size_t i = (size_t(y) * 8 + x) * 4;
                ASSERT_EQ(decoded[i], expected) << x << "," << y;
                ASSERT_EQ(decoded[i + 2], expected) << x << "," << y;
            }
        }
    }
}

TEST(DxtBlockEncoder, OpaqueDxt1NeverDependsOnTheAlphaFlag) {
    // squish likes three-colour blocks for some opaque tiles; without the
    // alpha flag they must come out as four-colour blocks.
    const BgraImage image = sample_pictures::RingsPicture(64);
    const std::vector<uint8_t> blocks = EncodeDxt1(image, false);
    ASSERT_EQ(blocks.size(), size_t(64 * 64 / 2));
    for (size_t b = 0; b < blocks.size(); b += 8) {
        const uint32_t c0 = blocks[b] | (blocks[b + 1] << 8);
        const uint32_t c1 = blocks[b + 2] | (blocks[b + 3] << 8);
        ASSERT_GE(c0, c1) << "block " << b / 8;
    }
    const std::vector<uint8_t> asFourColour = Decode1(blocks, 0, image);
    EXPECT_EQ(asFourColour, Decode1(blocks, 1, image));
    for (size_t i = 3; i < asFourColour.size(); i += 4) ASSERT_EQ(asFourColour[i], 255);
    BgraImage opaque = image;
    for (size_t i = 3; i < opaque.Pixels.size(); i += 4) opaque.Pixels[i] = 255;
    EXPECT_LT(MeanColourError(asFourColour, opaque), 6.0);
}

TEST(DxtBlockEncoder, Dxt1WithAlphaFlagMakesLowAlphaTransparent) {
    const BgraImage image = sample_pictures::FlowerCutoutPicture(64);
    const std::vector<uint8_t> decoded = Decode1(EncodeDxt1(image, true), 1, image);
    size_t transparent = 0;
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        const uint8_t* px = &decoded[4 * i];
        if (image.Pixels[4 * i + 3] < 128) {
            ASSERT_EQ(px[0] | px[1] | px[2] | px[3], 0) << "pixel " << i;
            ++transparent;
        } else {
            ASSERT_EQ(px[3], 255) << "pixel " << i;
        }
    }
    EXPECT_GT(transparent, 0u);
    EXPECT_LT(MeanColourError(decoded, image), 8.0);
}

TEST(DxtBlockEncoder, Dxt5KeepsAlphaCloseAndColourPlausible) {
    const BgraImage image = sample_pictures::RingsPicture(64);
    const std::vector<uint8_t> decoded = Decode5(EncodeDxt5(image), image);
    int worstAlpha = 0;
    for (size_t i = 3; i < decoded.size(); i += 4)
        worstAlpha = std::max(worstAlpha, std::abs(int(decoded[i]) - int(image.Pixels[i])));
    EXPECT_LE(worstAlpha, 12);
    EXPECT_LT(MeanColourError(decoded, image), 6.0);
}

TEST(DxtBlockEncoder, FastQualityIsAlsoValid) {
    const BgraImage image = sample_pictures::CheckerPicture(32);
    EXPECT_LT(MeanColourError(Decode1(EncodeDxt1(image, false, DxtQuality::Fast), 0, image), image), 8.0);
    EXPECT_LT(MeanColourError(Decode5(EncodeDxt5(image, DxtQuality::Fast), image), image), 8.0);
}

TEST(DxtBlockEncoder, RefusesLevelsThatAreNotWholeBlocks) {
    EXPECT_THROW(EncodeDxt1(Solid(6, 4, 0, 0, 0, 255), false), std::invalid_argument);
    EXPECT_THROW(EncodeDxt5(Solid(4, 2, 0, 0, 0, 255)), std::invalid_argument);
    EXPECT_THROW(EncodeDxt1(BgraImage(0, 0), false), std::invalid_argument);
}

}  // namespace
