#include <gtest/gtest.h>

#include <vector>

#include "tools/encoder/MipChain.h"

using namespace sample_encoder;

namespace {

TEST(MipChain, BoxFilterRoundsTheMeanOfEachSquare) {
    // One 2x2 square per channel case: sums 1, 2, 3, 1020 average to 0, 1, 1, 255.
    BgraImage image(2, 2);
    image.Pixels = {0, 0, 0, 255, 1, 1, 1, 255, 0, 0, 1, 255, 0, 1, 1, 255};
    const BgraImage half = Downsample(image, MipFilter::Box);
    ASSERT_EQ(half.Width, 1);
    ASSERT_EQ(half.Height, 1);
    EXPECT_EQ(half.Pixels, (std::vector<uint8_t>{0, 1, 1, 255}));
}

TEST(MipChain, OddEdgeIsDroppedAndPointTakesTopLeft) {
    BgraImage image(5, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) image.At(x, y)[0] = static_cast<uint8_t>(10 * y + x);
    const BgraImage box = Downsample(image, MipFilter::Box);
    const BgraImage point = Downsample(image, MipFilter::Point);
    ASSERT_EQ(box.Width, 2);
    ASSERT_EQ(box.Height, 1);
    EXPECT_EQ(box.At(0, 0)[0], (0 + 1 + 10 + 11 + 2) / 4);
    EXPECT_EQ(box.At(1, 0)[0], (2 + 3 + 12 + 13 + 2) / 4);
    EXPECT_EQ(point.At(0, 0)[0], 0);
    EXPECT_EQ(point.At(1, 0)[0], 2);
}

TEST(MipChain, StopsAtTheMinimumSizeOrTheLevelLimit) {
    struct Case {
        int32_t w, h;
        int maxLevels, minSize;
        std::vector<int32_t> widths;
    };
    const Case cases[] = {
        {256, 256, 16, 4, {256, 128, 64, 32, 16, 8, 4}},
        {64, 16, 16, 4, {64, 32, 16}},  // the height reaches 4 first
        {6, 4, 16, 2, {6, 3}},
        {128, 128, 3, 2, {128, 64, 32}},
        {2, 2, 5, 4, {2}},  // the top level is kept even below the minimum
        {8, 8, 0, 2, {}},
    };
    for (const Case& c : cases) {
        const std::vector<BgraImage> chain = BuildMipChain(BgraImage(c.w, c.h), c.maxLevels, c.minSize, MipFilter::Box);
        std::vector<int32_t> widths;
        for (const BgraImage& level : chain) widths.push_back(level.Width);
        EXPECT_EQ(widths, c.widths) << c.w << "x" << c.h;
    }
}

}  // namespace
