#pragma once
// What the header's tags say of a picture: "CGVA", "CXAM" and "GALF".
#include <cstdint>

#include "encoder/BgraPicture.h"

// The average colour as B, G, R, A bytes (blue in the low byte): colours
// averaged in linear light weighted by alpha as the mip filter weights them
// (a + 1/4096, so a picture transparent everywhere keeps its plain mean),
// then sRGB encoded; alpha the plain mean, rounded. A normal map
// (`storedValues`) averages every channel as it is stored, rounded.
uint32_t AverageColour(const BgraPicture& picture, bool storedValues);

// The maximum of each channel, as B, G, R, A bytes.
uint32_t MaximumColour(const BgraPicture& picture);

enum class AlphaMode : uint8_t {
    Opaque,        // every alpha 255: no "GALF"
    CutOut,        // every alpha 0 or 255: "GALF" 2
    Interpolated,  // any other alpha: "GALF" 1
};
AlphaMode AlphaModeOf(const BgraPicture& picture);
