// Thumbnails: the level chosen, the size, the area filter, and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "codec/LevelLoader.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "library/AreaFilter.h"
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

// The area filter from its definition, one output pixel at a time: source
// pixel (x, y) weighs the overlap of [x * ow, (x + 1) * ow) with
// [ox * w, (ox + 1) * w), times the same down the rows.
std::vector<uint8_t> AreaScaleByDefinition(const std::vector<uint8_t>& bgra, int w, int h, int ow, int oh) {
    const auto overlap = [](int64_t i, int64_t o, int64_t from, int64_t to) {
        return std::max<int64_t>(0, std::min((i + 1) * to, (o + 1) * from) - std::max(i * to, o * from));
    };
    std::vector<uint8_t> out(size_t(ow) * oh * 4);
    for (int oy = 0; oy < oh; ++oy)
        for (int ox = 0; ox < ow; ++ox) {
            uint64_t weight = 0, alpha = 0, premultiplied[3] = {}, plain[3] = {};
            for (int y = 0; y < h; ++y) {
                const int64_t wy = overlap(y, oy, h, oh);
                if (wy == 0) continue;
                for (int x = 0; x < w; ++x) {
                    const uint64_t wxy = uint64_t(overlap(x, ox, w, ow) * wy);
                    const uint8_t* p = bgra.data() + (size_t(y) * w + x) * 4;
                    weight += wxy;
                    alpha += wxy * p[3];
                    for (int c = 0; c < 3; ++c) {
                        premultiplied[c] += wxy * p[3] * p[c];
                        plain[c] += wxy * p[c];
                    }
                }
            }
            const auto rounded = [](uint64_t n, uint64_t d) { return uint8_t((2 * n + d) / (2 * d)); };
            uint8_t* o = out.data() + (size_t(oy) * ow + ox) * 4;
            for (int c = 0; c < 3; ++c) o[c] = alpha > 0 ? rounded(premultiplied[c], alpha) : rounded(plain[c], weight);
            o[3] = rounded(alpha, weight);
        }
    return out;
}

TEST(AreaScale, EqualsItsDefinitionForEveryShape) {
    std::mt19937 random(3);
    const struct {
        int w, h, ow, oh;
    } cases[] = {
        {64, 64, 4, 4},
        {64, 64, 64, 64},
        {63, 17, 5, 3},
        {100, 7, 33, 7},
        {7, 100, 7, 33},
        {300, 2, 256, 1},
        {1, 9, 1, 2},
        {37, 41, 36, 40},
        {129, 65, 8, 4},
        {5, 5, 1, 1},
        {255, 3, 254, 2},
        {48, 1, 3, 1},
        // Output rows that span several bands of source rows.
        {31, 1000, 3, 3},
        {17, 2000, 5, 7},
        {2000, 40, 3, 1},
        {9, 1500, 9, 1},
        // Spans of over a thousand pixels a row: 16-bit partial sums must be
        // widened before they overflow.
        {3000, 3, 1, 1},
        {2100, 9, 2, 4},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> source(size_t(c.w) * c.h * 4);
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(random());
        // Some runs of transparent pixels, some all-opaque ones.
        for (size_t i = 3; i < source.size(); i += 4) {
            const size_t pixel = i / 4;
            if (pixel % 23 < 5) source[i] = 0;
            if (pixel % 31 > 24) source[i] = 255;
        }
        std::vector<uint8_t> out(size_t(c.ow) * c.oh * 4);
        AreaScale(source.data(), c.w, c.h, c.ow, c.oh, out.data());
        EXPECT_EQ(out, AreaScaleByDefinition(source, c.w, c.h, c.ow, c.oh))
            << c.w << "x" << c.h << " to " << c.ow << "x" << c.oh;
    }
    // Every byte at its largest, over the widest spans: no sum overflows.
    for (const auto& [w, h, ow, oh] : {std::array{4100, 4, 1, 1}, std::array{1030, 260, 1, 2}}) {
        const std::vector<uint8_t> white(size_t(w) * h * 4, 255);
        std::vector<uint8_t> out(size_t(ow) * oh * 4);
        AreaScale(white.data(), w, h, ow, oh, out.data());
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 255)) << w << "x" << h;
    }
    // A transparent area keeps the plain average of its colours.
    std::vector<uint8_t> clear(16 * 16 * 4);
    for (size_t i = 0; i < clear.size(); ++i) clear[i] = (i % 4 == 3) ? 0 : uint8_t(random());
    std::vector<uint8_t> out(4 * 4 * 4);
    AreaScale(clear.data(), 16, 16, 4, 4, out.data());
    EXPECT_EQ(out, AreaScaleByDefinition(clear, 16, 16, 4, 4));
}

// Rows made as they are read: the whole picture's result, and a failure to
// make any one band of rows fails the whole scaling.
TEST(AreaScaleProduced, EqualsTheWholePictureAndFailsWithAnyBand) {
    const int w = 40, h = 1000, ow = 7, oh = 9;
    std::mt19937 random(11);
    std::vector<uint8_t> source(size_t(w) * h * 4);
    for (uint8_t& b : source) b = uint8_t(random());
    std::vector<uint8_t> expected(size_t(ow) * oh * 4);
    AreaScale(source.data(), w, h, ow, oh, expected.data());
    const uint32_t rowsPerUnit = 3, units = (h + rowsPerUnit - 1) / rowsPerUnit;
    for (int failing : {-1, 0, 150, int(units) - 1}) {
        std::vector<uint8_t> out(expected.size());
        const bool made = AreaScaleProduced(
            w, h, ow, oh, out.data(), units, rowsPerUnit, [&](uint32_t first, uint32_t end, uint8_t* rows) {
                if (int(first) <= failing && failing < int(end)) return false;
                const size_t from = size_t(first) * rowsPerUnit * w * 4;
                const size_t to = std::min(size_t(end) * rowsPerUnit, size_t(h)) * w * 4;
                std::copy(source.begin() + ptrdiff_t(from), source.begin() + ptrdiff_t(to), rows);
                return true;
            });
        EXPECT_EQ(made, failing < 0) << "failing unit " << failing;
        if (made) {
            EXPECT_EQ(out, expected);
        }
    }
}

// Units that end above the height: the rows below them are 0 and never
// made, and the result is the whole picture's with those rows 0.
TEST(AreaScaleProduced, RowsBelowTheLastUnitCountAsZero) {
    std::mt19937 random(13);
    const struct {
        int w, h, ow, oh, givenRows, rowsPerUnit;
    } cases[] = {
        {40, 1000, 7, 9, 99, 3},      // output rows past the units, one straddling them
        {300, 2000, 128, 128, 1, 1},  // one row of many: as a tiny LZSS stream reaches
        {64, 64, 64, 32, 2, 2},       // the last unit ends inside an output row
        {17, 5, 3, 5, 4, 4},          // as many output rows as source rows
        {2100, 90, 2, 4, 45, 1},      // spans wide enough to widen their 16-bit sums
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> source(size_t(c.w) * c.h * 4, 0);
        for (size_t i = 0; i < size_t(c.w) * c.givenRows * 4; ++i) source[i] = uint8_t(random());
        std::vector<uint8_t> expected(size_t(c.ow) * c.oh * 4);
        AreaScale(source.data(), c.w, c.h, c.ow, c.oh, expected.data());
        std::vector<uint8_t> out(expected.size(), 0);
        const uint32_t units = uint32_t(c.givenRows / c.rowsPerUnit);
        ASSERT_EQ(units * uint32_t(c.rowsPerUnit), uint32_t(c.givenRows));
        const bool made = AreaScaleProduced(c.w, c.h, c.ow, c.oh, out.data(), units, uint32_t(c.rowsPerUnit),
                                            [&](uint32_t first, uint32_t end, uint8_t* rows) {
                                                EXPECT_LE(end, units);
                                                const size_t row = size_t(c.w) * 4 * size_t(c.rowsPerUnit);
                                                std::copy(source.begin() + ptrdiff_t(first * row),
                                                          source.begin() + ptrdiff_t(end * row), rows);
                                                return true;
                                            });
        EXPECT_TRUE(made);
        EXPECT_EQ(out, expected) << c.w << "x" << c.h << " to " << c.ow << "x" << c.oh << ", " << c.givenRows
                                 << " rows given";
    }
}

// A DXT level of random blocks, scaled as its block rows are decoded: the
// same bytes as the whole level decoded first and then scaled.
TEST(MakeThumbnail, ScalingBlockRowsAsTheyAreDecodedChangesNoByte) {
    std::mt19937 random(5);
    TemporaryFolder folder;
    const struct {
        uint16_t type;
        int width, height, size;
    } cases[] = {
        {TextureType::DXT5, 512, 298, 100}, {TextureType::DXT1, 1024, 64, 60},   {TextureType::DXT5, 300, 1000, 33},
        {TextureType::DXT1, 640, 480, 7},   {TextureType::DXT5, 1024, 1000, 64},  // whole spans across: rows inside
                                                                                  // added up in 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const uint32_t stored =
            c.type == TextureType::DXT5 ? uint32_t(c.width * c.height) : uint32_t(c.width * c.height / 2);
        std::vector<uint8_t> blocks(stored);
        for (uint8_t& b : blocks) b = uint8_t(random());
        const std::string path = folder.Write("t.paa", ByteBuilder()
                                                           .U16(c.type)
                                                           .U16(0)
                                                           .Level(uint16_t(c.width), uint16_t(c.height), blocks)
                                                           .U16(0)
                                                           .PadTo(32)
                                                           .Data());
        Thumbnail thumbnail;
        ASSERT_EQ(MakeThumbnail(path, c.size, thumbnail), ThumbnailFailure::None);

        unTextureLoader loader;
        loader.CreateMissing = false;
        TextureDirectory directory;
        ASSERT_TRUE(loader.LoadDirectory(path, directory));
        unMipmap level;
        ASSERT_EQ(LoadLevel(path, directory, 0, level), LevelLoad::Loaded);
        int w = 0, h = 0;
        ThumbnailSize(c.width, c.height, c.size, w, h);
        std::vector<uint8_t> expected(size_t(w) * h * 4);
        AreaScale(level.Data.get(), c.width, c.height, w, h, expected.data());
        EXPECT_EQ(thumbnail.Width, w);
        EXPECT_EQ(thumbnail.Height, h);
        EXPECT_EQ(thumbnail.Bgra, expected);
    }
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

// Files of a few bytes whose one level claims 16384 x 16384 (a 1 GiB
// picture): each costs what its bytes hold. A DXT level whose stored size
// fits no rule is 0 throughout, so is its thumbnail, and nothing of it is
// made; an LZO stream that cannot hold the level's blocks is refused from
// its record.
TEST(MakeThumbnail, ATinyFileClaimingAHugeLevelCostsWhatItHolds) {
    TemporaryFolder folder;
    constexpr uint16_t Side = 16384, Lzo = 0x8000;
    const auto huge = [&](uint16_t type, uint16_t widthField, const std::vector<uint8_t>& stored) {
        return ByteBuilder().U16(type).U16(0).Level(widthField, Side, stored).U16(0).PadTo(32).Data();
    };
    const std::vector<uint8_t> random = [] {
        std::mt19937 generator(17);
        std::vector<uint8_t> bytes(1500);
        for (uint8_t& b : bytes) b = uint8_t(generator());
        return bytes;
    }();
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ThumbnailFailure expected;
    } cases[] = {
        {"dxt1_size0.paa", huge(TextureType::DXT1, Side, {}), ThumbnailFailure::None},
        {"dxt5_wrong_size.paa", huge(TextureType::DXT5, Side, random), ThumbnailFailure::None},
        // The end marker alone, and four literals: streams far too short for the blocks.
        {"dxt1_lzo.paa", huge(TextureType::DXT1, Lzo | Side, {0x11, 0, 0}), ThumbnailFailure::NoLevel},
        {"dxt5_lzo.paa", huge(TextureType::DXT5, Lzo | Side, {17 + 4, 1, 2, 3, 4, 0x11, 0, 0}),
         ThumbnailFailure::NoLevel},
        {"dxt5_lzo_garbage.paa", huge(TextureType::DXT5, Lzo | Side, random), ThumbnailFailure::NoLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailPlan plan;
        EXPECT_EQ(PlanThumbnail(folder.Write(c.name, c.bytes), 128, plan), c.expected);
        EXPECT_LE(plan.NeedBytes(), 128u * 128u * 4u);
        Thumbnail thumbnail;
        EXPECT_EQ(MakeThumbnail(plan, thumbnail), c.expected);
        if (c.expected == ThumbnailFailure::None) {
            EXPECT_EQ(thumbnail.Width, 128);
            EXPECT_EQ(thumbnail.Height, 128);
            EXPECT_EQ(thumbnail.Bgra, std::vector<uint8_t>(128 * 128 * 4, 0));
        } else {
            EXPECT_TRUE(thumbnail.Bgra.empty());
        }
    }
}

// An LZSS level of 16384 x 16384 whose stream reaches a row and a bit: only
// those rows are decoded and summed, and the thumbnail is exactly that of
// the whole level, whose other rows are 0. Output row 0 averages source rows
// 0 to 127, as a 16384 x 128 picture scaled to 128 x 1 does.
TEST(MakeThumbnail, AnLzssLevelOfAFewBytesIsMadeFromTheRowsItReaches) {
    constexpr int Side = 16384, Reached = Side + 1116;
    std::mt19937 random(19);
    std::vector<uint8_t> pixels(size_t(Reached) * 4);
    for (uint8_t& b : pixels) b = uint8_t(random());
    TemporaryFolder folder;
    const std::string path = folder.Write(
        "t.paa",
        ByteBuilder().U16(TextureType::ARGB8888).U16(0).Level(Side, Side, ruvo_test::LiteralStream(pixels)).Data());
    ThumbnailPlan plan;
    ASSERT_EQ(PlanThumbnail(path, 128, plan), ThumbnailFailure::None);
    // The stream's bytes, the rows they can reach (9 bytes per stored byte)
    // and the filter's buffers: a few MiB, not the level's 1 GiB.
    EXPECT_LT(plan.NeedBytes(), uint64_t(16) << 20);
    Thumbnail thumbnail;
    ASSERT_EQ(MakeThumbnail(plan, thumbnail), ThumbnailFailure::None);
    ASSERT_EQ(thumbnail.Width, 128);
    ASSERT_EQ(thumbnail.Height, 128);

    std::vector<uint8_t> band(size_t(Side) * 128 * 4, 0);
    std::copy(pixels.begin(), pixels.end(), band.begin());
    std::vector<uint8_t> expected(128 * 128 * 4, 0);
    AreaScale(band.data(), Side, 128, 128, 1, expected.data());
    EXPECT_EQ(thumbnail.Bgra, expected);
}

// What the plan says a real level needs covers what its reading holds: an
// LZO level's stream and its expanded blocks beside the picture.
TEST(PlanThumbnail, AnLzoLevelNeedsItsStreamAndItsBlocks) {
    const std::string path = std::string(RUVO_SAMPLES_DIR) + "/rings_dxt5_lzo.paa";
    ThumbnailPlan plan;
    ASSERT_EQ(PlanThumbnail(path, 256, plan), ThumbnailFailure::None);
    unTextureLoader loader;
    loader.CreateMissing = false;
    TextureDirectory directory;
    ASSERT_TRUE(loader.LoadDirectory(path, directory));
    const LevelRecord& top = directory.Levels[ThumbnailLevel(directory, 256)];
    ASSERT_EQ(top.Compression, LevelCompression::Lzo);
    ASSERT_EQ(top.Width, 256);
    EXPECT_GE(plan.NeedBytes(), uint64_t(top.StoredSize) + 256 * 256 + 256 * 256 * 4);
    Thumbnail thumbnail;
    EXPECT_EQ(MakeThumbnail(plan, thumbnail), ThumbnailFailure::None);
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
        // A DXT level scaled as its block rows are read, whose bytes end early.
        {"truncated.paa",
         ByteBuilder().U16(TextureType::DXT5).U16(0).LevelHeader(512, 512, 512 * 512).Fill(3000, 0x5A).Data(),
         ThumbnailFailure::NoLevel},
    };
    for (const Case& c : cases) {
        Thumbnail thumbnail;
        EXPECT_EQ(MakeThumbnail(folder.Write(c.name, c.bytes), 256, thumbnail), c.expected) << c.name;
        EXPECT_TRUE(thumbnail.Bgra.empty()) << c.name;
    }
    Thumbnail none;
    EXPECT_EQ(MakeThumbnail(folder.File("missing.paa"), 256, none), ThumbnailFailure::CannotOpen);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"empty.paa", "nolevel.paa", "truncated.paa", "unknown.paa"}))
        << "nothing created";
}

}  // namespace
