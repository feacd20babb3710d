// A stored level given band by band: every band is the full load's rows,
// in any order and band size; rows known to be zero are zero; a file cut
// short under the bands, or one that changed, fails.
#include "export/LevelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "codec/LevelLoader.h"
#include "codec/unTextureLoader.h"
#include "export/TgaWriter.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LzssStream.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/LzoTextures.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
using ruvo_test::ByteBuilder;

struct Texture {
    std::string name;
    Bytes bytes;
};

// One of each way a level is stored, at sides that are and are not
// multiples of 4, and levels whose rows are partly or wholly zero by the
// rules.
std::vector<Texture> Textures() {
    std::vector<Texture> textures;
    const Bytes dxt5 = RandomBlocks(true, 64, 40, 1);
    textures.push_back({"dxt5", DxtTexture(true, {{64, 40, dxt5, false}})});
    textures.push_back({"dxt5 lzo", DxtTexture(true, {{64, 40, LzoStream(dxt5), true}})});
    // Whole blocks cropped to 30 x 22: 8 x 6 blocks.
    textures.push_back({"dxt1 whole blocks", DxtTexture(false, {{30, 22, RandomBlocks(false, 32, 24, 2), false}})});
    textures.push_back({"dxt1 wrong size", DxtTexture(false, {{64, 64, Bytes(100, 0x77), false}})});
    textures.push_back({"argb8888", Argb8888Texture(40, 30, DistinctBgra(40, 30))});
    // 2000 bytes of pixels in a stream that could reach 5062: the rows past
    // its reach are zero by the rules.
    const Bytes pixels = DistinctBgra(20, 25);
    textures.push_back(
        {"argb8888 short stream",
         ByteBuilder().U16(0x8888).U16(0).Level(300, 200, ruvo_test::LiteralStream(pixels)).U16(0).PadTo(32).Data()});
    for (const char* sample : {"rings_dxt5.paa", "glass_palette.pac", "glow_ia88.pac", "checker_dxt1_offsets.pac"})
        textures.push_back({sample, ReadBytes(std::string(RUVO_SAMPLES_DIR "/") + sample)});
    return textures;
}

struct Opened {
    TextureDirectory directory;
    unFile file;
};

void OpenTexture(const std::string& path, Opened& opened) {
    unTextureLoader loader;
    loader.CreateMissing = false;
    ASSERT_TRUE(loader.LoadDirectory(path, opened.directory));
    ASSERT_GT(opened.directory.LevelCount, 0);
    ASSERT_TRUE(opened.file.OpenExisting(path, 0x30));
}

Bytes FullLoad(const std::string& path, const TextureDirectory& directory, int32_t index) {
    unMipmap level;
    EXPECT_EQ(LoadLevel(path, directory, index, level), LevelLoad::Loaded);
    if (!level.Data) return {};
    return Bytes(level.Data.get(), level.Data.get() + size_t(level.Width) * level.Height * 4);
}

TEST(LevelRows, EveryBandIsTheFullLoadsRowsInAnyOrder) {
    TemporaryFolder folder;
    for (const Texture& texture : Textures()) {
        SCOPED_TRACE(texture.name);
        const std::string path = folder.Write("t.paa", texture.bytes);
        Opened opened;
        OpenTexture(path, opened);
        for (int32_t index = 0; index < opened.directory.LevelCount; ++index) {
            SCOPED_TRACE("level " + std::to_string(index));
            const Bytes expected = FullLoad(path, opened.directory, index);
            LevelRows rows;
            ASSERT_EQ(rows.Open(opened.file, opened.directory.Header, opened.directory.Levels[index]),
                      LevelStatus::Ready);
            const int32_t width = rows.Width(), height = rows.Height(), step = rows.RowStep();
            const size_t rowBytes = size_t(width) * 4;
            ASSERT_EQ(expected.size(), rowBytes * size_t(height));
            for (const int32_t steps : {1, 3, 1000}) {
                for (const bool bottomUp : {false, true}) {
                    Bytes made(expected.size(), 0xCD);
                    const int32_t band = steps * step;
                    const int32_t last = (height - 1) / band * band;
                    for (int32_t n = 0; n <= last / band; ++n) {
                        const int32_t first = bottomUp ? last - n * band : n * band;
                        const int32_t end = std::min(height, first + band);
                        const uint8_t* got = rows.Rows(first, end);
                        ASSERT_NE(got, nullptr);
                        std::memcpy(made.data() + size_t(first) * rowBytes, got, size_t(end - first) * rowBytes);
                        if (rows.RowsAreZero(first, end)) {
                            EXPECT_TRUE(std::all_of(expected.begin() + ptrdiff_t(first * rowBytes),
                                                    expected.begin() + ptrdiff_t(end * rowBytes),
                                                    [](uint8_t v) { return v == 0; }))
                                << "rows " << first << " to " << end << " said to be zero";
                        }
                    }
                    ASSERT_EQ(made, expected) << "bands of " << band << (bottomUp ? " rows, bottom up" : " rows");
                }
            }
            EXPECT_TRUE(rows.RowsHeld());
            EXPECT_FALSE(rows.Failed());

            // Written out, the same TGA as the decoded level gives.
            const std::string streamed = folder.File("streamed.tga"), whole = folder.File("whole.tga");
            ASSERT_TRUE(WriteTgaRows(streamed, rows, path));
            ASSERT_TRUE(WriteTgaFile(whole, width, height, expected.data(), path));
            EXPECT_EQ(ReadBytes(streamed), ReadBytes(whole));
        }
    }
}

// Rows zero by the rules are known to be, without a byte being decoded.
TEST(LevelRows, RowsZeroByTheRulesAreKnownToBe) {
    TemporaryFolder folder;
    const struct {
        const char* name;
        Bytes bytes;
        int32_t firstZeroRow;
    } cases[] = {
        {"dxt wrong size", DxtTexture(false, {{64, 64, Bytes(100, 0x77), false}}), 0},
        {"argb8888 nothing stored", HugeLevelsTexture(1), 0},
        // 9 bytes of a one-byte stream reach at most 9 x 9 / 4 = 20 pixels: one row.
        {"argb8888 few bytes", ByteBuilder().U16(0x8888).U16(0).Level(64, 64, Bytes(9, 0xFF)).U16(0).PadTo(32).Data(),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("t.paa", c.bytes);
        Opened opened;
        OpenTexture(path, opened);
        LevelRows rows;
        ASSERT_EQ(rows.Open(opened.file, opened.directory.Header, opened.directory.Levels[0]), LevelStatus::Ready);
        const int32_t step = rows.RowStep();
        EXPECT_EQ(rows.RowsAreZero(0, step), c.firstZeroRow == 0);
        EXPECT_TRUE(rows.RowsAreZero(c.firstZeroRow, c.firstZeroRow + step));
        EXPECT_TRUE(rows.RowsAreZero(rows.Height() - step, rows.Height()));
    }
}

TEST(LevelRows, AFileCutShortUnderTheBandsOrChangedFails) {
    TemporaryFolder folder;
    const std::string path =
        folder.Write("t.paa", DxtTexture(true, {{256, 256, RandomBlocks(true, 256, 256, 3), false}}));
    Opened opened;
    OpenTexture(path, opened);
    LevelRows rows;
    ASSERT_EQ(rows.Open(opened.file, opened.directory.Header, opened.directory.Levels[0]), LevelStatus::Ready);
    ASSERT_NE(rows.Rows(0, 4), nullptr);
    std::filesystem::resize_file(path, 20000);
    EXPECT_NE(rows.Rows(4, 8), nullptr) << "still in the file";
    EXPECT_EQ(rows.Rows(248, 252), nullptr);
    EXPECT_TRUE(rows.Failed());
    EXPECT_FALSE(rows.RowsHeld());

    LevelRows held;
    ASSERT_EQ(held.Open(opened.file, opened.directory.Header, opened.directory.Levels[0]), LevelStatus::NotReadable)
        << "the file no longer holds the level";
    Opened again;
    const std::string whole = folder.Write("w.paa", DxtTexture(true, {{8, 8, RandomBlocks(true, 8, 8, 4), false}}));
    OpenTexture(whole, again);
    ASSERT_EQ(held.Open(again.file, again.directory.Header, again.directory.Levels[0]), LevelStatus::Ready);
    bool asked = false;
    held.SetHeldCheck([&] {
        asked = true;
        return false;
    });
    ASSERT_NE(held.Rows(0, 8), nullptr);
    EXPECT_FALSE(held.RowsHeld());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(held.Failed());
}

}  // namespace
