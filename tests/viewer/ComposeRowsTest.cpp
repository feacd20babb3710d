#include "viewer/ImageComposition.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Bgr = std::array<int, 3>;

std::vector<uint8_t> Pixels(std::initializer_list<std::array<uint8_t, 4>> bgra) {
    std::vector<uint8_t> bytes;
    for (const auto& p : bgra) bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
}

Bgr PixelAt(const RgbRowTable& rows, int x, int y) {
    const uint8_t* p = rows[y].get() + 3 * x;
    return {p[0], p[1], p[2]};
}

struct FlagCase {
    bool showRGB;
    bool showAlpha;
    std::array<Bgr, 4> expected;
};

// Pixels: opaque, transparent, half (a=128) and a=64, each with distinct
// channels so that a swapped or shifted byte shows. 255 at a=64 gives 254:
// 255 * alpha falls a hair short of 64.
TEST(ComposeRows, AppliesEachCombinationOfFlags) {
    const auto bgra = Pixels({{10, 20, 30, 255}, {40, 50, 60, 0}, {200, 100, 0, 128}, {100, 200, 255, 64}});
    const FlagCase cases[] = {
        {true, true, {{{10, 20, 30}, {255, 255, 255}, {227, 177, 127}, {216, 241, 254}}}},
        {true, false, {{{10, 20, 30}, {40, 50, 60}, {200, 100, 0}, {100, 200, 255}}}},
        {false, true, {{{0, 0, 0}, {255, 255, 255}, {127, 127, 127}, {191, 191, 191}}}},
        {false, false, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}},
    };
    for (const FlagCase& fc : cases) {
        SCOPED_TRACE(testing::Message() << "rgb=" << fc.showRGB << " alpha=" << fc.showAlpha);
        // The same four pixels as one row and as a column of four rows.
        for (const auto& [w, h] : {std::pair{4, 1}, std::pair{1, 4}}) {
            const RgbRowTable rows = ComposeRows(bgra.data(), w, h, fc.showRGB, fc.showAlpha);
            ASSERT_EQ(rows.size(), static_cast<size_t>(h));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(PixelAt(rows, w == 4 ? i : 0, w == 4 ? 0 : i), fc.expected[i])
                    << "pixel " << i << " of " << w << "x" << h;
        }
    }
}

// Rows are W * 3 bytes taken from consecutive W * 4 byte source rows; widths
// 1 and 2 exercise the last pixel of a row, which is written differently.
TEST(ComposeRows, LaysOutEveryPixelOfEveryRow) {
    for (const int width : {1, 2, 3, 7}) {
        const int height = 3;
        std::vector<uint8_t> bgra;
        for (int i = 0; i < width * height; ++i)
            bgra.insert(bgra.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i + 50),
                                     static_cast<uint8_t>(i + 100), static_cast<uint8_t>(i % 2 ? 255 : 128)});
        for (const bool showAlpha : {false, true}) {
            const RgbRowTable rows = ComposeRows(bgra.data(), width, height, true, showAlpha);
            ASSERT_EQ(rows.size(), static_cast<size_t>(height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t* src = &bgra[4 * (y * width + x)];
                    const Bgr expected = showAlpha ? Bgr{BlendChannel(src[0], src[3]), BlendChannel(src[1], src[3]),
                                                         BlendChannel(src[2], src[3])}
                                                   : Bgr{src[0], src[1], src[2]};
                    EXPECT_EQ(PixelAt(rows, x, y), expected)
                        << "w=" << width << " x=" << x << " y=" << y << " alpha=" << showAlpha;
                }
        }
    }
}

// One row per alpha, every channel value in every channel position, in rows
// long enough for the wide blocks and with a ragged end.
TEST(ComposeRows, BlendsEveryAlphaAndChannelPairLikeBlendChannel) {
    const int width = 259;
    const int height = 256;
    std::vector<uint8_t> bgra;
    for (int a = 0; a < height; ++a)
        for (int x = 0; x < width; ++x)
            bgra.insert(bgra.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(x * 7 + 3),
                                     static_cast<uint8_t>(255 - x), static_cast<uint8_t>(a)});
    for (const bool showRGB : {true, false}) {
        const RgbRowTable rows = ComposeRows(bgra.data(), width, height, showRGB, true);
        ASSERT_EQ(rows.size(), static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* src = &bgra[4 * (y * width + x)];
                const auto channel = [&](int i) {
                    return static_cast<int>(BlendChannel(showRGB ? src[i] : 0, src[3]));
                };
                ASSERT_EQ(PixelAt(rows, x, y), (Bgr{channel(0), channel(1), channel(2)}))
                    << "x=" << x << " a=" << y << " rgb=" << showRGB;
            }
    }
}

TEST(ComposeRows, OpaqueLevelKeepsItsColoursAndTransparentLevelIsWhite) {
    std::vector<uint8_t> opaque, transparent;
    for (int i = 0; i < 16; ++i) {
        opaque.insert(opaque.end(),
                      {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), 255});
        transparent.insert(transparent.end(), {static_cast<uint8_t>(i * 16), 0, 9, 0});
    }
    const RgbRowTable shownOpaque = ComposeRows(opaque.data(), 4, 4, true, true);
    const RgbRowTable shownTransparent = ComposeRows(transparent.data(), 4, 4, true, true);
    for (int i = 0; i < 16; ++i) {
        const uint8_t* p = &opaque[4 * i];
        EXPECT_EQ(PixelAt(shownOpaque, i % 4, i / 4), (Bgr{p[0], p[1], p[2]}));
        EXPECT_EQ(PixelAt(shownTransparent, i % 4, i / 4), (Bgr{255, 255, 255}));
    }
}

TEST(ComposeRows, NoPixelsGiveNoRows) {
    const auto bgra = Pixels({{1, 2, 3, 4}});
    EXPECT_TRUE(ComposeRows(bgra.data(), 0, 1, true, true).empty());
    EXPECT_TRUE(ComposeRows(bgra.data(), 1, 0, true, true).empty());
    EXPECT_TRUE(ComposeRows(bgra.data(), -1, 1, true, true).empty());
    EXPECT_TRUE(ComposeRows(bgra.data(), 1, -5, true, true).empty());
    EXPECT_TRUE(ComposeRows(nullptr, 1, 1, true, true).empty());
}

}  // namespace
