// Choices of the encoder that a one-line slip would turn without any other
// test noticing: which texels of a DXT1 become cut-out holes, when a level
// is stored as LZO, and that a picture of one colour keeps it in every
// level of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/ContainerLayout.h"
#include "codec/TextureFromBytes.h"
#include "codec/TextureTypes.h"
#include "encoder/TextureEncoder.h"

namespace encoder_faults_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes LevelOf(const EncodedTexture& texture, int32_t index, int32_t w, int32_t h) {
    Bytes bgra(size_t(w) * size_t(h) * 4);
    EXPECT_EQ(DecodeTextureLevel(texture.Bytes.data(), texture.Bytes.size(), index, bgra.data(), bgra.size()),
              TextureDecode::Decoded);
    return bgra;
}

// The top level's record: the width field (with the LZO flag) and the
// stored size, as the file lays them out.
struct TopRecord {
    uint16_t WidthField = 0;
    uint32_t Stored = 0;
};

TopRecord TopRecordOf(const Bytes& file) {
    // The level offsets' tag: "GGATSFFO", its length, then the top level's offset.
    static const std::string Mark = "GGATSFFO";
    const auto found = std::search(file.begin(), file.end(), Mark.begin(), Mark.end());
    const size_t tag = size_t(found - file.begin());
    EXPECT_LE(tag + 16, file.size());
    if (tag + 16 > file.size()) return {};
    const size_t at = file[tag + 12] | file[tag + 13] << 8 | file[tag + 14] << 16 | size_t(file[tag + 15]) << 24;
    EXPECT_LE(at + 7, file.size());
    if (at + 7 > file.size()) return {};
    return {uint16_t(file[at] | file[at + 1] << 8), uint32_t(file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16)};
}

// Alpha below 128 makes a DXT1 texel a hole (alpha 0); any other is opaque.
TEST(EncoderFaults, Dxt1CutOutTexelsAreThoseWithAlphaBelowHalf) {
    const uint8_t alphas[] = {0, 127, 128, 255, 1, 200, 100, 254};
    BgraPicture picture(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            uint8_t* px = picture.At(x, y);
            px[0] = 200, px[1] = 100, px[2] = 50;
            px[3] = alphas[(x + y) % 8];
        }
    TextureEncodeOptions options;
    options.Type = TextureType::DXT1;
    options.MaxLevels = 1;
    EncodedTexture texture;
    ASSERT_EQ(EncodeTexture(picture, options, texture), EncodeStatus::Encoded) << texture.Problem;
    const Bytes level = LevelOf(texture, 0, 8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const uint8_t* px = &level[(size_t(y) * 8 + size_t(x)) * 4];
            const bool hole = picture.At(x, y)[3] < 128;
            EXPECT_EQ(px[3], hole ? 0 : 255) << x << "," << y;
            if (!hole) {
                EXPECT_NEAR(px[2], 50, 8) << x << "," << y;
            }
        }
}

// LZO is used exactly when it is smaller: a smooth level shrinks, noise
// does not.
TEST(EncoderFaults, DxtLevelsAreStoredAsLzoOnlyWhenSmaller) {
    BgraPicture smooth(64, 64), noise(64, 64);
    uint32_t state = 12345;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            uint8_t* s = smooth.At(x, y);
            s[0] = uint8_t(x * 2), s[1] = uint8_t(y * 2), s[2] = 90, s[3] = 255;
            uint8_t* n = noise.At(x, y);
            for (int c = 0; c < 3; ++c) n[c] = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
            n[3] = 255;
        }
    constexpr uint32_t PlainBytes = 64 * 64 / 2;
    TextureEncodeOptions options;
    options.Type = TextureType::DXT1;
    options.MaxLevels = 1;
    EncodedTexture texture;
    ASSERT_EQ(EncodeTexture(smooth, options, texture), EncodeStatus::Encoded);
    TopRecord record = TopRecordOf(texture.Bytes);
    EXPECT_EQ(record.WidthField, ContainerLayout::LzoWidthFlag | 64);
    EXPECT_LT(record.Stored, PlainBytes);
    ASSERT_EQ(EncodeTexture(noise, options, texture), EncodeStatus::Encoded);
    record = TopRecordOf(texture.Bytes);
    EXPECT_EQ(record.WidthField, 64);
    EXPECT_EQ(record.Stored, PlainBytes);
}

// Through the whole encoder, every level of an ARGB8888 file.
TEST(EncoderFaults, OneColourStaysItselfInEveryLevelOfTheFile) {
    const uint8_t colours[][4] = {{128, 128, 128, 255}, {40, 40, 160, 0}};
    for (const auto& colour : colours) {
        SCOPED_TRACE(std::to_string(colour[0]) + " alpha " + std::to_string(colour[3]));
        BgraPicture solid(64, 32);
        for (size_t i = 0; i < solid.Pixels.size(); ++i) solid.Pixels[i] = colour[i % 4];
        TextureEncodeOptions options;
        options.Type = TextureType::ARGB8888;
        EncodedTexture texture;
        ASSERT_EQ(EncodeTexture(solid, options, texture), EncodeStatus::Encoded) << texture.Problem;
        ASSERT_EQ(texture.Levels, 4);
        for (int32_t i = 0; i < texture.Levels; ++i) {
            const Bytes level = LevelOf(texture, i, 64 >> i, 32 >> i);
            for (size_t b = 0; b < level.size(); ++b) ASSERT_EQ(level[b], colour[b % 4]) << "level " << i;
        }
    }
}

}  // namespace
}  // namespace encoder_faults_test
