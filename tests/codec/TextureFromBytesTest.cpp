// The entry point for other programs: a file's bytes in memory to one level.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/TextureFromBytes.h"
#include "codec/TextureTypes.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LoadedTexture.h"

namespace {

namespace fs = std::filesystem;
using ruvo_test::ByteBuilder;

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TextureFromBytes, EveryLevelOfEverySampleIsTheFullLoadsOnOneThreadAndOnSeveral) {
    int samples = 0;
    for (const auto& entry : fs::directory_iterator(RUVO_SAMPLES_DIR)) {
        if (entry.path().extension() != ".paa" && entry.path().extension() != ".pac") continue;
        ++samples;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<uint8_t> bytes = ReadAll(entry.path());
        const ruvo_test::TexturePtr full = ruvo_test::LoadPath(entry.path().string(), 0);
        TextureLevels levels;
        ASSERT_TRUE(ReadTextureLevels(bytes.data(), bytes.size(), levels));
        EXPECT_EQ(levels.Type, full->Type);
        ASSERT_EQ(levels.Count, full->MipCount);
        for (int i = 0; i < levels.Count; ++i) {
            const unMipmap& mip = *full->Mipmaps[i];
            ASSERT_EQ(levels.Levels[i].Width, mip.Width);
            ASSERT_EQ(levels.Levels[i].Height, mip.Height);
            const size_t size = size_t(mip.Width) * size_t(mip.Height) * 4;
            for (const unsigned threads : {1u, 3u}) {
                std::vector<uint8_t> pixels(size + 1, 0xCD);
                ASSERT_EQ(DecodeTextureLevel(bytes.data(), bytes.size(), i, pixels.data(), size, threads),
                          TextureDecode::Decoded);
                EXPECT_EQ(pixels.back(), 0xCD);
                EXPECT_EQ(0, std::memcmp(pixels.data(), mip.Data.get(), size)) << "level " << i << " on " << threads;
            }
        }
    }
    EXPECT_GT(samples, 0);
}

TEST(TextureFromBytes, RefusesWhatIsNoTextureAndSaysWhy) {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0,    0,   1,   0,   0,    0,    1,    0,    8, 6, 0, 0,  0,   1,   2,   3};
    const std::vector<uint8_t> dxt1 =
        ByteBuilder().U16(TextureType::DXT1).U16(0).Level(4, 4, std::vector<uint8_t>(8, 0x55)).PadTo(32).Data();
    TextureLevels levels;
    EXPECT_FALSE(ReadTextureLevels(png.data(), png.size(), levels));
    EXPECT_FALSE(ReadTextureLevels(dxt1.data(), 31, levels));  // under a header
    EXPECT_FALSE(ReadTextureLevels(nullptr, 0, levels));
    ASSERT_TRUE(ReadTextureLevels(dxt1.data(), dxt1.size(), levels));

    std::vector<uint8_t> pixels(4 * 4 * 4);
    EXPECT_EQ(DecodeTextureLevel(png.data(), png.size(), 0, pixels.data(), pixels.size()), TextureDecode::NotATexture);
    EXPECT_EQ(DecodeTextureLevel(dxt1.data(), dxt1.size(), 1, pixels.data(), pixels.size()),
              TextureDecode::NoSuchLevel);
    EXPECT_EQ(DecodeTextureLevel(dxt1.data(), dxt1.size(), -1, pixels.data(), pixels.size()),
              TextureDecode::NoSuchLevel);
    EXPECT_EQ(DecodeTextureLevel(dxt1.data(), dxt1.size(), 0, pixels.data(), pixels.size() - 1),
              TextureDecode::BufferTooSmall);
    EXPECT_EQ(DecodeTextureLevel(dxt1.data(), dxt1.size(), 0, pixels.data(), pixels.size()), TextureDecode::Decoded);
    EXPECT_STREQ(TextureDecodeText(TextureDecode::NotATexture), "not a texture");
}

}  // namespace
