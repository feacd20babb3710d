#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// The picture on show as 24-bit rows: one owned array per scanline, 3 bytes
// per pixel (blue, green, red). Empty means "no rows".
using RgbRowTable = std::vector<std::unique_ptr<uint8_t[]>>;

// Builds H rows of W * 3 bytes from a W x H BGRA level under the display flags:
// colours copied (or 0 without showRGB), then blended over white by alpha.
// All arithmetic follows the 80-bit extended-precision rules exactly.
// A null level or a side below 1 gives no rows.
RgbRowTable ComposeRows(const uint8_t* bgra, int32_t width, int32_t height, bool showRGB, bool showAlpha);

// One row's worth of that composition: `count` BGRA pixels, consecutive at
// `bgra`, to count * 3 bytes at `bgr`, byte for byte as ComposeRows writes
// them. Writes nothing outside those bytes; nothing when count < 1.
void ComposePixels(const uint8_t* bgra, int32_t count, uint8_t* bgr, bool showRGB, bool showAlpha);

// The blend of one channel value c at alpha a: c * alpha + white, truncated.
uint8_t BlendChannel(uint8_t c, uint8_t a);

// trunc(side * factor), evaluated in extended precision.
int32_t ZoomedSide(int32_t side, double factor);

// Nearest-neighbour resample of W x H rows by factor: trunc(W*f) x trunc(H*f)
// rows; positions accumulate 1/factor one addition at a time, as doubles.
// Reads only the rows given and inside them; no rows when a side comes to 0.
RgbRowTable ResampleRows(const RgbRowTable& rows, int32_t width, int32_t height, double factor);

// The source index that each of `count` output pixels along one side samples
// at this factor: step := 1 / factor as a double, position_0 := 0,
// position_i+1 := position_i + step stored as a double (extended-precision
// sums, not i / factor), each truncated and clamped to sourceSide - 1.
// ResampleRows samples exactly these columns and rows. Empty when count or
// sourceSide is below 1.
std::vector<int32_t> SamplingPositions(int32_t count, double factor, int32_t sourceSide);

// Zoom steps of 0.1. Return the new zoom or, when the step is refused (a side
// would fall below 2 or exceed 4096 pixels), the step taken back by adding or
// subtracting 0.1 again: the old zoom, except that it can differ in the last
// bit (a refused Size In from 7.9999999999999885 gives 7.9999999999999893).
double ZoomStepIn(double zoom, int32_t width, int32_t height);
double ZoomStepOut(double zoom, int32_t width, int32_t height);
