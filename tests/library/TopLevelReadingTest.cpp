// Reading a texture's first level into pooled buffers gives exactly what
// unTextureLoader::Load(path, 1) gives, banded DXT decode included, and never
// creates a missing file.
#include "library/TopLevelReading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "codec/unTextureLoader.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

namespace fs = std::filesystem;

void ExpectSameTexture(const unTexture& expected, const unTexture& actual) {
    EXPECT_EQ(actual.Type, expected.Type);
    EXPECT_EQ(actual.AvgColor, expected.AvgColor);
    EXPECT_EQ(actual.AlphaFlag, expected.AlphaFlag);
    EXPECT_EQ(actual.MaxColor, expected.MaxColor);
    EXPECT_EQ(actual.Swizzle, expected.Swizzle);
    EXPECT_EQ(0, std::memcmp(actual.MipOffsets, expected.MipOffsets, sizeof expected.MipOffsets));
    EXPECT_EQ(actual.HasOffsets, expected.HasOffsets);
    ASSERT_EQ(actual.PaletteSize, expected.PaletteSize);
    ASSERT_EQ(bool(actual.Palette), bool(expected.Palette));
    if (expected.Palette) {
        EXPECT_EQ(0, std::memcmp(actual.Palette.get(), expected.Palette.get(), expected.PaletteSize * 3));
    }
    ASSERT_EQ(actual.MipCount, expected.MipCount);
    for (int i = 0; i < MaxMipmaps; ++i) {
        ASSERT_EQ(bool(actual.Mipmaps[i]), bool(expected.Mipmaps[i])) << "level " << i;
        if (!expected.Mipmaps[i]) continue;
        const unMipmap& a = *actual.Mipmaps[i];
        const unMipmap& e = *expected.Mipmaps[i];
        ASSERT_EQ(a.Width, e.Width);
        ASSERT_EQ(a.Height, e.Height);
        ASSERT_EQ(bool(a.Data), bool(e.Data));
        const size_t bytes = size_t(e.Width) * size_t(e.Height) * 4;
        if (bytes) {
            EXPECT_EQ(0, std::memcmp(a.Data.get(), e.Data.get(), bytes)) << "level " << i;
        }
    }
}

uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A DXT level of random blocks: every alpha and colour mode. `alphaFlag`
// adds the tag that makes DXT1's three-colour blocks transparent.
std::vector<uint8_t> RandomDxt(uint16_t type, int width, int height, bool alphaFlag, uint32_t seed) {
    ruvo_test::ByteBuilder file;
    file.U16(type);
    if (alphaFlag) file.ValueTag("GALF", 1);
    file.U16(0);
    const size_t blockBytes = type == 0xFF05 ? 16 : 8;
    const size_t stored = size_t((width + 3) / 4) * size_t((height + 3) / 4) * blockBytes;
    file.LevelHeader(uint16_t(width), uint16_t(height), uint32_t(stored));
    for (size_t i = 0; i < stored; ++i) file.U8(uint8_t(NextRandom(seed)));
    return file.Data();
}

class TopLevelReadingTest : public ::testing::Test {
protected:
    void ExpectAsLoad(const std::string& path) {
        SCOPED_TRACE(path);
        unTextureLoader loader;
        loader.CreateMissing = false;
        const TexturePtr expected(loader.Load(path, 1));
        TopLevelRead read = ReadTopLevel(path, pool);
        ASSERT_EQ(bool(read.Texture), bool(expected));
        if (!expected) return;
        ExpectSameTexture(*expected, *read.Texture);
        EXPECT_TRUE(read.Stable);
        EXPECT_FALSE(read.Declined);
        if (read.Texture->Mipmaps[0]) {
            EXPECT_GE(read.PixelCapacity, LevelPixelBytes(read.Levels.at(0)));
        }
        ReleaseToPool(read, pool);
    }

    TemporaryFolder folder;
    BufferPool pool{BufferPool::Limits{1024, 64 << 20, 8}};
};

TEST_F(TopLevelReadingTest, EverySampleAsLoadGivesIt) {
    for (const auto& entry : fs::directory_iterator(RUVO_SAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".paa") || name.ends_with(".pac")) ExpectAsLoad(entry.path().string());
    }
}

TEST_F(TopLevelReadingTest, DxtLevelsOfOddSizesDecodedInBandsAsLoadGivesThem) {
    const struct {
        uint16_t type;
        int width, height;
        bool alphaFlag;
    } cases[] = {
        {0xFF05, 1030, 301, false}, {0xFF01, 517, 403, true}, {0xFF01, 250, 1022, false}, {0xFF05, 3, 70, false}};
    uint32_t seed = 0x9E3779B9u;
    for (const auto& c : cases) {
        const std::string path = folder.Write("dxt.paa", RandomDxt(c.type, c.width, c.height, c.alphaFlag, seed++));
        ExpectAsLoad(path);
    }
}

TEST_F(TopLevelReadingTest, FilesWithoutALevelOrHeaderAsLoadGivesThem) {
    WriteTruncatedTexture(folder.File("short.paa"));
    ExpectAsLoad(folder.File("short.paa"));
    WriteArgb8888(folder.File("tiny.paa"), 1, 1, {1, 2, 3, 4});
    ExpectAsLoad(folder.File("tiny.paa"));
    WritePaletteTexture(folder.File("palette.pac"), 300, 4, 4);
    ExpectAsLoad(folder.File("palette.pac"));
    WriteBytes(folder.File("empty.paa"), {});
    ExpectAsLoad(folder.File("empty.paa"));
    // The stored bytes are cut short: Load has no level either.
    std::vector<uint8_t> cut = RandomDxt(0xFF01, 64, 64, false, 7);
    cut.resize(cut.size() - 1);
    ExpectAsLoad(folder.Write("cut.paa", cut));
}

TEST_F(TopLevelReadingTest, MissingFileOrFolderCannotBeOpenedAndNothingIsCreated) {
    const std::string missing = folder.File("missing.paa");
    for (const std::string& path : {missing, folder.Path(), std::string()}) {
        TopLevelRead read = ReadTopLevel(path, pool);
        EXPECT_FALSE(read.Texture) << path;
        EXPECT_TRUE(read.Levels.empty());
    }
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(TopLevelReadingTest, RecordsOfEveryLevelComeWithTheFirstDecoded) {
    const std::string path = std::string(RUVO_SAMPLES_DIR) + "/rings_dxt5.paa";
    TextureDirectory directory;
    unTextureLoader loader;
    ASSERT_TRUE(loader.LoadDirectory(path, directory));
    TopLevelRead read = ReadTopLevel(path, pool);
    ASSERT_EQ(read.Levels.size(), size_t(directory.LevelCount));
    ASSERT_GT(read.Levels.size(), 1u);
    for (int i = 0; i < directory.LevelCount; ++i) {
        EXPECT_EQ(read.Levels[i].Width, directory.Levels[i].Width);
        EXPECT_EQ(read.Levels[i].Height, directory.Levels[i].Height);
        EXPECT_EQ(read.Levels[i].StoredSize, directory.Levels[i].StoredSize);
        EXPECT_EQ(read.Levels[i].DataPosition, directory.Levels[i].DataPosition);
    }
    EXPECT_EQ(read.Texture->MipCount, 1);
    ReleaseToPool(read, pool);
}

TEST_F(TopLevelReadingTest, DeclinedReadStopsBeforeTheLevelAndArraysAreReused) {
    const std::string path = folder.Write("a.paa", RandomDxt(0xFF05, 64, 64, false, 3));
    size_t asked = 0;
    TopLevelRead declined = ReadTopLevel(path, pool, [&](size_t bytes) {
        asked = bytes;
        return false;
    });
    EXPECT_EQ(asked, 64u * 64u * 4u);
    EXPECT_TRUE(declined.Declined);
    EXPECT_FALSE(declined.Texture);
    EXPECT_EQ(pool.Statistics().Fresh, 0u);

    TopLevelRead first = ReadTopLevel(path, pool);
    const uint8_t* pixels = first.Texture->Mipmaps[0]->Data.get();
    ReleaseToPool(first, pool);
    const BufferPool::Counts afterFirst = pool.Statistics();
    TopLevelRead second = ReadTopLevel(path, pool);
    // The pixel array and the stored bytes' array of the first read serve again.
    EXPECT_EQ(second.Texture->Mipmaps[0]->Data.get(), pixels);
    EXPECT_EQ(pool.Statistics().Reused, afterFirst.Reused + 2);
    EXPECT_EQ(pool.Statistics().Fresh, afterFirst.Fresh);
    ReleaseToPool(second, pool);
}

}  // namespace
