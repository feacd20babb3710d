#pragma once
#include <cstdint>
#include <vector>

// Procedural test picture: smooth colour gradients, soft noise whose strength
// varies across the picture, rings, a grid, stripes and a hard-edged checker
// panel; alpha falls off towards the corners with a few cut-outs.
// Returns width x height RGBA pixels (R, G, B, A bytes).
std::vector<uint8_t> MakePictureRgba(int width, int height);

// Raw pixel bytes of each stored format, in the layout the expander produces.
std::vector<uint8_t> ToArgb1555(const std::vector<uint8_t>& rgba);
std::vector<uint8_t> ToArgb4444(const std::vector<uint8_t>& rgba);
std::vector<uint8_t> ToIa88(const std::vector<uint8_t>& rgba);
std::vector<uint8_t> ToArgb8888(const std::vector<uint8_t>& rgba);  // B, G, R, A

// 256 entries of blue, green, red: a 6 x 7 x 6 colour cube, magenta as the
// transparent key, and greys. Indices pick the nearest cube colour, magenta
// where the picture is transparent.
std::vector<uint8_t> MakePalette();
std::vector<uint8_t> ToPaletteIndices(const std::vector<uint8_t>& rgba);
