#include "viewer/DurationRounding.h"

#include <gtest/gtest.h>

namespace {

struct DurationCase {
    double first;
    double second;
    double expected;
};

TEST(MeasuredDuration, RoundsToFourDecimalsOrGivesZero) {
    const DurationCase cases[] = {
        {1000.0, 1016.0, 16.0},
        {0.0, 15.5, 15.5},
        {123456789.123, 123456805.123, 16.0},
        {0.0, 1.23456789, 1.2346},
        {0.0, 1.23454999, 1.2345},
        // Exact binary halves of a ten-thousandth go to the even neighbour.
        {0.0, 0.03125, 0.0312},
        {0.0, 0.09375, 0.0938},
        {1.0, 3.03125, 2.0312},
        // 0.00005 and 0.00015 are held just above and just below their
        // decimal values, so they are not ties.
        {0.0, 0.00005, 0.0001},
        {0.0, 0.00015, 0.0001},
        // Too short to show, zero, or running backwards (a clock set back).
        {0.0, 0.00001, 0.0},
        {0.0, 0.000009, 0.0},
        {5.0, 5.0, 0.0},
        {86399990.0, 20.0, 0.0},
        {16.0, 15.0, 0.0},
    };
    for (const DurationCase& c : cases)
        EXPECT_EQ(MeasuredDuration(c.first, c.second), c.expected) << c.first << " -> " << c.second;
}

}  // namespace
