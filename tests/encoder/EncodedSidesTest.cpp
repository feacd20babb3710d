// The sides a texture can state: a DXT level's width field keeps its top bit
// for the LZO flag, so a DXT level 32768 wide would read back as another
// width with LZO; every file written must read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/TextureFromBytes.h"
#include "codec/TextureTypes.h"
#include "encoder/TextureEncoder.h"

namespace encoded_sides_test {
namespace {

// One call of CheckEncodedSides with its expected status and message.
struct SidesCase {
    int32_t width, height;
    // A type of 0 names no format; the cases below hold it to the DXT width limit.
    uint16_t type;
    bool powerOfTwo;
    EncodeStatus status;
    const char* problem;
};

TEST(EncodedSides, WhatEachFormatsFieldsCanState) {
    // The DXT limit is on width alone, so 4 x 32768 passes where 32768 x 16 does not. The last
    // case has exactly the 268435456 pixels allowed, so it is its side of 65536 that is refused.
    const SidesCase cases[] = {
        {16384, 4, 0, false, EncodeStatus::Encoded, ""},
        {16384, 4, TextureType::DXT5, false, EncodeStatus::Encoded, ""},
        {32768, 16, 0, false, EncodeStatus::TooLarge, "32768x16 is wider than a DXT level may be (16384)"},
        {32768, 16, TextureType::DXT1, false, EncodeStatus::TooLarge,
         "32768x16 is wider than a DXT level may be (16384)"},
        {4, 32768, TextureType::DXT1, false, EncodeStatus::Encoded, ""},
        {32768, 16, TextureType::ARGB8888, false, EncodeStatus::Encoded, ""},
        {32768, 16, TextureType::IA88, false, EncodeStatus::Encoded, ""},
        // Resized, a DXT picture takes the widest the format states.
        {30000, 16, 0, true, EncodeStatus::Encoded, ""},
        {30000, 16, 0, false, EncodeStatus::NotPowerOfTwo, "30000x16 is not a power of two on each side"},
        {65536, 4096, TextureType::ARGB8888, false, EncodeStatus::TooLarge,
         "65536x4096 is larger than a texture level may be (32768 a side, 268435456 pixels)"},
    };
    for (const SidesCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " type " + std::to_string(c.type));
        std::string problem;
        EXPECT_EQ(CheckEncodedSides(c.width, c.height, c.type, c.powerOfTwo, problem), c.status);
        // The text is compared whole, and must be empty on success.
        EXPECT_EQ(problem, c.problem);
    }
}

BgraPicture Grey(int32_t w, int32_t h) {
    BgraPicture p(w, h);
    // Gives B, G and R the pixel's number modulo 200, with opaque alpha. In a picture 32768 wide
    // the second row starts at 168, so rows differ and a misplaced row would show.
    for (size_t i = 0; i < p.Pixels.size(); ++i) p.Pixels[i] = i % 4 == 3 ? 255 : uint8_t(i / 4 % 200);
    return p;
}

TEST(EncodedSides, EveryWideTextureWrittenReadsBack) {
    EncodedTexture texture;
    TextureEncodeOptions dxt;
    dxt.Type = TextureType::DXT1;
    dxt.MaxLevels = 1;
    EXPECT_EQ(EncodeTexture(Grey(32768, 4), dxt, texture), EncodeStatus::TooLarge);
    EXPECT_EQ(texture.Problem, "32768x4 is wider than a DXT level may be (16384)");
    EXPECT_TRUE(texture.Bytes.empty());

    // Resized to the widest DXT level, and readable.
    dxt.PowerOfTwo = true;
    ASSERT_EQ(EncodeTexture(Grey(30000, 4), dxt, texture), EncodeStatus::Encoded) << texture.Problem;
    // 30000 lies between 16384 and 32768, and only the smaller of these fits a DXT width.
    EXPECT_EQ(texture.Width, 16384);
    std::vector<uint8_t> level(size_t(16384) * 4 * 4);
    // Only success is checked, as DXT does not keep pixels exactly.
    EXPECT_EQ(DecodeTextureLevel(texture.Bytes.data(), texture.Bytes.size(), 0, level.data(), level.size()),
              TextureDecode::Decoded);

    TextureEncodeOptions plain;
    plain.Type = TextureType::ARGB8888;
    plain.MaxLevels = 1;
    const BgraPicture wide = Grey(32768, 4);
    ASSERT_EQ(EncodeTexture(wide, plain, texture), EncodeStatus::Encoded) << texture.Problem;
    // Zeroed as well as resized, so pixels left from the DXT level cannot pass for decoded ones.
    level.assign(wide.Pixels.size(), 0);
    ASSERT_EQ(DecodeTextureLevel(texture.Bytes.data(), texture.Bytes.size(), 0, level.data(), level.size()),
              TextureDecode::Decoded);
    // ARGB8888 stores all four channels in full, so the same width that DXT refuses must come back
    // byte for byte.
    EXPECT_EQ(level, wide.Pixels);
}

}  // namespace
}  // namespace encoded_sides_test
