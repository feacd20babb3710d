#pragma once
#include <cstdint>
#include <vector>

#include "tools/encoder/BgraImage.h"

namespace sample_encoder {

enum class DxtQuality {
    Best,  // cluster fit: slow, for committed samples
    Fast,  // range fit: for large generated inputs
};

// DXT1 blocks (8 bytes per 4x4 tile, tiles left to right, then down).
// With threeColour false every block decodes in four-colour mode whatever
// the alpha flag, and alpha is ignored. With threeColour true, pixels with
// alpha below 128 become transparent through three-colour blocks, which the
// decoder honours only when the texture's alpha flag is set.
// Throws std::invalid_argument unless width and height are positive multiples of 4.
std::vector<uint8_t> EncodeDxt1(const BgraImage& image, bool threeColour, DxtQuality quality = DxtQuality::Best);

// DXT5 blocks (16 bytes per tile: interpolated alpha, then a four-colour block).
std::vector<uint8_t> EncodeDxt5(const BgraImage& image, DxtQuality quality = DxtQuality::Best);

}  // namespace sample_encoder
