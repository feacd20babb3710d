#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/ChannelExpansion.h"
#include "codec/DxtDecoders.h"
#include "codec/TextureTypes.h"
#include "tests/tools/encoder/TextureTestFiles.h"
#include "tools/encoder/DxtBlockEncoder.h"
#include "tools/encoder/MipChain.h"
#include "tools/encoder/TextureEncoder.h"
#include "tools/samples/SamplePictures.h"

using namespace sample_encoder;
using encoder_tests::LevelPixels;
using encoder_tests::LoadTextureBytes;

namespace {

// Random pictures made only of values the format shows exactly, so the
// loaded pixels must equal the input byte for byte.
BgraImage RepresentablePicture(uint16_t type, int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    BgraImage image(w, h);
    std::vector<uint8_t> colours;  // palette: 40 colours to draw from
    for (int i = 0; i < 40 * 3; ++i) colours.push_back(static_cast<uint8_t>(rng()));
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        uint8_t* px = &image.Pixels[4 * i];
        switch (type) {
            case TextureType::ARGB1555:
                for (int c = 0; c < 3; ++c) px[c] = Expand5(rng() % 32);
                px[3] = rng() % 2 ? 255 : 0;
                break;
            case TextureType::ARGB4444:
                for (int c = 0; c < 4; ++c) px[c] = static_cast<uint8_t>(17 * (rng() % 16));
                break;
            case TextureType::IA88:
                px[0] = px[1] = px[2] = static_cast<uint8_t>(rng());
                px[3] = static_cast<uint8_t>(rng());
                break;
            case TextureType::ARGB8888:
                for (int c = 0; c < 4; ++c) px[c] = static_cast<uint8_t>(rng());
                break;
            case TextureType::Palette: {
                if (rng() % 5 == 0) {
                    px[0] = 255, px[1] = 0, px[2] = 255, px[3] = 0;  // how the key decodes
                } else {
                    const size_t k = rng() % 40;
                    px[0] = colours[3 * k], px[1] = colours[3 * k + 1], px[2] = colours[3 * k + 2], px[3] = 255;
                    if (px[0] == 255 && px[1] == 0 && px[2] == 255) px[1] = 1;
                }
                break;
            }
        }
    }
    // Long runs too, so the levels hold references as well as literals.
    for (int32_t x = 0; x < w; ++x) std::copy(image.At(0, 0), image.At(0, 0) + 4, image.At(x, h / 2));
    return image;
}

struct LosslessCase {
    std::string name;
    uint16_t type;
    int32_t width, height;
};

void PrintTo(const LosslessCase& c, std::ostream* os) { *os << c.name; }

class LosslessRoundTrip : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessRoundTrip, TopLevelLoadsExactly) {
    const LosslessCase& c = GetParam();
    const BgraImage picture = RepresentablePicture(c.type, c.width, c.height, 99);
    EncodeOptions options;
    options.Type = c.type;
    const auto texture = LoadTextureBytes(EncodeTexture(picture, options));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Type, c.type);
    ASSERT_EQ(texture->MipCount, 1);
    EXPECT_EQ(texture->Mipmaps[0]->Width, c.width);
    EXPECT_EQ(texture->Mipmaps[0]->Height, c.height);
    EXPECT_EQ(LevelPixels(*texture, 0), picture.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Formats, LosslessRoundTrip,
                         ::testing::Values(LosslessCase{"Argb1555", TextureType::ARGB1555, 40, 24},
                                           LosslessCase{"Argb4444", TextureType::ARGB4444, 24, 40},
                                           LosslessCase{"Ia88", TextureType::IA88, 33, 7},
                                           LosslessCase{"Argb8888", TextureType::ARGB8888, 64, 48},
                                           LosslessCase{"Argb8888Large", TextureType::ARGB8888, 200,
                                                        120},  // crosses the ring many times
                                           LosslessCase{"Palette", TextureType::Palette, 48, 40},
                                           LosslessCase{"SmallestSequential", TextureType::ARGB8888, 2, 2}),
                         [](const auto& info) { return info.param.name; });

TEST(TextureEncoder, LossyRawFormatsShowTheNearestValue) {
    BgraImage picture(16, 16);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = static_cast<uint8_t>(i * 37 / 5);
    for (uint16_t type : {TextureType::ARGB1555, TextureType::ARGB4444}) {
        EncodeOptions options;
        options.Type = type;
        const auto texture = LoadTextureBytes(EncodeTexture(picture, options));
        ASSERT_TRUE(texture);
        const std::vector<uint8_t> loaded = LevelPixels(*texture, 0);
        for (size_t i = 0; i < loaded.size(); ++i) {
            const int error = std::abs(int(loaded[i]) - int(picture.Pixels[i]));
            const bool alpha = i % 4 == 3;
            const int allowed = type == TextureType::ARGB4444 ? 8 : alpha ? 127 : 5;
            ASSERT_LE(error, allowed) << "byte " << i << " type " << type;
        }
    }
}

TEST(TextureEncoder, MipLevelsOfLosslessFormatsFollowTheirFilter) {
    const BgraImage picture = RepresentablePicture(TextureType::ARGB8888, 64, 32, 5);
    EncodeOptions options;
    options.Type = TextureType::ARGB8888;
    options.MaxLevels = 16;
    const auto texture = LoadTextureBytes(EncodeTexture(picture, options));
    ASSERT_TRUE(texture);
    const auto chain = BuildMipChain(picture, 16, 2, MipFilter::Box);
    ASSERT_EQ(texture->MipCount, 5);  // 64x32 down to 4x2
    for (int i = 0; i < texture->MipCount; ++i) EXPECT_EQ(LevelPixels(*texture, i), chain[size_t(i)].Pixels) << i;

    // Palette levels are point-sampled, so they keep the key and every colour exact.
    const BgraImage glass = sample_pictures::StainedGlassPicture(64);
    options.Type = TextureType::Palette;
    options.MaxLevels = 3;
    const auto palette = LoadTextureBytes(EncodeTexture(glass, options));
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->MipCount, 3);
    const auto points = BuildMipChain(glass, 3, 2, MipFilter::Point);
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> expected = points[size_t(i)].Pixels;
        for (size_t p = 0; p < expected.size(); p += 4)
            if (expected[p + 3] < 128)
                expected[p] = 255, expected[p + 1] = 0, expected[p + 2] = 255, expected[p + 3] = 0;
        EXPECT_EQ(LevelPixels(*palette, i), expected) << i;
    }
}

struct DxtCase {
    std::string name;
    uint16_t type;
    bool alphaFlag;
    bool offsets;
};

void PrintTo(const DxtCase& c, std::ostream* os) { *os << c.name; }

class DxtRoundTrip : public ::testing::TestWithParam<DxtCase> {};

TEST_P(DxtRoundTrip, LevelsLoadAsTheirBlocksDecode) {
    const DxtCase& c = GetParam();
    const BgraImage picture = sample_pictures::FlowerCutoutPicture(64);
    EncodeOptions options;
    options.Type = c.type;
    options.AlphaFlag = c.alphaFlag;
    options.LevelOffsets = c.offsets;
    options.MaxLevels = 16;
    const auto texture = LoadTextureBytes(EncodeTexture(picture, options));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Type, c.type);
    EXPECT_EQ(texture->AlphaFlag, c.alphaFlag ? 1u : 0u);
    EXPECT_EQ(texture->HasOffsets, c.offsets ? 1 : 0);
    const auto chain = BuildMipChain(picture, 16, 4, MipFilter::Box);
    ASSERT_EQ(texture->MipCount, 5);  // 64 down to 4
    for (int i = 0; i < texture->MipCount; ++i) {
        const BgraImage& level = chain[size_t(i)];
        const std::vector<uint8_t> blocks =
            c.type == TextureType::DXT1 ? EncodeDxt1(level, c.alphaFlag) : EncodeDxt5(level);
        auto decoded = c.type == TextureType::DXT1
                           ? DecodeDXT1(blocks.data(), c.alphaFlag, level.Width, level.Height, uint32_t(blocks.size()))
                           : DecodeDXT5(blocks.data(), level.Width, level.Height, uint32_t(blocks.size()));
        const std::vector<uint8_t> expected(decoded.get(), decoded.get() + level.Pixels.size());
        EXPECT_EQ(LevelPixels(*texture, i), expected) << "level " << i;
    }
    // The cut-out's holes survive where the format can show them.
    const std::vector<uint8_t> top = LevelPixels(*texture, 0);
    const bool keepsHoles = c.type == TextureType::DXT5 || c.alphaFlag;
    EXPECT_EQ(top[3], keepsHoles ? 0 : 255);  // a corner lies outside the flower
}

INSTANTIATE_TEST_SUITE_P(Formats, DxtRoundTrip,
                         ::testing::Values(DxtCase{"Dxt1Opaque", TextureType::DXT1, false, false},
                                           DxtCase{"Dxt1AlphaFlag", TextureType::DXT1, true, true},
                                           DxtCase{"Dxt5", TextureType::DXT5, false, false},
                                           DxtCase{"Dxt5Offsets", TextureType::DXT5, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST(TextureEncoder, ColourTagsHoldMeanAndMaximumAsBgraBytes) {
    BgraImage picture(4, 4);
    for (size_t i = 0; i < picture.PixelCount(); ++i) {
        uint8_t* px = &picture.Pixels[4 * i];
        px[0] = i < 8 ? 0 : 255;  // mean 127.5 rounds to 128
        px[1] = 10;
        px[2] = static_cast<uint8_t>(i);  // mean 7.5 -> 8, maximum 15
        px[3] = 200;
    }
    EncodeOptions options;
    options.Type = TextureType::ARGB8888;
    options.ColourTags = true;
    const auto texture = LoadTextureBytes(EncodeTexture(picture, options));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->AvgColor, 0xC8080A80u);
    EXPECT_EQ(texture->MaxColor, 0xC80F0AFFu);
    EXPECT_EQ(texture->AlphaFlag, 0u);
}

TEST(TextureEncoder, RefusesPicturesTheFormatCannotHold) {
    EncodeOptions options;
    options.Type = TextureType::ARGB8888;
    BgraImage shortBuffer(4, 4);
    shortBuffer.Pixels.resize(60);
    EXPECT_THROW(EncodeTexture(shortBuffer, options), std::invalid_argument);
    EXPECT_THROW(EncodeTexture(BgraImage(0, 4), options), std::invalid_argument);
    EXPECT_THROW(EncodeTexture(BgraImage(1, 4), options), std::invalid_argument);  // would end the level list

    options.Type = TextureType::DXT1;
    EXPECT_THROW(EncodeTexture(BgraImage(6, 8), options), std::invalid_argument);

    options.Type = 0x1234;
    EXPECT_THROW(EncodeTexture(BgraImage(4, 4), options), std::invalid_argument);

    options.Type = TextureType::Palette;
    BgraImage manyColours(32, 32);
    for (size_t i = 0; i < manyColours.PixelCount(); ++i) {
        manyColours.Pixels[4 * i] = static_cast<uint8_t>(i);
        manyColours.Pixels[4 * i + 1] = static_cast<uint8_t>(i >> 8);
        manyColours.Pixels[4 * i + 3] = 255;
    }
    EXPECT_THROW(EncodeTexture(manyColours, options), std::invalid_argument);

    EXPECT_THROW(EncodeRawLevel(TextureType::DXT5, BgraImage(4, 4)), std::invalid_argument);
}

}  // namespace
