#pragma once

// Milliseconds from a monotonic clock, with sub-millisecond resolution.
double MonotonicMilliseconds();
