#pragma once
#include <cstdint>

// The LZSS-coded formats decoded straight to BGRA: each stretch of the
// expansion is widened while it is still in cache, instead of expanding the
// whole level first and reading it back.

// Writes the n BGRA pixels of a level of type ARGB1555, ARGB4444, IA88 or
// Palette into `pixels`: exactly LzssExpand of `size` stored bytes (none
// when size is 0) followed by the type's widening, and 0 for every pixel the
// stream does not reach (a pixel of which it gives only the first byte has
// a second byte of 0). palette holds paletteSize entries of 3 bytes (only
// read for Palette). Large levels are written around the cache. With
// `zeroed`, `pixels` holds zeros already and the pixels past the stream's
// end are left as they are.
void DecodeLzssPixels(uint16_t type, const uint8_t* palette, uint32_t paletteSize, const uint8_t* stored, uint32_t size,
                      uint8_t* pixels, int64_t n, bool zeroed = false);
