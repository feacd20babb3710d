#pragma once
#include <array>
#include <cstdint>

// Widening of expanded LZSS pixels to BGRA.

// How the BGRA pixels are stored: through the cache, or around it
// (non-temporal stores) for a level too large to stay in cache anyway, which
// saves reading each destination line before writing it. Streamed stores
// need a 16-byte aligned destination to take effect, and StreamedStoresDone
// once all are made, before another thread reads the pixels.
enum class PixelStores { Cached, Streamed };
void StreamedStoresDone();

// Widen n expanded pixels to BGRA. `src` and `dst` may overlap when the
// source starts at dst + 2n (each pixel is read before its output is stored).
void Expand1555(const uint8_t* src, uint8_t* dst, int64_t n, PixelStores stores = PixelStores::Cached);
void Expand4444(const uint8_t* src, uint8_t* dst, int64_t n, PixelStores stores = PixelStores::Cached);
void Expand8080(const uint8_t* src, uint8_t* dst, int64_t n, PixelStores stores = PixelStores::Cached);

// A palette's entries as BGRA words (blue in the low byte), one per index:
// magenta (255, 0, 255) entries get alpha 0, all others 255, and indices at
// or above paletteSize become 0 (transparent black).
using PaletteTable = std::array<uint32_t, 256>;
PaletteTable MakePaletteTable(const uint8_t* palette, uint32_t paletteSize);

// Each of n indices to its table entry. `src` may start at dst + 3n.
void ExpandIndices(const uint8_t* src, uint8_t* dst, int64_t n, const PaletteTable& table,
                   PixelStores stores = PixelStores::Cached);

// MakePaletteTable, then ExpandIndices.
void ExpandPalette(const uint8_t* src, uint8_t* dst, int64_t n, const uint8_t* palette, uint32_t paletteSize);
