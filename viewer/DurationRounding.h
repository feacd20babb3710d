#pragma once

// The duration between two clock readings: rounded to four decimals (ties to
// even) when at least 0.00001 ms, else 0 (a zero or backwards-running span).
double MeasuredDuration(double first, double second);
