// Level records read without decoding, levels decoded one at a time and in
// bands: the same levels and pixels as a full load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "codec/DxtDecoders.h"
#include "codec/LevelReader.h"
#include "codec/TextureDirectory.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LoadedTexture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using ruvo_test::ByteBuilder;
using ruvo_test::LoadPath;
using ruvo_test::TexturePtr;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes level i of the directory from its file, one band of units at a time.
std::vector<uint8_t> DecodeFromDirectory(const std::string& path, const TextureDirectory& dir, int i,
                                         uint32_t unitsPerBand) {
    const LevelRecord& level = dir.Levels[i];
    unFile file;
    EXPECT_TRUE(file.Open(path, 0x30));
    LevelReader reader;
    EXPECT_EQ(reader.Open(file, dir.Header, level), LevelStatus::Ready);
    std::vector<uint8_t> pixels(size_t(level.Width) * size_t(level.Height) * 4 + 1, 0xCD);
    const uint32_t units = reader.Shape().Units;
    for (uint32_t first = 0; first < units; first += unitsPerBand)
        reader.DecodeInto(pixels.data(), first, std::min(units, first + unitsPerBand));
    EXPECT_EQ(pixels.back(), 0xCD) << "wrote past the level";
    pixels.pop_back();
    return pixels;
}

// The directory must name the levels a mode-0 load holds, and decoding each
// from its record must give the same pixels, whatever the band size.
void ExpectSameAsFullLoad(const std::string& path, const std::string& where) {
    const TexturePtr full = LoadPath(path, 0);
    TextureDirectory dir;
    unTextureLoader loader;
    ASSERT_TRUE(loader.LoadDirectory(path, dir)) << where;
    ASSERT_EQ(dir.LevelCount, std::max(full->MipCount, 0)) << where;
    EXPECT_EQ(dir.Header.Type, full->Type) << where;
    EXPECT_EQ(dir.Header.PaletteSize, full->PaletteSize) << where;
    EXPECT_EQ(dir.Header.MipCount, -1) << where;
    for (int i = 0; i < dir.LevelCount; ++i) {
        const unMipmap& mip = *full->Mipmaps[i];
        ASSERT_EQ(dir.Levels[i].Width, mip.Width) << where << " level " << i;
        ASSERT_EQ(dir.Levels[i].Height, mip.Height) << where << " level " << i;
        const size_t bytes = size_t(mip.Width) * size_t(mip.Height) * 4;
        for (uint32_t band : {1u, 3u, 1000000u}) {
            const std::vector<uint8_t> pixels = DecodeFromDirectory(path, dir, i, band);
            ASSERT_EQ(0, std::memcmp(pixels.data(), mip.Data.get(), bytes))
                << where << " level " << i << " in bands of " << band;
        }
    }
}

TEST(TextureDirectory, EverySampleAndEveryTenthPrefixAgreesWithAFullLoad) {
    TemporaryFolder dir;
    for (const auto& entry : fs::directory_iterator(RUVO_SAMPLES_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".paa" && ext != ".pac") continue;
        const std::vector<uint8_t> bytes = ReadAll(entry.path().string());
        ExpectSameAsFullLoad(entry.path().string(), entry.path().filename().string());
        for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 97)) {
            const std::string prefix =
                dir.Write("prefix.paa", std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
            ExpectSameAsFullLoad(prefix, entry.path().filename().string() + " cut at " + std::to_string(cut));
            if (HasFailure()) return;
        }
    }
}

// A file's bytes loaded from memory read as the file does, in every mode
// and as a directory.
TEST(TextureDirectory, LoadsFromMemoryAgreeWithLoadsFromTheFile) {
    TemporaryFolder dir;
    for (const auto& entry : fs::directory_iterator(RUVO_SAMPLES_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".paa" && ext != ".pac") continue;
        const std::vector<uint8_t> bytes = ReadAll(entry.path().string());
        for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 31)) {
            const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
            const std::string path = dir.Write("prefix.paa", prefix);
            const std::string where = entry.path().filename().string() + " cut at " + std::to_string(cut);
            unTextureLoader loader;
            for (int32_t mode = 0; mode < 4; ++mode) {
                const TexturePtr fromFile(loader.Load(path, mode));
                const TexturePtr fromMemory(loader.Load(prefix.data(), int32_t(prefix.size()), mode));
                ASSERT_TRUE(fromFile && fromMemory) << where;
                ASSERT_EQ(fromMemory->Type, fromFile->Type) << where << " mode " << mode;
                ASSERT_EQ(fromMemory->PaletteSize, fromFile->PaletteSize) << where << " mode " << mode;
                ASSERT_EQ(fromMemory->MipCount, fromFile->MipCount) << where << " mode " << mode;
                for (int32_t i = 0; i < fromFile->MipCount; ++i) {
                    const unMipmap& a = *fromFile->Mipmaps[i];
                    const unMipmap& b = *fromMemory->Mipmaps[i];
                    ASSERT_EQ(b.Width, a.Width);
                    ASSERT_EQ(b.Height, a.Height);
                    ASSERT_EQ(0, std::memcmp(a.Data.get(), b.Data.get(), size_t(a.Width) * size_t(a.Height) * 4))
                        << where << " level " << i;
                }
            }
            TextureDirectory fromFile, fromMemory;
            ASSERT_TRUE(loader.LoadDirectory(path, fromFile));
            ASSERT_TRUE(loader.LoadDirectory(prefix.data(), int32_t(prefix.size()), fromMemory));
            ASSERT_EQ(fromMemory.LevelCount, fromFile.LevelCount) << where;
            for (int32_t i = 0; i < fromFile.LevelCount; ++i)
                ASSERT_EQ(fromMemory.Levels[i].DataPosition, fromFile.Levels[i].DataPosition) << where;
        }
    }
}

TEST(TextureDirectory, CountsHugeLevelsWithoutDecodingThem) {
    // Sixteen 16384 x 16384 ARGB8888 levels of one stored byte each: 16 GiB
    // if decoded, a few hundred bytes to count.
    ByteBuilder b;
    b.U16(TextureType::ARGB8888).U16(0);
    for (int i = 0; i < 16; ++i) b.Level(16384, 16384, {0x00});
    TemporaryFolder dir;
    const std::string path = dir.Write("huge.paa", b.PadTo(32).Data());
    TextureDirectory directory;
    unTextureLoader loader;
    ASSERT_TRUE(loader.LoadDirectory(path, directory));
    EXPECT_EQ(directory.LevelCount, 16);
    EXPECT_EQ(directory.Levels[15].Width, 16384);
    EXPECT_EQ(directory.Levels[0].DataPosition, 4u + 7u);
    EXPECT_EQ(directory.Levels[1].DataPosition, 4u + 7u + 1u + 7u);
}

TEST(TextureDirectory, OffsetsPathSkipsNothingAndStopsWhereTheFullLoadStops) {
    // Level positions out of order, the third one past the end.
    ByteBuilder b;
    b.U16(TextureType::ARGB8888).OffsetsTag({0, 0, 0}).U16(0);
    const size_t second = b.Size();
    b.Level(1, 1, {0xFF, 1, 2, 3, 4});
    const size_t first = b.Size();
    b.Level(2, 1, {0xFF, 9, 8, 7, 6, 5, 4, 3, 2});
    b.PatchU32(14, uint32_t(first)).PatchU32(18, uint32_t(second)).PatchU32(22, 100000);
    TemporaryFolder dir;
    const std::string path = dir.Write("offsets.paa", b.PadTo(32).Data());
    ExpectSameAsFullLoad(path, "offsets");
    TextureDirectory directory;
    unTextureLoader loader;
    ASSERT_TRUE(loader.LoadDirectory(path, directory));
    EXPECT_EQ(directory.LevelCount, 2);
    EXPECT_EQ(directory.Levels[0].DataPosition, uint32_t(first + 7));
}

TEST(TextureDirectory, MissingFileFailsAndIsNotCreatedUnlessAskedFor) {
    TemporaryFolder dir;
    const std::string path = dir.File("gone.paa");
    unTextureLoader reader;
    reader.CreateMissing = false;
    TextureDirectory directory;
    EXPECT_FALSE(reader.LoadDirectory(path, directory));
    EXPECT_EQ(reader.Load(path, 1), nullptr);
    EXPECT_FALSE(fs::exists(path));

    unTextureLoader creating;  // the loader's own default creates the file
    const TexturePtr made(creating.Load(path, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(fs::exists(path));
}

// Bands of a DXT level, in any order and size, give the bytes of the whole
// decode, also for sides that are no multiple of 4 and sizes that do not match.
TEST(DxtBands, AnyBandingGivesTheWholeDecode) {
    struct Case {
        int32_t width, height;
        bool dxt5;
        int64_t sizeDelta;
    };
    const Case cases[] = {{16, 12, false, 0}, {13, 9, false, 0},  {13, 9, true, 0},  {64, 60, true, 0},
                          {7, 30, true, 0},   {12, 8, false, -8}, {12, 8, true, 16}, {5, 5, false, 0}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        const uint32_t blocks = DxtBlockRows(c.width) * DxtBlockRows(c.height);
        const int64_t expected = c.dxt5 ? int64_t(c.width) * c.height : int64_t(c.width) * c.height / 2;
        const uint32_t size = uint32_t(expected + c.sizeDelta);
        std::vector<uint8_t> data(std::max<size_t>(size, blocks * 16) + 16);
        for (uint8_t& byte : data) byte = uint8_t(random());
        const auto whole = c.dxt5 ? DecodeDXT5(data.data(), c.width, c.height, size)
                                  : DecodeDXT1(data.data(), 1, c.width, c.height, size);
        const size_t bytes = size_t(c.width) * c.height * 4;
        const uint32_t rows = DxtBlockRows(c.height);
        for (uint32_t band = 1; band <= rows; ++band) {
            std::vector<uint8_t> out(bytes, 0xAB);
            for (uint32_t first = rows; first-- > 0;)  // bottom band first
                if (first % band == 0) {
                    if (c.dxt5) DecodeDXT5Rows(data.data(), c.width, c.height, size, out.data(), first, first + band);
                    else DecodeDXT1Rows(data.data(), 1, c.width, c.height, size, out.data(), first, first + band);
                }
            ASSERT_EQ(0, std::memcmp(out.data(), whole.get(), bytes))
                << c.width << "x" << c.height << (c.dxt5 ? " DXT5" : " DXT1") << " size " << size << " band " << band;
        }
    }
}

}  // namespace
