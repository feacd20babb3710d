#pragma once
#include <cstdint>
#include <vector>

#include "encoder/TextureFileWriter.h"
#include "tools/encoder/BgraImage.h"
#include "tools/encoder/DxtBlockEncoder.h"

namespace sample_encoder {

struct EncodeOptions {
    uint16_t Type = 0;  // TextureType code, 0x4747 for a palette texture
    // Upper bound on levels; the chain also stops before a level below
    // 4 pixels (DXT) or 2 pixels (all other formats) in either direction.
    int MaxLevels = 1;
    // Writes "GALF" with value 1. On DXT1 this also lets transparent pixels
    // through as three-colour blocks; without it DXT1 is opaque.
    bool AlphaFlag = false;
    bool LevelOffsets = false;  // "SFFO" block with every level's position
    bool ColourTags = false;    // "CGVA" / "CXAM": mean and maximum of the top level, BGRA bytes
    // DXT only: every level stored as one LZO1X stream (lzo1x_999), flagged in its width field.
    bool LzoLevels = false;
    // Levels go down to this side (0: 4 for DXT, 2 for other formats). DXT
    // levels below 4 are stored as their one whole block.
    int MinLevelSide = 0;
    // Writes "ZIWS" with these 4 bytes (low byte first) when set.
    bool SwizzleTag = false;
    uint32_t Swizzle = 0;
    sample_encoder::DxtQuality DxtQuality = sample_encoder::DxtQuality::Best;
    int LzssMaxChain = 16;
};

// Encodes the picture and its mip levels into the file layout, ready for
// WriteTextureFile. Throws std::invalid_argument when the picture cannot be
// stored in the requested format (see the packers and the writer).
TextureFile BuildTexture(const BgraImage& top, const EncodeOptions& options);

// BuildTexture, then WriteTextureFile: the complete file bytes.
std::vector<uint8_t> EncodeTexture(const BgraImage& top, const EncodeOptions& options);

// A level's stored bytes in one of the LZSS formats (not palette, not DXT).
std::vector<uint8_t> EncodeRawLevel(uint16_t type, const BgraImage& level, int lzssMaxChain = 16);

}  // namespace sample_encoder
