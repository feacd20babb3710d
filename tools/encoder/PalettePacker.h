#pragma once
#include <cstdint>
#include <vector>

#include "tools/encoder/BgraImage.h"

namespace sample_encoder {

// An 8-bit palette picture: entries of 3 bytes (blue, green, red) and one
// index per pixel. The entry 255, 0, 255 (magenta) is the transparent key.
struct PaletteImage {
    std::vector<uint8_t> Palette;  // 3 bytes per entry, at most 256 entries
    std::vector<uint8_t> Indices;  // one per pixel, rows top down

    size_t EntryCount() const { return Palette.size() / 3; }
};

// Builds the palette from the picture's own colours, in order of first
// appearance; pixels with alpha below 128 share the magenta key entry.
// Throws std::invalid_argument when more than 256 entries would be needed,
// or for an opaque magenta pixel, which the decoder would show transparent.
PaletteImage PackPalette(const BgraImage& image);

// Maps every pixel to an entry of a given palette: the key entry for alpha
// below 128, else the nearest non-key entry. Used for mip levels so they
// share the top level's palette. Throws std::invalid_argument when the
// palette lacks an entry a pixel needs.
std::vector<uint8_t> MapToPalette(const BgraImage& image, const std::vector<uint8_t>& palette);

}  // namespace sample_encoder
