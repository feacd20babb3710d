#include "viewer/ImageComposition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The blend factor as stored: a * (1/255 rounded to a double), as a double.
double StoredAlpha(int a) { return static_cast<double>(static_cast<long double>(a) * (1.0 / 255.0)); }

// White level of an alpha, read back through a black channel.
int WhiteOf(int a) { return BlendChannel(0, static_cast<uint8_t>(a)); }

struct WorkedBlend {
    int a;
    int c;
    int white;
    int result;
};

TEST(BlendChannel, MatchesWorkedValues) {
    const WorkedBlend cases[] = {
        {128, 200, 127, 227}, {127, 200, 127, 226}, {51, 0, 203, 203}, {1, 255, 254, 254}, {64, 100, 191, 216},
    };
    for (const WorkedBlend& w : cases) {
        SCOPED_TRACE(testing::Message() << "a=" << w.a << " c=" << w.c);
        EXPECT_EQ(WhiteOf(w.a), w.white);
        EXPECT_EQ(BlendChannel(static_cast<uint8_t>(w.c), static_cast<uint8_t>(w.a)), w.result);
    }
}

TEST(BlendChannel, OpaqueKeepsColourAndTransparentIsWhite) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(BlendChannel(static_cast<uint8_t>(c), 255), c);
        EXPECT_EQ(BlendChannel(static_cast<uint8_t>(c), 0), 255);
    }
}

// alpha * 255 is exact in extended precision (53 + 8 significant bits), so
// the comparison with a tells exactly whether the stored alpha exceeds a/255.
TEST(BlendChannel, WhiteDropsByOneExactlyWhereAlphaExceedsItsFraction) {
    std::vector<int> dropped;
    for (int a = 0; a < 256; ++a) {
        const bool above = static_cast<long double>(StoredAlpha(a)) * 255.0L > a;
        EXPECT_EQ(WhiteOf(a), above ? 254 - a : 255 - a) << "a=" << a;
        if (WhiteOf(a) == 254 - a) dropped.push_back(a);
    }
    EXPECT_EQ(dropped.size(), 87u);
    for (int a : {51, 127, 254}) EXPECT_NE(std::find(dropped.begin(), dropped.end(), a), dropped.end()) << "a=" << a;
}

TEST(BlendChannel, EveryPairFollowsTheExtendedPrecisionFormula) {
    for (int a = 0; a < 256; ++a) {
        const double alpha = StoredAlpha(a);
        const long double white = static_cast<int>((1.0L - alpha) * 255.0L);
        for (int c = 0; c < 256; ++c) {
            const int expected = static_cast<int>(static_cast<long double>(c) * alpha + white);
            ASSERT_EQ(BlendChannel(static_cast<uint8_t>(c), static_cast<uint8_t>(a)), expected)
                << "a=" << a << " c=" << c;
        }
    }
}

}  // namespace
