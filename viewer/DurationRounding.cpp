#include "viewer/DurationRounding.h"

#include <cmath>

namespace {
constexpr long double ShortestDuration = 0.00001L;
constexpr long double DecimalScale = 10000.0L;
}  // namespace

// Ties go to even through nearbyint in the default rounding mode. Only spans
// whose binary value is exactly halfway (such as 1/32 ms) are ties: a decimal
// like 0.00005 is held slightly above its written value and rounds up.
// The final division is done in double so that the result is the double
// nearest to the four-decimal value, not a doubly rounded one.
double MeasuredDuration(double first, double second) {
    const long double span = static_cast<long double>(second) - static_cast<long double>(first);
    if (!(span >= ShortestDuration)) return 0.0;
    const long double tenThousandths = std::nearbyint(span * DecimalScale);
    return static_cast<double>(tenThousandths) / static_cast<double>(DecimalScale);
}
