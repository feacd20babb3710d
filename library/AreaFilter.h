#pragma once
#include <cstdint>
#include <functional>

// The exact area filter of AreaScale (library/ThumbnailMaker.h), run over
// bands of source rows on every core. Each band reduces its rows across as
// it goes and adds them into the output rows they reach; an output row whose
// source rows all lie in one band is finished there, the few that straddle
// two bands are added up afterwards. Integer sums are exact whatever their
// order, so the result is byte for byte the one of a single pass.
//
// AreaScaleInBands scales a whole width x height BGRA picture in `source`.
// width, height, outWidth and outHeight must be positive, outWidth <= width
// and outHeight <= height.
void AreaScaleInBands(const uint8_t* source, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight,
                      uint8_t* out);

// Writes the pixel rows of units [first, end) into `rows` (width x 4 bytes
// each, no gaps), on whichever thread calls it; false when it cannot.
using ProduceRows = std::function<bool(uint32_t first, uint32_t end, uint8_t* rows)>;

// The same scaling of a picture that is made as it is read: its rows come
// in `units` of rowsPerUnit rows (the last one may be shorter, ending at
// `height`), and each band asks `produce` for a few consecutive units at a
// time, into a small buffer of its thread's own that stays in cache. So the
// whole picture never exists in memory. A decoder that writes units
// independently (DXT block rows) can be handed in as it is. False when a
// call of produce failed; `out` is then not all written.
//
// The units may end above `height`: the rows below them are 0 (transparent
// black), which adds 0 to every sum, so they are never made and the result
// is that of the whole picture with those rows 0. Output rows that no unit
// reaches are not written: `out` must hold zeros there.
bool AreaScaleProduced(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, uint8_t* out, uint32_t units,
                       uint32_t rowsPerUnit, const ProduceRows& produce);

// The most bytes AreaScaleProduced holds at once, on all its threads
// together: each band thread's buffer of produced rows and its sums, the
// sums left between bands, plus `producerBytesPerUnit` for each unit that
// one call of produce is asked for, on each band thread (the producer's own
// buffers).
uint64_t AreaScaleProducedBytes(int32_t width, int32_t outWidth, int32_t outHeight, uint32_t units,
                                uint32_t rowsPerUnit, uint64_t producerBytesPerUnit);
