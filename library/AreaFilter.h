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
// The source rows are grouped in `units` of rowsPerUnit rows (the last one
// may be shorter, ending at `height`). When produce is given, each band calls
// it on its own thread for a few consecutive units [first, end) just before it
// reads their rows, so a level decoded unit by unit is read back while it is
// still in cache; produce must then write exactly those rows of `source`.
// width, height, outWidth and outHeight must be positive, outWidth <= width
// and outHeight <= height.
void AreaScaleInBands(const uint8_t* source, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight,
                      uint8_t* out, uint32_t units, uint32_t rowsPerUnit,
                      const std::function<void(uint32_t first, uint32_t end)>& produce);
