// Each pixel format's worked values, taken through a whole file load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "tests/codec/fixtures/Bgra.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LoadedTexture.h"
#include "tests/codec/fixtures/LzssStream.h"

namespace {

using ruvo_test::Bgra;
using ruvo_test::ByteBuilder;
using ruvo_test::LiteralStream;
using ruvo_test::LoadImage;
using ruvo_test::LzssStream;
using ruvo_test::Pixels;
using ruvo_test::TexturePtr;

// Typed file without tags: code, the skipped palette-count field, one level.
std::vector<uint8_t> TypedFile(uint16_t type, uint16_t width, uint16_t height, const std::vector<uint8_t>& stored) {
    return ByteBuilder().U16(type).U16(0).Level(width, height, stored).PadTo(32).Data();
}

// Palette file without tags: count, entries, 4 skipped bytes, one level.
std::vector<uint8_t> PaletteFile(const std::vector<std::vector<uint8_t>>& entries, uint16_t width, uint16_t height,
                                 const std::vector<uint8_t>& stored) {
    ByteBuilder b;
    b.U16(uint16_t(entries.size()));
    for (const auto& e : entries) b.Bytes(e);
    return b.U32(0xDEADBEEF).Level(width, height, stored).PadTo(32).Data();
}

std::vector<Bgra> TopLevel(const TexturePtr& t) {
    if (!t || t->MipCount < 1 || !t->Mipmaps[0]) return {};
    return Pixels(*t->Mipmaps[0]);
}

struct FormatCase {
    const char* name;
    uint16_t type;
    std::vector<uint8_t> expanded;  // 2x2 pixels as the LZSS stream expands them
    std::vector<Bgra> pixels;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) { return os << c.name; }

class FormatValues : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValues, WorkedValuesThroughALoad) {
    const FormatCase& c = GetParam();
    const TexturePtr t = LoadImage(TypedFile(c.type, 2, 2, LiteralStream(c.expanded)), 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, c.type);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(t->Mipmaps[0]->Width, 2);
    EXPECT_EQ(t->Mipmaps[0]->Height, 2);
    EXPECT_EQ(TopLevel(t), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatValues,
    ::testing::Values(FormatCase{"Argb1555",
                                 TextureType::ARGB1555,
                                 {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x21, 0x04},
                                 {{254, 254, 254, 255}, {254, 254, 254, 0}, {0, 0, 0, 255}, {8, 8, 8, 0}}},
                      // 0x7C00 / 0x03E0 / 0x001F: each field lands in its own channel.
                      FormatCase{"Argb1555Channels",
                                 TextureType::ARGB1555,
                                 {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x4A, 0x29},
                                 {{0, 0, 254, 0}, {0, 254, 0, 0}, {254, 0, 0, 0}, {82, 82, 82, 0}}},
                      FormatCase{"Argb4444",
                                 TextureType::ARGB4444,
                                 {0x21, 0x43, 0xFF, 0xFF, 0x00, 0x00, 0x0F, 0xF0},
                                 {{17, 34, 51, 68}, {255, 255, 255, 255}, {0, 0, 0, 0}, {255, 0, 0, 255}}},
                      FormatCase{"IntensityAlpha88",
                                 TextureType::IA88,
                                 {0x40, 0x80, 0x00, 0xFF, 0xFF, 0x00, 0x12, 0x34},
                                 {{64, 64, 64, 128}, {0, 0, 0, 255}, {255, 255, 255, 0}, {0x12, 0x12, 0x12, 0x34}}},
                      FormatCase{"Argb8888Unchanged",
                                 TextureType::ARGB8888,
                                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                 {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelFormatLoad, Argb1555CoversTheWholeFiveBitTable) {
    const uint8_t table[32] = {0,   8,   16,  24,  32,  41,  49,  57,  65,  73,  82,  90,  98,  106, 115, 123,
                               131, 139, 147, 156, 164, 172, 180, 189, 197, 205, 213, 221, 230, 238, 246, 254};
    // 32 x 2: pixel (v, row) has blue v, green 31 - v, red v, alpha bit = row.
    std::vector<uint8_t> raw;
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t v = 0; v < 32; ++v) {
            const uint16_t w = uint16_t(v | (31 - v) << 5 | v << 10 | row << 15);
            raw.push_back(uint8_t(w));
            raw.push_back(uint8_t(w >> 8));
        }
    const TexturePtr t = LoadImage(TypedFile(TextureType::ARGB1555, 32, 2, LiteralStream(raw)), 1);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->MipCount, 1);
    const std::vector<Bgra> px = TopLevel(t);
    ASSERT_EQ(px.size(), 64u);
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t v = 0; v < 32; ++v)
            EXPECT_EQ(px[row * 32 + v], (Bgra{table[v], table[31 - v], table[v], uint8_t(row ? 255 : 0)})) << v;
}

TEST(PixelFormatLoad, LevelBytesAreLzssExpanded) {
    // One pixel as literals, then a reference of distance 4 repeats it three times.
    const std::vector<uint8_t> stored = LzssStream().Literals({10, 20, 30, 40}).Reference(4, 12).Bytes();
    const TexturePtr t = LoadImage(TypedFile(TextureType::ARGB8888, 2, 2, stored), 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(TopLevel(t), std::vector<Bgra>(4, Bgra{10, 20, 30, 40}));
}

TEST(PixelFormatLoad, PixelsTheExpansionDoesNotReachAreZero) {
    struct Case {
        uint16_t type;
        std::vector<uint8_t> expanded;
        std::vector<Bgra> pixels;
    };
    const Case cases[] = {
        {TextureType::ARGB8888, {1, 2, 3, 4, 5}, {{1, 2, 3, 4}, {5, 0, 0, 0}, {}, {}}},
        {TextureType::ARGB1555, {0xFF, 0xFF, 0xFF}, {{254, 254, 254, 255}, {254, 57, 0, 0}, {}, {}}},
        {TextureType::ARGB4444, {0xFF, 0xFF}, {{255, 255, 255, 255}, {}, {}, {}}},
        {TextureType::IA88, {0x40, 0x80, 0x50}, {{64, 64, 64, 128}, {80, 80, 80, 0}, {}, {}}},
    };
    for (const auto& c : cases) {
        const TexturePtr t = LoadImage(TypedFile(c.type, 2, 2, LiteralStream(c.expanded)), 1);
        ASSERT_TRUE(t);
        EXPECT_EQ(TopLevel(t), c.pixels) << std::hex << c.type;
    }
}

TEST(PixelFormatLoad, PaletteIndicesTheExpansionDoesNotReachGiveZeroPixels) {
    // Two of four indices arrive; the other two pixels are not palette entry 0.
    const TexturePtr t = LoadImage(PaletteFile({{1, 2, 3}, {4, 5, 6}}, 2, 2, LiteralStream({1, 0})), 1);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(TopLevel(t), (std::vector<Bgra>{{4, 5, 6, 255}, {1, 2, 3, 255}, {}, {}}));
}

TEST(PixelFormatLoad, StoredSizeZeroExpandsNothing) {
    for (uint16_t type : {TextureType::ARGB8888, TextureType::ARGB1555, TextureType::ARGB4444, TextureType::IA88}) {
        const TexturePtr t = LoadImage(TypedFile(type, 2, 2, {}), 1);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->MipCount, 1) << std::hex << type;
        EXPECT_EQ(TopLevel(t), std::vector<Bgra>(4)) << std::hex << type;
    }
    const TexturePtr p = LoadImage(PaletteFile({{1, 2, 3}}, 2, 2, {}), 1);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->MipCount, 1);
    EXPECT_EQ(TopLevel(p), std::vector<Bgra>(4));
}

TEST(PixelFormatLoad, PaletteEntriesMagentaKeyAndIndicesOutOfRange) {
    // Index 4 equals PaletteSize and 255 is far above it: both pixels stay 0,
    // while every smaller index is converted on its own.
    const TexturePtr t = LoadImage(
        PaletteFile({{255, 0, 255}, {255, 0, 254}, {0, 0, 0}, {1, 2, 3}}, 3, 2, LiteralStream({0, 1, 2, 3, 4, 255})),
        1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    EXPECT_EQ(t->PaletteSize, 4);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(TopLevel(t),
              (std::vector<Bgra>{{255, 0, 255, 0}, {255, 0, 254, 255}, {0, 0, 0, 255}, {1, 2, 3, 255}, {}, {}}));
}

TEST(PixelFormatLoad, PaletteOf256EntriesReachesTheLastEntry) {
    std::vector<std::vector<uint8_t>> entries;
    std::vector<uint8_t> indices;
    for (int k = 0; k < 256; ++k) {
        entries.push_back({uint8_t(k), uint8_t(255 - k), uint8_t(k ^ 0x55)});
        indices.push_back(uint8_t(255 - k));
    }
    const TexturePtr t = LoadImage(PaletteFile(entries, 16, 16, LiteralStream(indices)), 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    ASSERT_EQ(t->PaletteSize, 256);
    ASSERT_EQ(t->MipCount, 1);
    const std::vector<Bgra> px = TopLevel(t);
    ASSERT_EQ(px.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const int k = 255 - i;
        EXPECT_EQ(px[i], (Bgra{uint8_t(k), uint8_t(255 - k), uint8_t(k ^ 0x55), 255})) << i;
    }
}

TEST(PixelFormatLoad, EmptyPaletteLeavesEveryPixelZero) {
    const TexturePtr t = LoadImage(PaletteFile({}, 2, 2, LiteralStream({0, 0, 1, 2})), 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::Palette);
    EXPECT_EQ(t->PaletteSize, 0);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(TopLevel(t), std::vector<Bgra>(4));
}

// DXT1 block with c0 < c1: with the alpha flag its index 3 is transparent black.
std::vector<uint8_t> Dxt1File(const std::vector<uint8_t>& tags) {
    const std::vector<uint8_t> block = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0xE4, 0xE4, 0xE4};
    return ByteBuilder().U16(TextureType::DXT1).Bytes(tags).U16(0).Level(4, 4, block).PadTo(32).Data();
}

TEST(PixelFormatLoad, Dxt1UsesTheLowByteOfTheAlphaFlag) {
    struct Case {
        const char* name;
        std::vector<uint8_t> tags;
        Bgra index2, index3;
    };
    const Bgra grey85{85, 85, 85, 255}, grey169{169, 169, 169, 255}, grey127{127, 127, 127, 255}, clear{};
    const Case cases[] = {
        {"no flag block", {}, grey85, grey169},
        {"flag 1", ByteBuilder().ValueTag("GALF", 1).Data(), grey127, clear},
        {"flag 256", ByteBuilder().ValueTag("GALF", 256).Data(), grey85, grey169},
        {"flag 0x101", ByteBuilder().ValueTag("GALF", 0x101).Data(), grey127, clear},
    };
    for (const auto& c : cases) {
        const TexturePtr t = LoadImage(Dxt1File(c.tags), 1);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->MipCount, 1) << c.name;
        const std::vector<Bgra> px = TopLevel(t);
        EXPECT_EQ(px[0], (Bgra{0, 0, 0, 255})) << c.name;
        EXPECT_EQ(px[1], (Bgra{254, 254, 254, 255})) << c.name;
        EXPECT_EQ(px[2], c.index2) << c.name;
        EXPECT_EQ(px[3], c.index3) << c.name;
    }
}

TEST(PixelFormatLoad, Dxt5LevelThroughALoad) {
    // a0 = 255, a1 = 0, all alpha indices 2 (219); colour endpoints red and blue.
    const uint64_t alphaBits = 0x492492492492ull;  // sixteen 3-bit fields of value 2
    ByteBuilder block;
    block.U8(255).U8(0);
    for (int i = 0; i < 6; ++i) block.U8(uint8_t(alphaBits >> (8 * i)));
    block.U16(0x001F).U16(0xF800).U32(0x55555555);  // every colour index 1: red
    const TexturePtr t = LoadImage(TypedFile(TextureType::DXT5, 4, 4, block.Data()), 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Type, TextureType::DXT5);
    ASSERT_EQ(t->MipCount, 1);
    EXPECT_EQ(TopLevel(t), std::vector<Bgra>(16, Bgra{0, 0, 254, 219}));
}

TEST(DecodeMipmap, TypeCodeThatNamesNoFormatWritesZeros) {
    for (uint16_t type : {uint16_t(0), uint16_t(0x1234), uint16_t(0x4747 + 1)}) {
        unTextureLoader loader;
        unTexture texture;
        texture.Type = type;
        loader.Texture = &texture;
        unMipmap mip;
        mip.Width = 2;
        mip.Height = 2;
        const std::vector<uint8_t> stored = LiteralStream(std::vector<uint8_t>(16, 0x99));
        loader.DecodeMipmap(&mip, stored.data(), uint32_t(stored.size()));
        ASSERT_TRUE(mip.Data) << type;
        EXPECT_EQ(Pixels(mip), std::vector<Bgra>(4)) << type;
    }
}

TEST(DecodeMipmap, EmptyNonDxtLevelStillGetsData) {
    unTextureLoader loader;
    unTexture texture;
    texture.Type = TextureType::ARGB8888;
    loader.Texture = &texture;
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
        unMipmap mip;
        mip.Width = w;
        mip.Height = h;
        loader.DecodeMipmap(&mip, nullptr, 0);
        EXPECT_TRUE(mip.Data) << w << "x" << h;
    }
}

}  // namespace
