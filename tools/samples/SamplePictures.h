#pragma once
#include <cstdint>

#include "tools/encoder/BgraImage.h"

namespace sample_pictures {

using sample_encoder::BgraImage;

// Procedural square pictures of size x size pixels for the sample textures.
// Each aims at what its format shows best; none contains text.

// Hue wheel with bright rings, a white core and a soft alpha edge.
BgraImage RingsPicture(int32_t size);
// Opaque checker of two crossing gradients (blue to teal, orange to crimson).
BgraImage CheckerPicture(int32_t size);
// Six-petal flower with a hollow centre: alpha is 0 or 255 only.
BgraImage FlowerCutoutPicture(int32_t size);
// Stained-glass tiles of few colours (under 64) with round transparent holes.
BgraImage StainedGlassPicture(int32_t size);
// Grey rings whose alpha fades out towards the edge (b = g = r).
BgraImage GreyGlowPicture(int32_t size);
// Diagonal rainbow stripes punched with round holes of alpha 0.
BgraImage PunchedStripesPicture(int32_t size);
// Red across, green down, blue along the other diagonal; vignetted alpha.
BgraImage ColourFieldPicture(int32_t size);
// Three-armed rainbow spiral with a soft alpha edge.
BgraImage SpiralPicture(int32_t size);

}  // namespace sample_pictures
