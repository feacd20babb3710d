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

// The views beyond the picture above, chosen in the window's Inspect menu.
// The plain view (every channel, white behind) is that picture byte for byte.
//
// One channel alone (Red, Green or Blue): v := the pixel's stored byte of
// that channel (blue byte 0, green byte 1, red byte 2) and the pixel shows
// the grey (v, v, v). Alpha, the display flags and the background play no
// part.
//
// The checkerboard (every channel, ShowAlpha on): the blend above with the
// grey g of the picture pixel in place of white:
//   alpha      := a * k, stored as a double (k = 1/255 rounded to a double)
//   background := trunc((1 - alpha) * g)
//   channel    := trunc(c * alpha + background), c = 0 without ShowRGB
// in extended precision, so g = 255 gives BlendChannel exactly. g is
// CheckerLight or CheckerDark by CheckerGrey of the picture pixel (after
// zoom, counted from the picture's top-left pixel, so the squares keep their
// size on the screen at every zoom). With ShowAlpha off nothing is blended
// and the checkerboard does not show.
enum class ChannelView : uint8_t { All, Red, Green, Blue };

struct DisplayView {
    ChannelView Channel = ChannelView::All;
    bool Checkerboard = false;

    bool Plain() const { return Channel == ChannelView::All && !Checkerboard; }
    bool operator==(const DisplayView&) const = default;
};

constexpr int32_t CheckerSquare = 8;  // picture pixels per side of a square
constexpr uint8_t CheckerLight = 238;
constexpr uint8_t CheckerDark = 204;
static_assert(CheckerDark < CheckerLight && CheckerLight < 255, "two light greys, neither of them white");

// The checker grey behind picture pixel (x, y), x and y >= 0: CheckerLight
// where x / 8 + y / 8 is even (the square at the top-left corner), else
// CheckerDark.
uint8_t CheckerGrey(int32_t x, int32_t y);

// The blend of channel value c at alpha a over the grey g, as above.
// BlendChannelOver(c, a, 255) == BlendChannel(c, a) for every c and a.
uint8_t BlendChannelOver(uint8_t c, uint8_t a, uint8_t grey);

// ComposePixels under a view: `count` BGRA pixels, consecutive at `bgra`,
// which the picture shows at pixels (x, y) to (x + count - 1, y), to
// count * 3 bytes at bgr. The plain view gives exactly ComposePixels's
// bytes. Writes nothing outside those bytes; nothing when count < 1.
void ComposeViewPixels(const uint8_t* bgra, int32_t count, uint8_t* bgr, bool showRGB, bool showAlpha,
                       const DisplayView& view, int32_t x, int32_t y);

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

// Fit to window: the largest double factor f with width * f <= areaWidth and
// height * f <= areaHeight, both products in extended precision, so the
// whole level, scaled, lies inside the area; the picture shown at f is
// trunc(width * f) x trunc(height * f). 0 when a side or the area is below 1.
double FitZoom(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight);
