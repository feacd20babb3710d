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
// Units from `zeroFrom` on are known to be 0 throughout (the rows an LZSS
// stream cannot reach): they are neither produced nor summed, since zero
// pixels add nothing to any sum, and the output rows that only they cover
// are set to 0. The result is byte for byte that of producing them.
bool AreaScaleProduced(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, uint8_t* out, uint32_t units,
                       uint32_t rowsPerUnit, const ProduceRows& produce, uint32_t zeroFrom = UINT32_MAX);
