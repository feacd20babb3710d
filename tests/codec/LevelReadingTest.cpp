// Reading the mip levels: sequential and at stored positions, load modes, limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/TextureTypes.h"
#include "tests/codec/fixtures/Bgra.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LoadedTexture.h"
#include "tests/codec/fixtures/LzssStream.h"

namespace {

using ruvo_test::Bgra;
using ruvo_test::ByteBuilder;
using ruvo_test::LiteralStream;
using ruvo_test::LoadImage;
using ruvo_test::PixelAt;
using ruvo_test::Pixels;
using ruvo_test::TexturePtr;

// ARGB8888 stream of w x h pixels, every byte `fill`.
std::vector<uint8_t> Solid(int w, int h, uint8_t fill) {
    return LiteralStream(std::vector<uint8_t>(size_t(w) * h * 4, fill));
}

ByteBuilder Typed8888() { return ByteBuilder().U16(TextureType::ARGB8888).U16(0); }

// Two 2x2 levels (pixels 0x11, 0x22), then a 1x2 level that ends the list.
std::vector<uint8_t> TwoLevels() {
    return Typed8888()
        .Level(2, 2, Solid(2, 2, 0x11))
        .Level(2, 2, Solid(2, 2, 0x22))
        .Level(1, 2, Solid(1, 2, 0x33))
        .Data();
}

void ExpectSolid(const TexturePtr& t, int level, int w, int h, uint8_t fill) {
    ASSERT_GT(t->MipCount, level);
    const unMipmap& m = *t->Mipmaps[level];
    EXPECT_EQ(m.Width, w);
    EXPECT_EQ(m.Height, h);
    EXPECT_EQ(Pixels(m), std::vector<Bgra>(size_t(w) * h, Bgra{fill, fill, fill, fill})) << "level " << level;
}

void ExpectLevelTableConsistent(const unTexture& t) {
    for (int i = 0; i < MaxMipmaps; ++i) EXPECT_EQ(bool(t.Mipmaps[i]), i < t.MipCount) << "entry " << i;
}

TEST(LevelReading, Modes) {
    struct Case {
        int32_t mode;
        uint16_t type;
        int32_t mipCount;
    };
    const Case cases[] = {
        {0, TextureType::ARGB8888, 2}, {1, TextureType::ARGB8888, 1}, {2, TextureType::ARGB8888, -1},
        {3, TextureType::None, -1},    {-1, TextureType::None, -1},   {99, TextureType::None, -1},
    };
    for (const auto& c : cases) {
        const TexturePtr t = LoadImage(TwoLevels(), c.mode);
        ASSERT_TRUE(t) << "mode " << c.mode;
        EXPECT_EQ(t->Type, c.type) << "mode " << c.mode;
        EXPECT_EQ(t->MipCount, c.mipCount) << "mode " << c.mode;
        ExpectLevelTableConsistent(*t);
    }
    const TexturePtr all = LoadImage(TwoLevels(), 0);
    ExpectSolid(all, 0, 2, 2, 0x11);
    ExpectSolid(all, 1, 2, 2, 0x22);
}

TEST(LevelReading, SequentialLevelNarrowerOrLowerThanTwoEndsTheList) {
    for (auto [w, h] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{0, 2}, std::pair{2, 0}, std::pair{1, 1}}) {
        const TexturePtr t = LoadImage(Typed8888().Level(uint16_t(w), uint16_t(h), Solid(w, h, 0x44)).PadTo(32).Data());
        ASSERT_TRUE(t);
        EXPECT_EQ(t->MipCount, 0) << w << "x" << h;
        EXPECT_FALSE(t->Mipmaps[0]) << w << "x" << h;
    }
}

// Typed 8888 file whose SFFO block points at the level records in `levels`.
std::vector<uint8_t> WithPositions(const std::vector<ByteBuilder>& levels, std::vector<int64_t> overrides = {}) {
    ByteBuilder b;
    b.U16(TextureType::ARGB8888).Text("GGAT").Text("SFFO").U32(uint32_t(4 * levels.size()));
    const size_t table = b.Size();
    b.Fill(4 * levels.size()).U16(0);
    for (size_t i = 0; i < levels.size(); ++i) {
        b.PatchU32(table + 4 * i, uint32_t(b.Size()));
        b.Bytes(levels[i].Data());
    }
    for (size_t i = 0; i < overrides.size(); ++i)
        if (overrides[i] >= 0) b.PatchU32(table + 4 * i, uint32_t(overrides[i]));
    return b.PadTo(32).Data();
}

ByteBuilder Level(int w, int h, uint8_t fill) {
    return ByteBuilder().Level(uint16_t(w), uint16_t(h), Solid(w, h, fill));
}

TEST(LevelReading, LevelAtAStoredPositionHasNoLowerSizeBound) {
    for (auto [w, h] : {std::pair{1, 2}, std::pair{1, 1}, std::pair{3, 1}}) {
        const TexturePtr t = LoadImage(WithPositions({Level(w, h, 0x55)}));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->HasOffsets, 1);
        ASSERT_EQ(t->MipCount, 1) << w << "x" << h;
        ExpectSolid(t, 0, w, h, 0x55);
    }
    const TexturePtr empty = LoadImage(WithPositions({ByteBuilder().Level(0, 7, {})}));
    ASSERT_EQ(empty->MipCount, 1);
    EXPECT_EQ(empty->Mipmaps[0]->Width, 0);
    EXPECT_EQ(empty->Mipmaps[0]->Height, 7);
    EXPECT_TRUE(empty->Mipmaps[0]->Data);
}

TEST(LevelReading, StoredPositionsAreReadInTheirOrder) {
    // Positions need not follow the file order: the table order decides.
    const std::vector<uint8_t> file = WithPositions({Level(2, 2, 0x11), Level(4, 2, 0x22), Level(2, 3, 0x33)});
    const TexturePtr t = LoadImage(file);
    ASSERT_EQ(t->MipCount, 3);
    ExpectSolid(t, 0, 2, 2, 0x11);
    ExpectSolid(t, 1, 4, 2, 0x22);
    ExpectSolid(t, 2, 2, 3, 0x33);
    ExpectLevelTableConsistent(*t);

    std::vector<uint8_t> swapped = file;
    for (int k = 0; k < 4; ++k) std::swap(swapped[14 + k], swapped[18 + k]);  // first two table entries
    const TexturePtr s = LoadImage(swapped);
    ASSERT_EQ(s->MipCount, 3);
    ExpectSolid(s, 0, 4, 2, 0x22);
    ExpectSolid(s, 1, 2, 2, 0x11);

    const TexturePtr first = LoadImage(file, 1);
    EXPECT_EQ(first->MipCount, 1);
}

TEST(LevelReading, StoredPositionListStopsAtUnreadableLevels) {
    const std::vector<ByteBuilder> levels = {Level(2, 2, 1), Level(2, 2, 2), Level(2, 2, 3)};
    const int64_t keep = -1;
    // Three bytes before the end: the 7-byte level header cannot be read there.
    const int64_t nearEnd = int64_t(WithPositions(levels).size()) - 3;
    struct Case {
        const char* name;
        std::vector<int64_t> table;  // entries replaced; `keep` leaves the real position
        int32_t mipCount;
    };
    const Case cases[] = {
        {"all readable", {}, 3},
        {"zero ends the list", {keep, 0}, 1},
        {"first zero", {0}, 0},
        {"2^31", {keep, 0x80000000LL}, 1},
        {"2^32 - 1", {keep, keep, 0xFFFFFFFFLL}, 2},
        {"past the end of the file", {keep, 100000}, 1},
        {"level header cut by the end", {keep, keep, nearEnd}, 2},
    };
    for (const auto& c : cases) {
        const TexturePtr t = LoadImage(WithPositions(levels, c.table));
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->MipCount, c.mipCount) << c.name;
        ExpectLevelTableConsistent(*t);
    }
}

TEST(LevelReading, StoredPositionLevelLongerThanTheFileStops) {
    // Second level's size field claims one byte more than the file holds.
    std::vector<uint8_t> file = WithPositions({Level(2, 2, 1), Level(2, 2, 2)});
    const TexturePtr whole = LoadImage(file);
    ASSERT_EQ(whole->MipCount, 2);
    file.pop_back();
    const TexturePtr cut = LoadImage(file);
    EXPECT_EQ(cut->MipCount, 1);
}

TEST(LevelReading, SequentialLevelEndingExactlyAtTheLastByteIsRead) {
    // 8x8 DXT1, 32 stored bytes: the file is 43 bytes and ends with the level.
    const std::vector<uint8_t> blocks(32, 0x00);
    const std::vector<uint8_t> exact = ByteBuilder().U16(TextureType::DXT1).U16(0).Level(8, 8, blocks).Data();
    ASSERT_EQ(exact.size(), 43u);
    const TexturePtr t = LoadImage(exact);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], 7, 7), (Bgra{0, 0, 0, 255}));

    // One byte fewer in the file, or one more in the size field: the level is dropped.
    std::vector<uint8_t> shorter = exact;
    shorter.pop_back();
    EXPECT_EQ(LoadImage(shorter)->MipCount, 0);
    std::vector<uint8_t> claimsMore = exact;
    claimsMore[8] = 33;
    EXPECT_EQ(LoadImage(claimsMore)->MipCount, 0);

    // One spare byte after the level: read as half a width, it stops the list.
    std::vector<uint8_t> spare = exact;
    spare.push_back(0x40);
    EXPECT_EQ(LoadImage(spare)->MipCount, 1);
}

TEST(LevelReading, LevelHeaderCutByTheEndOfTheFileStops) {
    // After one readable level (47 bytes in all): 1 to 6 bytes of a second level header.
    const std::vector<uint8_t> first = Typed8888().Level(4, 2, Solid(4, 2, 9)).Data();
    ASSERT_GE(first.size(), 32u);
    const std::vector<uint8_t> header = ByteBuilder().LevelHeader(0x4040, 0x4040, 0).Data();
    for (int cut = 1; cut <= 6; ++cut) {
        std::vector<uint8_t> file = first;
        file.insert(file.end(), header.begin(), header.begin() + cut);
        const TexturePtr t = LoadImage(file);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->MipCount, 1) << "cut " << cut;
    }
}

TEST(LevelReading, AtMostSixteenLevels) {
    ByteBuilder seq = Typed8888();
    for (int i = 0; i < 18; ++i) seq.Level(2, 2, Solid(2, 2, uint8_t(i)));
    const TexturePtr t = LoadImage(seq.Data());
    ASSERT_EQ(t->MipCount, 16);
    ExpectSolid(t, 15, 2, 2, 15);
    ExpectLevelTableConsistent(*t);

    std::vector<ByteBuilder> levels;
    for (int i = 0; i < 18; ++i) levels.push_back(Level(2, 2, uint8_t(i)));
    const TexturePtr p = LoadImage(WithPositions(levels));
    ASSERT_EQ(p->MipCount, 16);
    ExpectSolid(p, 15, 2, 2, 15);
}

TEST(LevelReading, HugeLevelClaimInATinyFileIsRefusedWithoutAllocating) {
    // 40 bytes claiming 65535 x 65535: the size check passes, the level is refused.
    for (uint16_t type : {TextureType::DXT1, TextureType::DXT5, TextureType::ARGB8888, TextureType::ARGB1555}) {
        const std::vector<uint8_t> seq =
            ByteBuilder().U16(type).U16(0).LevelHeader(65535, 65535, 29).Fill(29, 0x7F).Data();
        ASSERT_EQ(seq.size(), 40u);
        const TexturePtr t = LoadImage(seq);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Type, type);
        EXPECT_EQ(t->MipCount, 0) << std::hex << type;
        EXPECT_FALSE(t->Mipmaps[0]);

        ByteBuilder positioned;
        positioned.U16(type).OffsetsTag({20}).U16(0).LevelHeader(65535, 65535, 13).Fill(13, 0x7F);
        ASSERT_EQ(positioned.Size(), 40u);
        const TexturePtr p = LoadImage(positioned.Data());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->MipCount, 0) << std::hex << type;
    }
    // Just over 2^28 pixels is refused as well, and the levels before it stay.
    const TexturePtr over = LoadImage(Typed8888().Level(2, 2, Solid(2, 2, 5)).LevelHeader(16385, 16384, 0).Data());
    ASSERT_TRUE(over);
    EXPECT_EQ(over->MipCount, 1);
}

TEST(LevelReading, WidthsUpTo65535AreUnsigned) {
    // A 32764 x 4 DXT1 level: 8191 blocks in one band. (A DXT width field
    // with its top bit set marks an LZO level, so DXT widths stop at 32767.)
    const int width = 32764;
    std::vector<uint8_t> blocks(size_t(width) * 4 / 2, 0);
    const std::vector<uint8_t> red = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::copy(red.begin(), red.end(), blocks.end() - 8);
    const TexturePtr t =
        LoadImage(ByteBuilder().U16(TextureType::DXT1).U16(0).Level(uint16_t(width), 4, blocks).Data());
    ASSERT_TRUE(t);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(t->Mipmaps[0]->Width, width);
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], width - 5, 3), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], width - 1, 3), (Bgra{0, 0, 254, 255}));

    const TexturePtr wide = LoadImage(Typed8888().Level(65535, 2, {}).PadTo(32).Data());
    ASSERT_EQ(wide->MipCount, 1);
    EXPECT_EQ(wide->Mipmaps[0]->Width, 65535);
    EXPECT_EQ(PixelAt(*wide->Mipmaps[0], 65534, 1), Bgra{});
}

TEST(LevelReading, ReadingThatStopsBeforeTheFirstLevelLeavesMipCountZero) {
    const TexturePtr t = LoadImage(Typed8888().Level(1, 1, {}).PadTo(32).Data(), 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->MipCount, 0);
    ExpectLevelTableConsistent(*t);
}

}  // namespace
