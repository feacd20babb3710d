// Thumbnails: the level chosen, the size, the area filter, and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/TextureTypes.h"
#include "library/ThumbnailMaker.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LzssStream.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using ruvo_test::ByteBuilder;

TextureDirectory DirectoryOf(const std::vector<std::pair<int, int>>& sizes) {
    TextureDirectory directory;
    for (const auto& [w, h] : sizes) {
        directory.Levels[directory.LevelCount].Width = w;
        directory.Levels[directory.LevelCount].Height = h;
        ++directory.LevelCount;
    }
    return directory;
}

TEST(ThumbnailLevel, SmallestLevelAtLeastTheSizeElseTheLargest) {
    struct Case {
        std::vector<std::pair<int, int>> levels;
        int size;
        int expected;
    };
    const Case cases[] = {
        {{{1024, 512}, {512, 256}, {256, 128}, {128, 64}}, 256, 2},  // larger side 256 is enough
        {{{1024, 512}, {512, 256}, {256, 128}, {128, 64}}, 257, 1},
        {{{1024, 512}, {512, 256}, {256, 128}, {128, 64}}, 2000, 0},  // none that big: the largest
        {{{1024, 512}, {512, 256}, {256, 128}, {128, 64}}, 1, 3},
        {{{64, 64}, {256, 256}, {128, 128}}, 100, 2},  // by size, not by position
        {{{64, 64}, {256, 256}, {128, 128}}, 300, 1},
        {{{16, 4000}}, 256, 0},  // the larger side counts
        {{}, 256, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailLevel(DirectoryOf(c.levels), c.size), c.expected) << "size " << c.size;
}

TEST(ThumbnailSize, LargerSideBecomesTheSizeAndTheOtherKeepsTheShape) {
    struct Case {
        int width, height, size, outWidth, outHeight;
    };
    const Case cases[] = {
        {4096, 4092, 256, 256, 256},  // 255.75 rounds up
        {4096, 1024, 256, 256, 64},   // wide
        {1000, 3000, 256, 85, 256},   // tall: 85.33
        {3000, 2, 256, 256, 1},       // a sliver keeps one row
        {16, 8, 256, 16, 8},          // tiny: never enlarged
        {256, 256, 256, 256, 256},   {257, 1, 256, 256, 1},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ThumbnailSize(c.width, c.height, c.size, w, h);
        EXPECT_EQ(w, c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.outHeight) << c.width << "x" << c.height;
    }
}

std::vector<uint8_t> Pixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a) { return {b, g, r, a}; }

TEST(AreaScale, AveragesCoveredAreasWeightedByAlpha) {
    // 2 x 2 to 1 x 1: opaque red and green, a transparent blue and a half
    // transparent white. The transparent pixel adds no colour.
    std::vector<uint8_t> source;
    for (auto p : {Pixel(0, 0, 255, 255), Pixel(0, 255, 0, 255), Pixel(255, 0, 0, 0), Pixel(255, 255, 255, 128)})
        source.insert(source.end(), p.begin(), p.end());
    std::vector<uint8_t> out(4);
    AreaScale(source.data(), 2, 2, 1, 1, out.data());
    // alpha (255 + 255 + 0 + 128) / 4 = 159.5 -> 160; blue 128*255 / 638 = 51.2;
    // green (255*255 + 255*128) / 638 = 153.1; red likewise.
    EXPECT_EQ(out, (std::vector<uint8_t>{51, 153, 153, 160}));

    // 3 x 1 to 2 x 1: the middle pixel is split half and half.
    const std::vector<uint8_t> row = {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255};
    std::vector<uint8_t> two(8);
    AreaScale(row.data(), 3, 1, 2, 1, two.data());
    // (0 * 1 + 90 * 0.5) / 1.5 = 30; (90 * 0.5 + 180) / 1.5 = 150.
    EXPECT_EQ(two, (std::vector<uint8_t>{30, 30, 30, 255, 150, 150, 150, 255}));

    // Fully transparent: the plain average of the colours, alpha 0.
    const std::vector<uint8_t> clear = {10, 20, 30, 0, 30, 40, 50, 0};
    std::vector<uint8_t> one(4);
    AreaScale(clear.data(), 2, 1, 1, 1, one.data());
    EXPECT_EQ(one, (std::vector<uint8_t>{20, 30, 40, 0}));
}

// An ARGB8888 texture of the given levels, each one solid grey `10 * (i + 1)`.
std::vector<uint8_t> SolidLevels(const std::vector<std::pair<int, int>>& sizes) {
    ByteBuilder b;
    b.U16(TextureType::ARGB8888).U16(0);
    uint8_t grey = 10;
    for (const auto& [w, h] : sizes) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {grey, grey, grey, 255});
        b.Level(uint16_t(w), uint16_t(h), ruvo_test::LiteralStream(pixels));
        grey = uint8_t(grey + 10);
    }
    return b.PadTo(32).Data();
}

TEST(MakeThumbnail, DecodesOnlyTheChosenLevel) {
    TemporaryFolder folder;
    const std::string path = folder.Write("t.paa", SolidLevels({{64, 32}, {32, 16}, {16, 8}}));
    Thumbnail thumbnail;
    ASSERT_EQ(MakeThumbnail(path, 20, thumbnail), ThumbnailFailure::None);
    // Level 1 (32 x 16, grey 20) scaled to 20 x 10.
    EXPECT_EQ(thumbnail.Width, 20);
    EXPECT_EQ(thumbnail.Height, 10);
    ASSERT_EQ(thumbnail.Bgra.size(), 20u * 10u * 4u);
    EXPECT_EQ(thumbnail.Bgra[0], 20);
    EXPECT_EQ(thumbnail.Bgra[3], 255);
}

TEST(MakeThumbnail, FailuresAreNamedAndLeaveNothing) {
    TemporaryFolder folder;
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        ThumbnailFailure expected;
    };
    // A palette count above 256: type 0, as a PNG renamed .paa reads.
    const std::vector<uint8_t> notATexture = ByteBuilder().U16(0x5089).Fill(40, 0x47).Data();
    const Case cases[] = {
        {"unknown.paa", notATexture, ThumbnailFailure::UnknownFormat},
        {"nolevel.paa", ByteBuilder().U16(TextureType::DXT1).U16(0).PadTo(32).Data(), ThumbnailFailure::NoLevel},
        {"empty.paa", SolidLevels({}), ThumbnailFailure::NoLevel},
    };
    for (const Case& c : cases) {
        Thumbnail thumbnail;
        EXPECT_EQ(MakeThumbnail(folder.Write(c.name, c.bytes), 256, thumbnail), c.expected) << c.name;
        EXPECT_TRUE(thumbnail.Bgra.empty()) << c.name;
    }
    Thumbnail none;
    EXPECT_EQ(MakeThumbnail(folder.File("missing.paa"), 256, none), ThumbnailFailure::CannotOpen);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"empty.paa", "nolevel.paa", "unknown.paa"}))
        << "nothing created";
}

}  // namespace
