// The views beyond the plain picture, without a window: one channel alone,
// the blend over the checkerboard, and the fit factor -- worked values, the
// stated formulas for every pair, and the picture on show under each view
// at every zoom, composed whole, in parts and in bands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "viewer/ImageComposition.h"
#include "viewer/ShownPicture.h"

namespace {

struct WorkedBlend {
    int c;
    int a;
    int grey;
    int result;
};

// alpha(128) = 0.50196..., so (1 - alpha) * 238 = 118.53 and * 204 = 101.60;
// alpha(64) = 0.25098..., (1 - alpha) * 238 = 178.27 and * 204 = 152.80.
TEST(BlendChannelOver, MatchesWorkedValues) {
    const WorkedBlend cases[] = {
        {200, 128, 238, 218}, {200, 128, 204, 201}, {100, 128, 238, 168}, {100, 128, 204, 151},
        {0, 128, 238, 118},   {0, 128, 204, 101},   {100, 64, 238, 203},  {100, 64, 204, 177},
        {77, 0, 238, 238},    {77, 0, 204, 204},    {77, 255, 238, 77},   {77, 255, 204, 77},
    };
    for (const WorkedBlend& w : cases)
        EXPECT_EQ(BlendChannelOver(uint8_t(w.c), uint8_t(w.a), uint8_t(w.grey)), w.result)
            << "c=" << w.c << " a=" << w.a << " grey=" << w.grey;
}

TEST(BlendChannelOver, EveryPairFollowsTheFormulaAndWhiteIsThePlainBlend) {
    for (int a = 0; a < 256; ++a) {
        const double alpha = static_cast<double>(static_cast<long double>(a) * (1.0 / 255.0));
        for (const int grey : {int(CheckerLight), int(CheckerDark), 255}) {
            const long double background = static_cast<int>((1.0L - alpha) * static_cast<long double>(grey));
            for (int c = 0; c < 256; ++c) {
                const int expected = static_cast<int>(static_cast<long double>(c) * alpha + background);
                ASSERT_EQ(BlendChannelOver(uint8_t(c), uint8_t(a), uint8_t(grey)), expected)
                    << "c=" << c << " a=" << a << " grey=" << grey;
            }
        }
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ(BlendChannelOver(uint8_t(c), uint8_t(a), 255), BlendChannel(uint8_t(c), uint8_t(a)));
    }
}

TEST(CheckerGrey, EightPixelSquaresLightAtTheTopLeft) {
    const struct {
        int x, y;
        uint8_t grey;
    } cases[] = {{0, 0, CheckerLight}, {7, 7, CheckerLight}, {8, 0, CheckerDark},   {0, 8, CheckerDark},
                 {15, 7, CheckerDark}, {8, 8, CheckerLight}, {16, 3, CheckerLight}, {4095, 0, CheckerDark}};
    for (const auto& c : cases) EXPECT_EQ(CheckerGrey(c.x, c.y), c.grey) << c.x << "," << c.y;
}

// One pixel of each kind: opaque, half, clear, quarter.
const std::vector<uint8_t> FourPixels = {10, 20, 30, 255, 200, 100, 0, 128, 0, 0, 255, 0, 100, 100, 100, 64};

std::vector<uint8_t> ComposedView(const DisplayView& view, bool showRGB, bool showAlpha, int x = 0, int y = 0) {
    std::vector<uint8_t> out(4 * 3 + 1, 0xCD);
    ComposeViewPixels(FourPixels.data(), 4, out.data(), showRGB, showAlpha, view, x, y);
    return out;
}

TEST(ComposeViewPixels, OneChannelAloneIsItsStoredValueAsGrey) {
    const struct {
        ChannelView channel;
        std::vector<uint8_t> greys;
    } cases[] = {{ChannelView::Red, {30, 0, 255, 100}},
                 {ChannelView::Green, {20, 100, 0, 100}},
                 {ChannelView::Blue, {10, 200, 0, 100}}};
    for (const auto& c : cases)
        // Flags and the checkerboard play no part.
        for (const bool showRGB : {true, false})
            for (const bool showAlpha : {true, false})
                for (const bool checker : {false, true}) {
                    std::vector<uint8_t> expected;
                    for (uint8_t v : c.greys) expected.insert(expected.end(), {v, v, v});
                    expected.push_back(0xCD);
                    EXPECT_EQ(ComposedView({c.channel, checker}, showRGB, showAlpha), expected)
                        << int(c.channel) << " rgb=" << showRGB << " alpha=" << showAlpha;
                }
}

TEST(ComposeViewPixels, CheckerboardBlendsOverTheGreyOfEachPictureColumn) {
    // Pixels at columns 6..9 of row 0: two over the light square, two over the dark.
    EXPECT_EQ(ComposedView({ChannelView::All, true}, true, true, 6, 0),
              (std::vector<uint8_t>{10, 20, 30, 218, 168, 118, 204, 204, 204, 177, 177, 177, 0xCD}));
    // Without colours: the alpha as grey over the checker.
    EXPECT_EQ(ComposedView({ChannelView::All, true}, false, true, 6, 0),
              (std::vector<uint8_t>{0, 0, 0, 118, 118, 118, 204, 204, 204, 152, 152, 152, 0xCD}));
    // Without the blend the checkerboard does not show; the plain view is ComposePixels.
    for (const bool showRGB : {true, false})
        for (const bool showAlpha : {true, false}) {
            std::vector<uint8_t> plain(13, 0xCD);
            ComposePixels(FourPixels.data(), 4, plain.data(), showRGB, showAlpha);
            EXPECT_EQ(ComposedView({}, showRGB, showAlpha, 6, 0), plain);
            if (!showAlpha) EXPECT_EQ(ComposedView({ChannelView::All, true}, showRGB, showAlpha, 6, 0), plain);
        }
}

// The picture under a view, pixel by pixel from the formulas: the sampled
// texel's channel, or its blend over the checker grey of the picture pixel.
std::vector<uint8_t> ReferencePixel(const std::vector<uint8_t>& bgra, int width, int column, int row, int x, int y,
                                    const DisplayView& view, bool showRGB, bool showAlpha) {
    const uint8_t* p = &bgra[(size_t(row) * size_t(width) + size_t(column)) * 4];
    switch (view.Channel) {
        case ChannelView::Blue: return {p[0], p[0], p[0]};
        case ChannelView::Green: return {p[1], p[1], p[1]};
        case ChannelView::Red: return {p[2], p[2], p[2]};
        case ChannelView::All: break;
    }
    std::vector<uint8_t> out(3);
    for (int i = 0; i < 3; ++i) {
        const uint8_t c = showRGB ? p[i] : 0;
        out[size_t(i)] = !showAlpha          ? c
                         : view.Checkerboard ? BlendChannelOver(c, p[3], CheckerGrey(x, y))
                                             : BlendChannel(c, p[3]);
    }
    return out;
}

TEST(ShownPictureView, EveryAreaUnderEachViewFollowsTheFormulas) {
    constexpr int Width = 23, Height = 19;
    std::vector<uint8_t> bgra(size_t(Width) * Height * 4);
    for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = uint8_t(i * 37 + (i >> 3) * 11);
    const DisplayView views[] = {
        {ChannelView::All, true}, {ChannelView::Red, false}, {ChannelView::Green, true}, {ChannelView::Blue, false}};
    for (const double factor : {1.0, 2.5, 1.1, 0.5000000000000001})
        for (const DisplayView& view : views)
            for (const bool showRGB : {true, false}) {
                SCOPED_TRACE(testing::Message() << "factor " << factor << " channel " << int(view.Channel)
                                                << " checker " << view.Checkerboard << " rgb " << showRGB);
                const ComposedLevel level(bgra.data(), Width, Height, showRGB, true, view);
                const ShownPicture picture(level, factor);
                const int w = picture.Width(), h = picture.Height();
                const std::vector<int32_t> columns =
                    factor == 1 ? std::vector<int32_t>() : SamplingPositions(w, factor, Width);
                const std::vector<int32_t> rows =
                    factor == 1 ? std::vector<int32_t>() : SamplingPositions(h, factor, Height);
                // Areas that start inside a square, so the checker's phase
                // comes from the picture, not from the area.
                for (const bool inBands : {false, true})
                    for (const auto& [ax, ay] : {std::pair{0, 0}, std::pair{3, 5}}) {
                        const int aw = w - ax, ah = h - ay;
                        const size_t stride = size_t(aw) * 3 + 1;
                        std::vector<uint8_t> out(stride * size_t(ah), 0xCD);
                        if (inBands) picture.ComposeAreaInBands(ax, ay, aw, ah, out.data(), stride);
                        else picture.ComposeArea(ax, ay, aw, ah, out.data(), stride);
                        for (int y = ay; y < h; ++y)
                            for (int x = ax; x < w; ++x) {
                                const int column = factor == 1 ? x : columns[size_t(x)];
                                const int row = factor == 1 ? y : rows[size_t(y)];
                                const uint8_t* got = &out[size_t(y - ay) * stride + size_t(x - ax) * 3];
                                ASSERT_EQ(std::vector<uint8_t>(got, got + 3),
                                          ReferencePixel(bgra, Width, column, row, x, y, view, showRGB, true))
                                    << "pixel " << x << "," << y << " area at " << ax << "," << ay;
                            }
                    }
                ShownPicture::Texel texel;
                ASSERT_TRUE(picture.TexelAt(w - 1, h - 1, texel));
                EXPECT_EQ(texel.Column, factor == 1 ? w - 1 : columns.back());
                EXPECT_EQ(texel.Row, factor == 1 ? h - 1 : rows.back());
                EXPECT_EQ(std::memcmp(texel.Bgra, &bgra[(size_t(texel.Row) * Width + size_t(texel.Column)) * 4], 4), 0);
                EXPECT_FALSE(picture.TexelAt(w, 0, texel));
                EXPECT_FALSE(picture.TexelAt(0, -1, texel));
            }
}

TEST(FitZoom, LargestFactorAtWhichTheWholeLevelFits) {
    const struct {
        int width, height, areaWidth, areaHeight;
        double factor;
    } cases[] = {
        {2048, 1024, 800, 500, 0.390625},  // the width decides, exactly
        {1024, 2048, 800, 500, 0.244140625},
        {16, 8, 800, 500, 50},  // a small level is enlarged
        {800, 500, 800, 500, 1},
        {4, 4, 0, 500, 0},
        {0, 4, 800, 500, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitZoom(c.width, c.height, c.areaWidth, c.areaHeight), c.factor)
            << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight;

    // 500 / 3 is no double: the factor is the largest one with 3 * f <= 500,
    // and the picture is then 499 pixels wide (3 * f falls just short of 500).
    const double third = FitZoom(3, 1, 500, 500);
    EXPECT_LE(3.0L * third, 500.0L);
    EXPECT_GT(3.0L * std::nextafter(third, 1000.0), 500.0L);
    EXPECT_EQ(ZoomedSide(3, third), 499);
    EXPECT_EQ(ZoomedSide(1, third), 166);
}

}  // namespace
