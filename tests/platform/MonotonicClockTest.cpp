#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(MonotonicMilliseconds, NeverRunsBackwards) {
    double previous = MonotonicMilliseconds();
    for (int i = 0; i < 10000; ++i) {
        const double now = MonotonicMilliseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

// A whole-millisecond clock would only ever advance by 1 ms or more.
TEST(MonotonicMilliseconds, ResolvesFractionsOfAMillisecond) {
    double smallestAdvance = 1e300;
    for (int pair = 0; pair < 100; ++pair) {
        const double start = MonotonicMilliseconds();
        double now = start;
        while (now == start) now = MonotonicMilliseconds();
        smallestAdvance = std::min(smallestAdvance, now - start);
    }
    EXPECT_LT(smallestAdvance, 1.0);
}

}  // namespace
