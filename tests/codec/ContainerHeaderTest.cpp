// The container header: type code, tag blocks and palette.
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

// A 4x4 DXT1 block of solid red; recognisable wherever it is read as a level.
const std::vector<uint8_t> RedBlock = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
// A 2x2 ARGB8888 level's stream: four pixels 1..16.
const std::vector<uint8_t> Pixels8888 = LiteralStream({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});

std::vector<uint8_t> PaletteOf(uint16_t count, uint8_t first = 1) {
    std::vector<uint8_t> entries;
    for (int i = 0; i < count * 3; ++i) entries.push_back(uint8_t(first + i));
    return entries;
}

std::vector<uint8_t> PaletteBytes(const unTexture& t) {
    if (!t.Palette) return {};
    return std::vector<uint8_t>(t.Palette.get(), t.Palette.get() + t.PaletteSize * 3);
}

TEST(ContainerHeader, HeaderIsReadFromThirtyTwoBytesOn) {
    const ByteBuilder body = ByteBuilder().U16(TextureType::DXT1).U16(0).Level(4, 4, RedBlock);
    const TexturePtr at31 = LoadImage(ByteBuilder(body).PadTo(31).Data());
    const TexturePtr at32 = LoadImage(ByteBuilder(body).PadTo(32).Data());
    ASSERT_TRUE(at31);
    ASSERT_TRUE(at32);
    EXPECT_EQ(at31->Type, TextureType::None);
    EXPECT_EQ(at31->MipCount, 0);  // read from position 0: width 0xFF01, height 0 stops
    EXPECT_EQ(at32->Type, TextureType::DXT1);
    ASSERT_EQ(at32->MipCount, 1);
    EXPECT_EQ(PixelAt(*at32->Mipmaps[0], 3, 3), (Bgra{0, 0, 254, 255}));
}

TEST(ContainerHeader, ShortFileLevelsAreReadFromTheStartWithNoFormat) {
    // 31 bytes: a 2x2 level at position 0 whose bytes would expand to non-zero pixels.
    const std::vector<uint8_t> file = ByteBuilder().Level(2, 2, std::vector<uint8_t>(24, 0xFF)).Data();
    ASSERT_EQ(file.size(), 31u);
    const TexturePtr t = LoadImage(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::None);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(t->Mipmaps[0]->Width, 2);
    EXPECT_EQ(Pixels(*t->Mipmaps[0]), std::vector<Bgra>(4));
}

TEST(ContainerHeader, TypedFileWithoutTagsHasItsFirstLevelAtPositionFour) {
    const TexturePtr t =
        LoadImage(ByteBuilder().U16(TextureType::ARGB8888).U16(0xABCD).Level(2, 2, Pixels8888).PadTo(32).Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::ARGB8888);
    EXPECT_EQ(t->PaletteSize, 0);
    EXPECT_FALSE(t->Palette);
    EXPECT_EQ(t->HasOffsets, 0);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], 1, 1), (Bgra{13, 14, 15, 16}));
}

TEST(ContainerHeader, TypedFileTagValues) {
    const TexturePtr t = LoadImage(ByteBuilder()
                                       .U16(TextureType::ARGB8888)
                                       .ValueTag("CGVA", 0x11223344)
                                       .ValueTag("GALF", 0x55667788)
                                       .ValueTag("CXAM", 0x99AABBCC)
                                       .ValueTag("ZIWS", 0xDDEEFF00)
                                       .U16(0)
                                       .Level(2, 2, Pixels8888)
                                       .Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::ARGB8888);
    EXPECT_EQ(t->AvgColor, 0x11223344u);
    EXPECT_EQ(t->AlphaFlag, 0x55667788u);
    EXPECT_EQ(t->MaxColor, 0x99AABBCCu);
    EXPECT_EQ(t->Swizzle, 0xDDEEFF00u);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], 0, 0), (Bgra{1, 2, 3, 4}));
}

TEST(ContainerHeader, ValueBlockSkipsItsExtraBytesAndLaterBlocksOverwrite) {
    const TexturePtr t = LoadImage(ByteBuilder()
                                       .U16(TextureType::ARGB8888)
                                       .Tag("CGVA", 10, {0x01, 0x00, 0x00, 0x00, 'G', 'G', 'A', 'T', 'x', 'x'})
                                       .ValueTag("GALF", 7)
                                       .ValueTag("CGVA", 0x0BADF00D)
                                       .U16(0)
                                       .Level(2, 2, Pixels8888)
                                       .Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->AvgColor, 0x0BADF00Du);
    EXPECT_EQ(t->AlphaFlag, 7u);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], 0, 0), (Bgra{1, 2, 3, 4}));
}

TEST(ContainerHeader, PaletteFileWithoutTagsReadsItsCountAtPositionZero) {
    const TexturePtr t = LoadImage(ByteBuilder()
                                       .U16(3)
                                       .Bytes(PaletteOf(3))
                                       .U32(0xFFFFFFFF)
                                       .Level(2, 2, LiteralStream({2, 1, 0, 2}))
                                       .PadTo(32)
                                       .Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    EXPECT_EQ(t->PaletteSize, 3);
    EXPECT_EQ(PaletteBytes(*t), PaletteOf(3));
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(Pixels(*t->Mipmaps[0]),
              (std::vector<Bgra>{{7, 8, 9, 255}, {4, 5, 6, 255}, {1, 2, 3, 255}, {7, 8, 9, 255}}));
}

TEST(ContainerHeader, PaletteFileWithTags) {
    const TexturePtr t = LoadImage(ByteBuilder()
                                       .ValueTag("GALF", 1)
                                       .ValueTag("CGVA", 0x80808080)
                                       .U16(2)
                                       .Bytes(PaletteOf(2, 100))
                                       .U32(0)
                                       .Level(2, 2, LiteralStream({1, 1, 0, 0}))
                                       .Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    EXPECT_EQ(t->AlphaFlag, 1u);
    EXPECT_EQ(t->AvgColor, 0x80808080u);
    EXPECT_EQ(PaletteBytes(*t), PaletteOf(2, 100));
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], 0, 0), (Bgra{103, 104, 105, 255}));
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], 0, 1), (Bgra{100, 101, 102, 255}));
}

TEST(ContainerHeader, PaletteCountOf257IsRefusedAndLevelsFollowTheCount) {
    // Levels are read right after the count; with no format their pixels are 0.
    const TexturePtr t = LoadImage(ByteBuilder().U16(257).Level(2, 2, Pixels8888).PadTo(40).Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::None);
    EXPECT_EQ(t->PaletteSize, 0);
    EXPECT_FALSE(t->Palette);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(t->Mipmaps[0]->Width, 2);
    EXPECT_EQ(Pixels(*t->Mipmaps[0]), std::vector<Bgra>(4));
}

TEST(ContainerHeader, PaletteCountOf256IsAccepted) {
    const TexturePtr t = LoadImage(ByteBuilder().U16(256).Bytes(PaletteOf(256)).U32(0).Data(), 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    EXPECT_EQ(t->PaletteSize, 256);
    EXPECT_EQ(PaletteBytes(*t), PaletteOf(256));
}

TEST(ContainerHeader, PaletteCutShortByTheFileEndsInZeros) {
    // 20 entries announced (60 bytes), 38 present.
    const std::vector<uint8_t> all = PaletteOf(20);
    const std::vector<uint8_t> present(all.begin(), all.begin() + 38);
    const TexturePtr t = LoadImage(ByteBuilder().U16(20).Bytes(present).Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    ASSERT_EQ(t->PaletteSize, 20);
    std::vector<uint8_t> expected = present;
    expected.resize(60, 0);
    EXPECT_EQ(PaletteBytes(*t), expected);
    EXPECT_EQ(t->MipCount, 0);
}

// ---- Unknown blocks --------------------------------------------------------------

TEST(ContainerHeader, UnknownBlockOf127BytesIsSkipped) {
    const TexturePtr t = LoadImage(ByteBuilder()
                                       .U16(TextureType::ARGB8888)
                                       .Tag("XXXX", 127, std::vector<uint8_t>(127, 0xEE))
                                       .ValueTag("GALF", 5)
                                       .U16(0)
                                       .Level(2, 2, Pixels8888)
                                       .Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->AlphaFlag, 5u);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], 0, 0), (Bgra{1, 2, 3, 4}));
}

TEST(ContainerHeader, UnknownBlockOfZeroBytesIsSkipped) {
    const TexturePtr t = LoadImage(ByteBuilder()
                                       .U16(TextureType::ARGB8888)
                                       .Tag("XXXX", 0)
                                       .ValueTag("GALF", 5)
                                       .U16(0)
                                       .Level(2, 2, Pixels8888)
                                       .Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->AlphaFlag, 5u);
    EXPECT_EQ(t->MipCount, 1);
}

// A block that ends the header: the levels are read from just after its length field.
struct EndingBlockCase {
    const char* name;
    uint32_t length;
};

std::ostream& operator<<(std::ostream& os, const EndingBlockCase& c) { return os << c.name << " " << c.length; }

class HeaderEndingBlocks : public ::testing::TestWithParam<EndingBlockCase> {};

TEST_P(HeaderEndingBlocks, TypedFileReadsItsLevelRightAfterTheLengthField) {
    const EndingBlockCase& c = GetParam();
    const TexturePtr t = LoadImage(ByteBuilder()
                                       .U16(TextureType::DXT1)
                                       .Tag(c.name, c.length)
                                       .Level(4, 4, RedBlock)
                                       .ValueTag("GALF", 9)
                                       .PadTo(48)
                                       .Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::DXT1);
    EXPECT_EQ(t->AvgColor | t->AlphaFlag | t->MaxColor | t->Swizzle, 0u);  // no value read
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(t->Mipmaps[0]->Width, 4);
    EXPECT_EQ(PixelAt(*t->Mipmaps[0], 0, 0), (Bgra{0, 0, 254, 255}));
}

TEST_P(HeaderEndingBlocks, PaletteFileGetsNoPalette) {
    const EndingBlockCase& c = GetParam();
    const TexturePtr t = LoadImage(ByteBuilder()
                                       .Tag(c.name, c.length)
                                       .Level(2, 2, LiteralStream({0, 0, 0, 0}))
                                       .U16(1)
                                       .Bytes(PaletteOf(1))
                                       .PadTo(48)
                                       .Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    EXPECT_EQ(t->PaletteSize, 0);
    EXPECT_FALSE(t->Palette);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(t->Mipmaps[0]->Width, 2);
    EXPECT_EQ(Pixels(*t->Mipmaps[0]), std::vector<Bgra>(4));
}

INSTANTIATE_TEST_SUITE_P(Blocks, HeaderEndingBlocks,
                         ::testing::Values(EndingBlockCase{"XXXX", 128}, EndingBlockCase{"XXXX", 0xFFFFFFFF},
                                           EndingBlockCase{"SWIZ", 4096},  // read backwards it is not a known name
                                           EndingBlockCase{"CGVA", 0}, EndingBlockCase{"CGVA", 3},
                                           EndingBlockCase{"GALF", 0}, EndingBlockCase{"GALF", 1},
                                           EndingBlockCase{"GALF", 2}, EndingBlockCase{"CXAM", 3},
                                           EndingBlockCase{"ZIWS", 2}, EndingBlockCase{"CGVA", 0x80000000},
                                           EndingBlockCase{"GALF", 0xFFFFFFFF}, EndingBlockCase{"ZIWS", 0xFFFFFFFC}),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.param.length);
                         });

// ---- Level positions ------------------------------------------------------------

TEST(ContainerHeader, OffsetsBlockOfLengthZeroSetsHasOffsetsAndReadsNoLevel) {
    const TexturePtr t =
        LoadImage(ByteBuilder().U16(TextureType::ARGB8888).Tag("SFFO", 0).U16(0).Level(2, 2, Pixels8888).Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->HasOffsets, 1);
    EXPECT_EQ(t->MipOffsets[0], 0u);
    EXPECT_EQ(t->MipCount, 0);
    EXPECT_FALSE(t->Mipmaps[0]);
}

std::vector<uint32_t> Positions(uint32_t count, uint32_t first = 1000) {
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < count; ++i) p.push_back(first + 100 * i);
    return p;
}

std::vector<uint32_t> Stored(const unTexture& t) { return {t.MipOffsets, t.MipOffsets + MaxMipmaps}; }

TEST(ContainerHeader, OffsetsBlockOf64BytesFillsAllSixteenEntries) {
    const TexturePtr t =
        LoadImage(ByteBuilder().U16(TextureType::DXT1).OffsetsTag(Positions(16)).ValueTag("GALF", 3).U16(0).Data(), 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->HasOffsets, 1);
    EXPECT_EQ(Stored(*t), Positions(16));
    EXPECT_EQ(t->AlphaFlag, 3u);
    EXPECT_EQ(t->MipCount, -1);
}

TEST(ContainerHeader, OffsetsBlockOf66BytesLeavesTwoBytesForTheNextWord) {
    // The two spare bytes "GG" and the following "AT" form the next marker.
    ByteBuilder b;
    b.U16(TextureType::DXT1).Text("GGAT").Text("SFFO").U32(66);
    for (uint32_t p : Positions(16)) b.U32(p);
    b.Text("GG").Text("AT").Text("GALF").U32(4).U32(0x42).U16(0);
    const TexturePtr t = LoadImage(b.Data(), 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(Stored(*t), Positions(16));
    EXPECT_EQ(t->AlphaFlag, 0x42u);
}

TEST(ContainerHeader, OffsetsBeyondSixteenAreReadAndDropped) {
    const TexturePtr t =
        LoadImage(ByteBuilder().U16(TextureType::DXT1).OffsetsTag(Positions(19)).ValueTag("GALF", 3).U16(0).Data(), 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(Stored(*t), Positions(16));
    EXPECT_EQ(t->AlphaFlag, 3u);
}

TEST(ContainerHeader, SecondOffsetsBlockOverwritesOnlyTheEntriesItHolds) {
    const TexturePtr t = LoadImage(
        ByteBuilder().U16(TextureType::DXT1).OffsetsTag({500, 600, 700}).OffsetsTag({900}).U16(0).PadTo(40).Data(), 2);
    ASSERT_TRUE(t);
    std::vector<uint32_t> expected(MaxMipmaps, 0);
    expected[0] = 900;
    expected[1] = 600;
    expected[2] = 700;
    EXPECT_EQ(Stored(*t), expected);
}

// ---- Files that end inside the header ------------------------------------------

// 32 bytes of palette-file tags: CGVA and CXAM values read in full.
ByteBuilder FullTags(uint32_t maxColor = 0xB1B2B3B4) {
    return ByteBuilder().ValueTag("CGVA", 0xA1A2A3A4).ValueTag("CXAM", maxColor);
}

TEST(ContainerHeader, FileEndingInsideABlockKeepsTheValuesReadInFull) {
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;
    };
    const Case cases[] = {
        {"inside the name", ByteBuilder().Text("GGAT").Text("GA").Data()},
        {"inside the length", ByteBuilder().Text("GGAT").Text("GALF").U16(4).Data()},
        {"inside the value", ByteBuilder().Text("GGAT").Text("GALF").U32(4).U16(0x1234).Data()},
        {"inside a position", ByteBuilder().Text("GGAT").Text("SFFO").U32(8).U32(300).U16(1).Data()},
    };
    for (const auto& c : cases) {
        const TexturePtr t = LoadImage(FullTags().Bytes(c.tail).Data());
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->Type, TextureType::Palette) << c.name;
        EXPECT_EQ(t->AvgColor, 0xA1A2A3A4u) << c.name;
        EXPECT_EQ(t->MaxColor, 0xB1B2B3B4u) << c.name;
        EXPECT_EQ(t->AlphaFlag, 0u) << c.name;
        EXPECT_EQ(t->PaletteSize, 0) << c.name;
        EXPECT_FALSE(t->Palette) << c.name;
        EXPECT_EQ(t->MipCount, 0) << c.name;
    }
    const TexturePtr offsets = LoadImage(FullTags().Bytes(cases[3].tail).Data());
    EXPECT_EQ(offsets->HasOffsets, 1);
    EXPECT_EQ(offsets->MipOffsets[0], 300u);
    EXPECT_EQ(offsets->MipOffsets[1], 0u);
}

TEST(ContainerHeader, FileEndingWhereAMarkerIsDueMovesBackFromTheEnd) {
    // The count is read 4 bytes before the end: the low half of the CXAM value.
    const TexturePtr t = LoadImage(FullTags(0xBBAA0002).Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    ASSERT_EQ(t->PaletteSize, 2);
    EXPECT_EQ(PaletteBytes(*t), (std::vector<uint8_t>{0xAA, 0xBB, 0, 0, 0, 0}));
    EXPECT_EQ(t->MipCount, 0);
}

TEST(ContainerHeader, FileEndingInsideAMarkerMovesBackFromTheEnd) {
    // 34 bytes: the count is bytes 30-31, the palette starts with the cut "GG".
    const TexturePtr t = LoadImage(FullTags(0x00030002).Text("GG").Data());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    ASSERT_EQ(t->PaletteSize, 3);
    EXPECT_EQ(PaletteBytes(*t), (std::vector<uint8_t>{'G', 'G', 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ContainerHeader, SkipPastTheEndOfTheFileEndsTheLoop) {
    const TexturePtr palette = LoadImage(ByteBuilder().Tag("XXXX", 100).PadTo(32, 0x11).Data());
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->Type, TextureType::Palette);
    EXPECT_EQ(palette->PaletteSize, 0);
    EXPECT_EQ(palette->MipCount, 0);

    const TexturePtr typed =
        LoadImage(ByteBuilder().U16(TextureType::ARGB8888).Tag("CGVA", 100, {7, 0, 0, 0}).PadTo(32, 0x11).Data());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->Type, TextureType::ARGB8888);
    EXPECT_EQ(typed->AvgColor, 7u);
    EXPECT_EQ(typed->MipCount, 0);
}

TEST(ContainerHeader, HeaderOnlyLoadKeepsMipCountMinusOne) {
    const TexturePtr t = LoadImage(
        ByteBuilder().U16(TextureType::ARGB8888).ValueTag("GALF", 1).U16(0).Level(2, 2, Pixels8888).Data(), 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::ARGB8888);
    EXPECT_EQ(t->AlphaFlag, 1u);
    EXPECT_EQ(t->MipCount, -1);
    EXPECT_FALSE(t->Mipmaps[0]);
}

}  // namespace
