#include "platform/MonotonicClock.h"

#include <time.h>

// A monotonic clock rather than the time of day: a span measured across
// midnight or a clock change then stays a true span.
double MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}
