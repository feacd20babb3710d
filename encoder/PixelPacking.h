#pragma once
// The stored pixels of the LZSS formats, packed from BGRA. Each channel
// becomes the stored value whose decoded form (codec/ChannelExpansion.h and
// the format's widening) is nearest, so every value a format can show
// survives a round trip exactly.
#include <cstdint>
#include <vector>

#include "encoder/BgraPicture.h"

// Little-endian words: bits 0-4 blue, 5-9 green, 10-14 red, bit 15 set when alpha >= 128.
std::vector<uint8_t> Pack1555(const BgraPicture& picture);
// Little-endian words: bits 0-3 blue, 4-7 green, 8-11 red, 12-15 alpha.
std::vector<uint8_t> Pack4444(const BgraPicture& picture);
// Intensity byte (the colour's luma, exact for grey), then alpha.
std::vector<uint8_t> Pack8080(const BgraPicture& picture);
// The BGRA bytes unchanged.
std::vector<uint8_t> Pack8888(const BgraPicture& picture);

// The stored pixels of `type` (ARGB1555, ARGB4444, IA88 or ARGB8888); empty
// for any other type.
std::vector<uint8_t> PackPixels(uint16_t type, const BgraPicture& picture);

// Stored 5-bit value whose widened value (v * 8.22 truncated) is nearest to
// an 8-bit channel; ties go to the lower value.
uint8_t Quantise5(uint8_t channel);
// Stored 4-bit value nearest to an 8-bit channel: (c + 8) / 17, the inverse of v * 17.
uint8_t Quantise4(uint8_t channel);
// Rec. 601 luma, rounded: (299 R + 587 G + 114 B + 500) / 1000; b = g = r gives that value back.
uint8_t Intensity(uint8_t blue, uint8_t green, uint8_t red);
