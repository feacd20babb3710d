#include "codec/DxtDecoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/codec/fixtures/Bgra.h"

namespace {

using ruvo_test::Bgra;
using ruvo_test::PixelAt;

constexpr uint8_t FullExpand5[32] = {0,   8,   16,  24,  32,  41,  49,  57,  65,  73,  82,  90,  98,  106, 115, 123,
                                     131, 139, 147, 156, 164, 172, 180, 189, 197, 205, 213, 221, 230, 238, 246, 254};

// A DXT1 block whose four rows all read 0xE4: columns 0..3 take indices 0..3.
std::vector<uint8_t> Dxt1Block(uint16_t c0, uint16_t c1, uint8_t rowByte = 0xE4) {
    return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), rowByte, rowByte, rowByte, rowByte};
}

// A DXT5 block; alpha index of pixel k is alphaIndex(k).
template <typename IndexOf>
std::vector<uint8_t> Dxt5Block(uint8_t a0, uint8_t a1, IndexOf alphaIndex, uint16_t c0, uint16_t c1,
                               uint8_t rowByte = 0xE4) {
    uint64_t bits = 0;
    for (int k = 0; k < 16; ++k) bits |= uint64_t(alphaIndex(k) & 7) << (3 * k);
    std::vector<uint8_t> block = {a0, a1};
    for (int i = 0; i < 6; ++i) block.push_back(uint8_t(bits >> (8 * i)));
    const std::vector<uint8_t> colour = Dxt1Block(c0, c1, rowByte);
    block.insert(block.end(), colour.begin(), colour.end());
    return block;
}

std::vector<uint8_t> AsBytes(const std::unique_ptr<uint8_t[]>& data, size_t count) {
    return std::vector<uint8_t>(data.get(), data.get() + count);
}

// ---- 5:6:5 expansion ----------------------------------------------------------

struct Rgb565Case {
    uint16_t value;
    uint32_t bgr;  // red << 16 | green << 8 | blue
};

TEST(Rgb565To888, EndpointsAndExactGreenProducts) {
    const Rgb565Case cases[] = {
        {0xF800, 0xFE0000},           {0x07E0, 0x00FE00},  {0x001F, 0x0000FE},
        {0xFFFF, 0xFEFEFE},           {0x0000, 0x000000},  {0x0821, 0x080408},  // 1 in every channel: 8, 4, 8
        {25 << 5, 101 << 8},          {50 << 5, 202 << 8},                      // 4.04 x 25 and x 50 are whole numbers
        {9 << 11 | 9, 73 << 16 | 73},
    };
    for (const auto& c : cases) EXPECT_EQ(Rgb565To888(c.value) & 0xFFFFFF, c.bgr) << std::hex << c.value;
}

TEST(Rgb565To888, FullFiveBitTableForRedAndBlue) {
    for (uint32_t v = 0; v < 32; ++v) {
        const uint32_t rgb = Rgb565To888(uint16_t(v << 11 | v));
        EXPECT_EQ(rgb & 0xFF, FullExpand5[v]) << "blue " << v;
        EXPECT_EQ((rgb >> 16) & 0xFF, FullExpand5[v]) << "red " << v;
        EXPECT_EQ((rgb >> 8) & 0xFF, 0u) << "green of " << v;
    }
}

TEST(Rgb565To888, SixBitGreenMatchesTruncatedProduct) {
    for (uint32_t g = 0; g < 64; ++g) EXPECT_EQ((Rgb565To888(uint16_t(g << 5)) >> 8) & 0xFF, (404 * g) / 100) << g;
}

// ---- DXT1 colour modes ---------------------------------------------------------

struct Dxt1ModeCase {
    const char* name;
    uint16_t c0, c1;
    uint8_t flag;
    Bgra colours[4];
};

std::ostream& operator<<(std::ostream& os, const Dxt1ModeCase& c) { return os << c.name; }

class Dxt1Modes : public ::testing::TestWithParam<Dxt1ModeCase> {};

TEST_P(Dxt1Modes, FourColoursOfTheBlock) {
    const Dxt1ModeCase& c = GetParam();
    const std::vector<uint8_t> block = Dxt1Block(c.c0, c.c1);
    const auto out = DecodeDXT1(block.data(), c.flag, 4, 4, 8);
    ASSERT_TRUE(out);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(out.get(), 4, x, y), c.colours[x]) << "pixel " << x << "," << y;
}

constexpr Bgra Clear{0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Blocks, Dxt1Modes,
    ::testing::Values(Dxt1ModeCase{"FlagZeroEqualBlackIsOpaqueEverywhere",
                                   0,
                                   0,
                                   0,
                                   {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}},
                      Dxt1ModeCase{"FlagZeroAscendingStaysFourColour",
                                   0x0000,
                                   0xFFFF,
                                   0,
                                   {{0, 0, 0, 255}, {254, 254, 254, 255}, {85, 85, 85, 255}, {169, 169, 169, 255}}},
                      Dxt1ModeCase{"FlagZeroDescending",
                                   0xFFFF,
                                   0x0000,
                                   0,
                                   {{254, 254, 254, 255}, {0, 0, 0, 255}, {169, 169, 169, 255}, {85, 85, 85, 255}}},
                      Dxt1ModeCase{"FlagSetDescendingStaysFourColour",
                                   0xFFFF,
                                   0x0000,
                                   1,
                                   {{254, 254, 254, 255}, {0, 0, 0, 255}, {169, 169, 169, 255}, {85, 85, 85, 255}}},
                      Dxt1ModeCase{"FlagSetAscendingIsThreeColour",
                                   0x0000,
                                   0xFFFF,
                                   1,
                                   {{0, 0, 0, 255}, {254, 254, 254, 255}, {127, 127, 127, 255}, Clear}},
                      Dxt1ModeCase{"FlagSetEqualIsThreeColour",
                                   0x001F,
                                   0x001F,
                                   1,
                                   {{254, 0, 0, 255}, {254, 0, 0, 255}, {254, 0, 0, 255}, Clear}},
                      Dxt1ModeCase{"AnyNonZeroFlagAllowsThreeColour",
                                   0x0000,
                                   0x0001,
                                   0x80,
                                   {{0, 0, 0, 255}, {8, 0, 0, 255}, {4, 0, 0, 255}, Clear}},
                      // Channels interpolate separately: red 254 -> 0 while blue 0 -> 254.
                      Dxt1ModeCase{"ChannelsInterpolateSeparately",
                                   0xF800,
                                   0x001F,
                                   0,
                                   {{0, 0, 254, 255}, {254, 0, 0, 255}, {85, 0, 169, 255}, {169, 0, 85, 255}}},
                      // Three-colour midpoint truncates per channel: (254 + 8) / 2 = 131, (0 + 4) / 2 = 2.
                      Dxt1ModeCase{"ThreeColourMidpointTruncates",
                                   0x0821,
                                   0xF81F,
                                   1,
                                   {{8, 4, 8, 255}, {254, 0, 254, 255}, {131, 2, 131, 255}, Clear}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeDXT1, RowByteMapsColumnsToBitPairs) {
    // Rows 0xE4, 0x1B, 0x00, 0xFF: indices 0123, 3210, 0000, 3333.
    std::vector<uint8_t> block = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0x1B, 0x00, 0xFF};
    const auto out = DecodeDXT1(block.data(), 0, 4, 4, 8);
    const uint8_t grey[4] = {0, 254, 85, 169};
    const int indices[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 0, 0}, {3, 3, 3, 3}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t v = grey[indices[y][x]];
            EXPECT_EQ(PixelAt(out.get(), 4, x, y), (Bgra{v, v, v, 255})) << x << "," << y;
        }
}

// ---- DXT5 alpha tables ---------------------------------------------------------

struct AlphaCase {
    uint8_t a0, a1;
    uint8_t table[8];
};

TEST(DecodeDXT5, AlphaTables) {
    const AlphaCase cases[] = {
        {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {200, 10, {200, 10, 173, 146, 119, 91, 64, 37}},
        {10, 200, {10, 200, 48, 86, 124, 162, 0, 255}},
        {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},  // equal endpoints: six-value table
        {0, 0, {0, 0, 0, 0, 0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        // Pixel k takes alpha index k % 8, so each table entry shows twice.
        const std::vector<uint8_t> block = Dxt5Block(
            c.a0, c.a1, [](int k) { return k % 8; }, 0, 0);
        const auto out = DecodeDXT5(block.data(), 4, 4, 16);
        ASSERT_TRUE(out);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(out[size_t(k) * 4 + 3], c.table[k % 8])
                << "a0 " << int(c.a0) << " a1 " << int(c.a1) << " k " << k;
    }
}

TEST(DecodeDXT5, ColourPartIsAlwaysFourColour) {
    // c0 < c1 would be three-colour in DXT1; here index 3 is an opaque-looking
    // colour whose alpha comes from the alpha table alone.
    const std::vector<uint8_t> block = Dxt5Block(
        77, 77, [](int) { return 0; }, 0x0000, 0xFFFF);
    const auto out = DecodeDXT5(block.data(), 4, 4, 16);
    const Bgra expected[4] = {{0, 0, 0, 77}, {254, 254, 254, 77}, {85, 85, 85, 77}, {169, 169, 169, 77}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(out.get(), 4, x, y), expected[x]) << x << "," << y;
}

TEST(DecodeDXT5, AlphaIndicesSpanByteBoundaries) {
    // Indices 7,6,5,...: the 3-bit fields straddle the bytes of the 48-bit field.
    const std::vector<uint8_t> block = Dxt5Block(
        255, 0, [](int k) { return 7 - k % 8; }, 0, 0);
    const auto out = DecodeDXT5(block.data(), 4, 4, 16);
    const uint8_t table[8] = {255, 0, 219, 182, 146, 109, 73, 36};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(out[size_t(k) * 4 + 3], table[7 - k % 8]) << k;
}

// ---- Block placement and the size check ---------------------------------------

TEST(DecodeDXT5, FourBlocksOfAn8x8LevelGoLeftToRightThenDown) {
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> data;
    for (int b = 0; b < 4; ++b) {
        const auto block = Dxt5Block(
            uint8_t(10 * (b + 1)), uint8_t(10 * (b + 1)), [](int) { return 0; }, colours[b], colours[b], 0x00);
        data.insert(data.end(), block.begin(), block.end());
    }
    const auto out = DecodeDXT5(data.data(), 8, 8, 64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int b = (y / 4) * 2 + x / 4;
            const uint32_t rgb = Rgb565To888(colours[b]);
            const Bgra expected{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), uint8_t(10 * (b + 1))};
            EXPECT_EQ(PixelAt(out.get(), 8, x, y), expected) << x << "," << y;
        }
}

struct WrongSizeCase {
    bool dxt5;
    int32_t width, height;
    uint32_t size;
};

TEST(DxtDecoders, ByteCountOtherThanExpectedGivesZeroBuffer) {
    const WrongSizeCase cases[] = {
        {false, 8, 8, 31}, {false, 8, 8, 33}, {false, 8, 8, 0}, {false, 4, 4, 16},
        {true, 8, 8, 63},  {true, 8, 8, 65},  {true, 8, 8, 32}, {true, 4, 4, 0},
    };
    for (const auto& c : cases) {
        // Opaque white blocks, so a decoded block could not pass for zeros.
        std::vector<uint8_t> data(c.size, 0xFF);
        const auto out = c.dxt5 ? DecodeDXT5(data.data(), c.width, c.height, c.size)
                                : DecodeDXT1(data.data(), 1, c.width, c.height, c.size);
        ASSERT_TRUE(out);
        const size_t bytes = size_t(c.width) * c.height * 4;
        EXPECT_EQ(AsBytes(out, bytes), std::vector<uint8_t>(bytes, 0))
            << (c.dxt5 ? "DXT5 " : "DXT1 ") << c.width << "x" << c.height << " size " << c.size;
    }
}

// ---- Levels that are not whole blocks -------------------------------------------

struct PartialLevelCase {
    const char* name;
    bool dxt5;
    int32_t width, height;
    int decodedBlocks;  // whole blocks inside the stored bytes that touch the level
};

std::ostream& operator<<(std::ostream& os, const PartialLevelCase& c) { return os << c.name; }

class PartialLevels : public ::testing::TestWithParam<PartialLevelCase> {};

// Block b is one solid colour with green = 4 * (b + 1) and (DXT5) alpha = 200 + b.
TEST_P(PartialLevels, OnlyWholeBlocksInsideTheLevelAreWritten) {
    const PartialLevelCase& c = GetParam();
    const int64_t pixels = int64_t(c.width) * c.height;
    const uint32_t size = uint32_t(c.dxt5 ? pixels : pixels / 2);
    const int blockBytes = c.dxt5 ? 16 : 8;
    std::vector<uint8_t> data;
    for (uint32_t b = 0; data.size() + blockBytes <= size; ++b) {
        const uint16_t colour = uint16_t((b + 1) << 5);
        const auto block = c.dxt5 ? Dxt5Block(
                                        uint8_t(200 + b), uint8_t(200 + b), [](int) { return 0; }, colour, colour, 0)
                                  : Dxt1Block(colour, colour, 0x00);
        data.insert(data.end(), block.begin(), block.end());
    }
    data.resize(size, 0xFF);  // a trailing partial block, if any, must be ignored
    const auto out =
        c.dxt5 ? DecodeDXT5(data.data(), c.width, c.height, size) : DecodeDXT1(data.data(), 1, c.width, c.height, size);
    ASSERT_TRUE(out);
    const int across = (c.width + 3) / 4;
    int seen = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const int b = (y / 4) * across + x / 4;
            Bgra expected{};
            if (b < c.decodedBlocks) {
                expected =
                    Bgra{0, uint8_t(Rgb565To888(uint16_t((b + 1) << 5)) >> 8), 0, uint8_t(c.dxt5 ? 200 + b : 255)};
                seen = std::max(seen, b + 1);
            }
            ASSERT_EQ(PixelAt(out.get(), c.width, x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(seen, c.decodedBlocks);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PartialLevels,
    ::testing::Values(PartialLevelCase{"Dxt1_6x6", false, 6, 6, 2}, PartialLevelCase{"Dxt1_1x1", false, 1, 1, 0},
                      PartialLevelCase{"Dxt1_2x2", false, 2, 2, 0}, PartialLevelCase{"Dxt1_4x2", false, 4, 2, 0},
                      PartialLevelCase{"Dxt1_8x2", false, 8, 2, 1}, PartialLevelCase{"Dxt1_1x16", false, 1, 16, 1},
                      PartialLevelCase{"Dxt1_10x7", false, 10, 7, 4}, PartialLevelCase{"Dxt1_12x12", false, 12, 12, 9},
                      PartialLevelCase{"Dxt5_6x6", true, 6, 6, 2}, PartialLevelCase{"Dxt5_1x1", true, 1, 1, 0},
                      PartialLevelCase{"Dxt5_2x2", true, 2, 2, 0}, PartialLevelCase{"Dxt5_4x2", true, 4, 2, 0},
                      PartialLevelCase{"Dxt5_8x2", true, 8, 2, 1}, PartialLevelCase{"Dxt5_6x10", true, 6, 10, 3},
                      PartialLevelCase{"Dxt5_3x20", true, 3, 20, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A level taken band by band, each band from only its own stored bytes into
// a buffer of only its rows (exactly sized, so a read or write outside them
// shows under the address sanitizer): the rows of the whole decode.
TEST(DxtDecoders, BandsFromTheirOwnBytesEqualTheWholeLevel) {
    struct Case {
        bool dxt5;
        int32_t width, height;
        int32_t sizeChange;  // from the expected size: not 0 gives zeros
    };
    const Case cases[] = {
        {false, 8, 8, 0}, {true, 16, 12, 0}, {true, 12, 10, 0}, {false, 10, 7, 0},
        {true, 6, 6, 0},  {false, 1, 9, 0},  {true, 8, 8, -1},  {false, 16, 8, 1},
    };
    uint32_t seed = 7;
    for (const Case& c : cases) {
        const int64_t pixels = int64_t(c.width) * c.height;
        const uint32_t size = uint32_t((c.dxt5 ? pixels : pixels / 2) + c.sizeChange);
        std::vector<uint8_t> stored(size);
        for (uint8_t& b : stored) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        const auto whole = c.dxt5 ? DecodeDXT5(stored.data(), c.width, c.height, size)
                                  : DecodeDXT1(stored.data(), 1, c.width, c.height, size);
        ASSERT_TRUE(whole);
        const uint32_t blockRows = DxtBlockRows(c.height);
        for (uint32_t step : {1u, 2u, 3u}) {
            for (uint32_t first = 0; first < blockRows; first += step) {
                const uint32_t end = std::min(blockRows, first + step);
                SCOPED_TRACE((c.dxt5 ? "DXT5 " : "DXT1 ") + std::to_string(c.width) + "x" + std::to_string(c.height) +
                             " size " + std::to_string(size) + " block rows " + std::to_string(first) + "-" +
                             std::to_string(end));
                uint64_t offset = 0, length = 0;
                const bool own = DxtBandBytes(c.dxt5, c.width, c.height, size, first, end, offset, length);
                ASSERT_EQ(own, c.sizeChange == 0);
                ASSERT_LE(offset + length, size);
                std::vector<uint8_t> bytes(stored.begin() + ptrdiff_t(offset),
                                           stored.begin() + ptrdiff_t(offset + length));
                const int32_t firstRow = int32_t(first) * 4, endRow = std::min(int32_t(end) * 4, c.height);
                const size_t rowBytes = size_t(c.width) * 4;
                std::vector<uint8_t> band(size_t(endRow - firstRow) * rowBytes, 0xCC);
                if (c.dxt5)
                    DecodeDXT5Band(own ? bytes.data() : nullptr, c.width, c.height, size, band.data(), first, end);
                else
                    DecodeDXT1Band(own ? bytes.data() : nullptr, 1, c.width, c.height, size, band.data(), first, end);
                const std::vector<uint8_t> expected(whole.get() + size_t(firstRow) * rowBytes,
                                                    whole.get() + size_t(endRow) * rowBytes);
                EXPECT_EQ(band, expected);
            }
        }
    }
}

TEST(DxtDecoders, EmptyLevelsDecodeNoBlock) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 8}, std::pair{8, 0}}) {
        EXPECT_TRUE(DecodeDXT1(nullptr, 1, w, h, 0)) << w << "x" << h;
        EXPECT_TRUE(DecodeDXT5(nullptr, w, h, 0)) << w << "x" << h;
    }
}

TEST(DxtDecoders, WidthsAbove32767AreNotTruncatedToSixteenBits) {
    // 32772 x 4 DXT1: 8193 blocks in one band; the last one starts at x = 32768.
    const int32_t width = 32772;
    const uint32_t size = uint32_t(width * 4 / 2);
    std::vector<uint8_t> data(size, 0);
    const auto last = Dxt1Block(0xF800, 0xF800, 0x00);
    std::copy(last.begin(), last.end(), data.end() - 8);
    const auto out = DecodeDXT1(data.data(), 0, width, 4, size);
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out.get(), width, 32767, 3), (Bgra{0, 0, 0, 255}));
    for (int x = 32768; x < width; ++x) EXPECT_EQ(PixelAt(out.get(), width, x, 3), (Bgra{0, 0, 254, 255})) << x;
}

TEST(DxtDecoders, LevelsAboveThePixelLimitAreRefused) {
    // 65535 x 65535 claims 4 billion pixels; no buffer is made for it.
    EXPECT_FALSE(DecodeDXT1(nullptr, 0, 65535, 65535, 0));
    EXPECT_FALSE(DecodeDXT5(nullptr, 65535, 65535, 0));
}

}  // namespace
