#pragma once
// The one table of pixel formats: what each type code means, how its levels
// are stored and which routine decodes them. A new format is one row here.
#include <cstdint>

#include "codec/TextureTypes.h"

// How a format's levels are stored in the file.
enum class LevelStorage : uint8_t {
    DxtBlocks,   // 4 x 4 blocks as they are, or one LZO1X stream of them (width field's top bit)
    LzssPixels,  // one LZSS stream of the pixels, UnitBytes each, row by row
};

// What a level decoder reads: the units' bytes (DXT blocks, already expanded
// for an LZO level; an LZSS stream) and what the header adds.
struct LevelDecodeInput {
    const uint8_t* Bytes = nullptr;  // DXT: the bytes of the band's first block on; LZSS: the whole stream
    uint32_t Size = 0;               // the level's whole count of units' bytes (not the band's)
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t AlphaFlag = 0;  // low byte of "GALF": DXT1 three-colour blocks allowed when non-zero
    const uint8_t* Palette = nullptr;
    uint32_t PaletteSize = 0;
    // The destination is known to hold zeros already: pixels the stored bytes
    // do not reach need not be written (they stay 0), so a level that claims
    // far more pixels than its bytes describe costs what the bytes describe.
    bool PixelsZeroed = false;
};

// Writes the pixel rows of units [firstUnit, endUnit) into `band`, which
// starts at the first pixel row of unit firstUnit and is Width x 4 bytes a
// row; rows past the level's height are not written.
using LevelBandDecoder = void (*)(const LevelDecodeInput& input, uint8_t* band, uint32_t firstUnit, uint32_t endUnit);

struct PixelFormat {
    uint16_t Code;
    const char* Label;       // as the status bar shows it, trailing blank included ("DXT1 ")
    const char* OptionName;  // as the converter names it ("dxt1")
    LevelStorage Storage;
    uint8_t BlockSide;  // 4: the level is cut into 4 x 4 blocks; 1: pixels one by one
    uint8_t UnitBytes;  // bytes of one block, or of one expanded pixel
    bool Writable;      // the encoder can write it (the palette form is read only)
    LevelBandDecoder Decode;
};

// The row for `code`; null for a code that names no format (such as 0).
const PixelFormat* FindPixelFormat(uint16_t code);

// Every row, DXT1 first, in the order of the type table.
const PixelFormat* PixelFormatsBegin();
const PixelFormat* PixelFormatsEnd();

// True for DXT1 and DXT5.
constexpr bool IsDxtType(uint16_t code) { return code == TextureType::DXT1 || code == TextureType::DXT5; }
