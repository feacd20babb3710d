#pragma once
// The sRGB transfer curve between stored 8-bit values and linear light
// (IEC 61966-2-1): linear = c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055)^2.4,
// with c the stored value / 255.
#include <cstdint>

// Linear light 0..1 of a stored value.
float SrgbToLinear(uint8_t stored);

// The stored value whose sRGB form is nearest to `linear` (the curve's
// inverse, rounded: the code c with lin((c - 0.5) / 255) <= linear <
// lin((c + 0.5) / 255)); below 0 gives 0, above 1 gives 255.
uint8_t LinearToSrgb(float linear);
