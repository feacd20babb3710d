#pragma once
#include <cstdint>
#include <vector>

#include "tools/encoder/BgraImage.h"

namespace sample_encoder {

// Raw pixel layouts of the LZSS-compressed formats, packed from BGRA. Each
// channel is quantised to the stored value whose decoded form is nearest
// (the decoder widens 5 bits by 8.22 truncated and 4 bits by 17), so values
// the format can show survive a round trip exactly.

// Little-endian words: bits 0-4 blue, 5-9 green, 10-14 red, bit 15 set when alpha >= 128.
std::vector<uint8_t> Pack1555(const BgraImage& image);
// Little-endian words: bits 0-3 blue, 4-7 green, 8-11 red, 12-15 alpha.
std::vector<uint8_t> Pack4444(const BgraImage& image);
// Intensity byte (the colour's luma, exact for grey), then alpha.
std::vector<uint8_t> Pack8080(const BgraImage& image);
// The BGRA bytes unchanged.
std::vector<uint8_t> Pack8888(const BgraImage& image);

// Stored 5-bit value whose decoded value is nearest to an 8-bit channel.
uint8_t Quantise5(uint8_t channel);
// Stored 4-bit value nearest to an 8-bit channel.
uint8_t Quantise4(uint8_t channel);
// Rec. 601 luma, rounded; b = g = r gives that value back.
uint8_t Intensity(uint8_t blue, uint8_t green, uint8_t red);

}  // namespace sample_encoder
