// The band writer's BMP: byte for byte the file Qt's writer made of the same
// level before it took Qt's place, on every level of every sample and on
// every padding of a row.
#include "export/BmpWriter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "export/ImageFileWriter.h"
#include "export/PictureOfLevel.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/ScriptedPicture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;

// Qt's BMP of the level and ours, which must be the same bytes.
void ExpectQtsBytes(const unMipmap& level, const TemporaryFolder& folder, const std::string& what) {
    const std::string qt = folder.File("qt.bmp"), ours = folder.File("ours.bmp");
    ASSERT_TRUE(WriteImageFile(PictureOfLevel(level), qt, "BMP", "")) << what;
    PictureInMemory picture(level.Width, level.Height, level.Data.get());
    ASSERT_TRUE(WriteBmpRows(ours, picture, "")) << what;
    EXPECT_EQ(ReadBytes(ours), ReadBytes(qt)) << what;
}

TEST(BmpWriter, EveryLevelOfEverySampleIsQtsBmpByteForByte) {
    TemporaryFolder folder;
    for (const char* sample :
         {"rings_dxt5.paa", "checker_dxt1_offsets.pac", "flower_dxt1_alpha.paa", "stripes_argb1555.pac",
          "colourfield_argb4444.paa", "glow_ia88.pac", "spiral_argb8888.paa", "glass_palette.pac"}) {
        unTextureLoader loader;
        const TexturePtr texture(loader.Load(std::string(RUVO_SAMPLES_DIR "/") + sample, 0));
        ASSERT_TRUE(texture && texture->MipCount > 0) << sample;
        for (int32_t i = 0; i < texture->MipCount; ++i)
            ExpectQtsBytes(*texture->Mipmaps[i], folder, std::string(sample) + " level " + std::to_string(i));
    }
}

TEST(BmpWriter, EveryRowPaddingAndSeveralBandsAreQtsBmpByteForByte) {
    TemporaryFolder folder;
    std::mt19937 random(21);
    const struct {
        int width, height;
    } shapes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 7}, {6, 1}, {7, 9}, {1, 700}, {700, 1}, {601, 900}};
    for (const auto& shape : shapes) {
        unMipmap level;
        level.Width = shape.width;
        level.Height = shape.height;
        level.Data.reset(new uint8_t[size_t(shape.width) * shape.height * 4]);
        for (size_t i = 0; i < size_t(shape.width) * shape.height * 4; ++i) level.Data[i] = uint8_t(random());
        ExpectQtsBytes(level, folder, std::to_string(shape.width) + "x" + std::to_string(shape.height));
    }
}

// Zero bands are written without being looked at, as the zeros they are.
TEST(BmpWriter, ZeroBandsAndBlockRowsGiveTheSameFile) {
    TemporaryFolder folder;
    const int width = 301, height = 2000;  // bands of 868 rows (1 MiB), the last one zero
    Bytes bgra(size_t(width) * height * 4, 0);
    std::mt19937 random(5);
    for (size_t i = 0; i < size_t(width) * 1736 * 4; ++i) bgra[i] = uint8_t(random());
    ScriptedPicture banded(width, height, bgra, 4);
    banded.ZeroFrom(1736);
    ASSERT_TRUE(WriteBmpRows(folder.File("banded.bmp"), banded, ""));
    PictureInMemory whole(width, height, bgra.data());
    ASSERT_TRUE(WriteBmpRows(folder.File("whole.bmp"), whole, ""));
    EXPECT_EQ(ReadBytes(folder.File("banded.bmp")), ReadBytes(folder.File("whole.bmp")));
    // Bottom up, each band once, on block rows.
    ASSERT_FALSE(banded.Asked.empty());
    EXPECT_EQ(banded.Asked.front().second, height);
    EXPECT_EQ(banded.Asked.back().first, 0);
    for (const auto& [first, end] : banded.Asked) EXPECT_EQ(first % 4, 0);
}

TEST(BmpWriter, APictureThatCannotBeReadLeavesTheOldFile) {
    TemporaryFolder folder;
    const Bytes old = {1, 2, 3};
    const std::string path = folder.Write("old.bmp", old);
    const Bytes bgra(size_t(600) * 1000 * 4, 0x40);  // two bands
    ScriptedPicture failing(600, 1000, bgra);
    failing.FailAt(0);
    EXPECT_EQ(WriteBmpRows(path, failing, "").Reason, PictureNotRead);
    ScriptedPicture changed(600, 1000, bgra);
    changed.HoldNot();
    EXPECT_EQ(WriteBmpRows(path, changed, "").Reason, PictureNotRead);
    PictureInMemory empty(0, 5, bgra.data());
    EXPECT_EQ(WriteBmpRows(path, empty, "").Reason, "Empty picture");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.bmp"});
}

}  // namespace
