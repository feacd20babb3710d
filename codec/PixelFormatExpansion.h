#pragma once
#include <cstdint>

// Widen n expanded pixels to BGRA. `src` and `dst` may overlap when the
// source starts at dst + 2n (each pixel is read before its output is stored).
void Expand1555(const uint8_t* src, uint8_t* dst, int64_t n);
void Expand4444(const uint8_t* src, uint8_t* dst, int64_t n);
void Expand8080(const uint8_t* src, uint8_t* dst, int64_t n);
// Indices at or above paletteSize become 0 (transparent black). Magenta
// (255, 0, 255) entries get alpha 0, all others 255.
void ExpandPalette(const uint8_t* src, uint8_t* dst, int64_t n, const uint8_t* palette, uint32_t paletteSize);
