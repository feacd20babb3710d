#include "viewer/ImageComposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

double StepsIn(double zoom, int count, int32_t side = 100) {
    for (int i = 0; i < count; ++i) zoom = ZoomStepIn(zoom, side, side);
    return zoom;
}

double StepsOut(double zoom, int count, int32_t side = 100) {
    for (int i = 0; i < count; ++i) zoom = ZoomStepOut(zoom, side, side);
    return zoom;
}

TEST(ZoomStep, DriftsFromTheDecimalValuesAsTheDoubleStepsAddUp) {
    EXPECT_EQ(StepsIn(1.0, 1), 1.1);
    EXPECT_EQ(StepsIn(1.0, 10), 2.000000000000001);
    EXPECT_EQ(StepsOut(1.0, 5), 0.5000000000000001);
    EXPECT_EQ(StepsOut(StepsIn(1.0, 10), 10), 1.0);
    EXPECT_EQ(StepsIn(StepsOut(1.0, 1), 1), 1.0);
}

TEST(ZoomStep, SizeInStopsBeforeASideExceeds4096) {
    double zoom = 1.0;
    for (int step = 1; step <= 9; ++step) {
        const double next = ZoomStepIn(zoom, 2048, 2048);
        ASSERT_NE(next, zoom) << "step " << step;
        zoom = next;
    }
    EXPECT_EQ(zoom, 1.9000000000000008);
    EXPECT_EQ(ZoomedSide(2048, zoom), 3891);
    EXPECT_EQ(ZoomStepIn(zoom, 2048, 2048), zoom);
    // Only the larger side decides; the limit itself is allowed.
    EXPECT_EQ(ZoomStepIn(zoom, 16, 2048), zoom);
    EXPECT_EQ(ZoomStepIn(0.9, 4096, 4096), 1.0);
    EXPECT_EQ(ZoomStepIn(1.0, 4096 - 409, 1), 1.1);
    EXPECT_EQ(ZoomStepIn(1.0, 3724, 1), 1.0);
}

TEST(ZoomStep, SizeOutStopsBeforeASideFallsBelow2) {
    double zoom = 1.0;
    for (int step = 1; step <= 8; ++step) {
        const double next = ZoomStepOut(zoom, 16, 16);
        ASSERT_NE(next, zoom) << "step " << step;
        zoom = next;
    }
    EXPECT_EQ(zoom, 0.20000000000000015);
    EXPECT_EQ(ZoomedSide(16, zoom), 3);
    EXPECT_EQ(ZoomStepOut(zoom, 16, 16), 0.20000000000000015);
    EXPECT_EQ(ZoomStepOut(zoom, 4096, 16), 0.20000000000000015);
    // A product of exactly 2 is not below 2.
    EXPECT_EQ(ZoomStepOut(0.6, 4, 4), 0.5);
    EXPECT_EQ(ZoomStepOut(1.0, 2, 2), 1.0);
}

// A refused step is undone by the opposite addition, not by restoring the old
// value; near a power of two that lands one bit away from where it started.
TEST(ZoomStep, RefusedStepIsTakenBackByArithmetic) {
    const double nearEight = StepsIn(1.0, 70, 512);
    EXPECT_EQ(nearEight, 7.9999999999999885);
    EXPECT_EQ(ZoomedSide(512, nearEight), 4095);
    const double afterRefusal = ZoomStepIn(nearEight, 512, 512);
    EXPECT_EQ(afterRefusal, 7.9999999999999893);
    EXPECT_EQ(ZoomedSide(512, afterRefusal), 4095);
}

struct SideCase {
    int32_t side;
    double factor;
    int32_t expected;
};

TEST(ZoomedSide, TruncatesTheExtendedPrecisionProduct) {
    const SideCase cases[] = {
        {512, 1.1, 563},
        {2048, 1.9000000000000008, 3891},
        {16, 0.20000000000000015, 3},
        {8, 0.5000000000000001, 4},
        // 10 * 0.3 is 3 in double arithmetic but just under 3 in extended.
        {10, 0.3, 2},
        {-7, 0.5, -3},
        {0, 1.5, 0},
        {1 << 30, 4.0, std::numeric_limits<int32_t>::max()},
        {-(1 << 30), 4.0, std::numeric_limits<int32_t>::min()},
        {5, std::nan(""), 0},
    };
    for (const SideCase& c : cases) EXPECT_EQ(ZoomedSide(c.side, c.factor), c.expected) << c.side << " * " << c.factor;
}

}  // namespace
