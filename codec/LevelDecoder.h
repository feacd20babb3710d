#pragma once
#include <cstdint>

#include "codec/unTexture.h"

// Decoding one level's stored bytes into a buffer the caller owns, in bands
// that may run at the same time. unTextureLoader::DecodeMipmap is built on it.

// Units of work a level of this type and height splits into: its block rows
// for DXT1 and DXT5 (4 pixel rows each), else 1 (an LZSS stream decodes in
// one piece).
uint32_t LevelDecodeUnits(uint16_t type, int32_t height);

// Writes the pixels of units [firstUnit, endUnit) of a width x height level
// into `pixels` (width x height x 4 bytes, BGRA): exactly the bytes that
// DecodeMipmap gives the level, for the texture's Type, AlphaFlag and
// palette. Reads at most `size` bytes of `stored`. Units of one level touch
// disjoint pixels, so different units may be decoded at the same time.
// The level must not exceed MaxLevelPixels.
void DecodeLevelInto(const unTexture& header, int32_t width, int32_t height, const uint8_t* stored, uint32_t size,
                     uint8_t* pixels, uint32_t firstUnit, uint32_t endUnit);

// Pixel rows in each unit of a level of this type and height: 4 for DXT1
// and DXT5, else the whole height.
uint32_t LevelUnitRows(uint16_t type, int32_t height);

// Where the stored bytes units [firstUnit, endUnit) decode from lie in the
// level's `size` stored bytes: [offset, offset + length). True only when
// units have bytes of their own (a DXT level of the size its sides need);
// false, with both 0, for every other level.
bool LevelUnitBytes(const unTexture& header, int32_t width, int32_t height, uint32_t size, uint32_t firstUnit,
                    uint32_t endUnit, uint64_t& offset, uint64_t& length);

// As DecodeLevelInto, into `band`: a buffer holding only the pixel rows of
// units [firstUnit, endUnit) (its start is the first row of unit firstUnit,
// and rows past the level's height are not written). `stored` holds the
// units' own bytes where LevelUnitBytes places them, else the whole stored
// level; `size` is always the whole level's. A caller that takes a level
// band by band then needs the level whole neither stored nor decoded.
void DecodeLevelBandInto(const unTexture& header, int32_t width, int32_t height, const uint8_t* stored, uint32_t size,
                         uint8_t* band, uint32_t firstUnit, uint32_t endUnit);

// The whole level: DecodeLevelInto over all of its units.
void DecodeLevelInto(const unTexture& header, int32_t width, int32_t height, const uint8_t* stored, uint32_t size,
                     uint8_t* pixels);
