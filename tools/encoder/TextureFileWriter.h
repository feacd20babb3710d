#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sample_encoder {

// A tagged header block: "GGAT", the 4-byte name as it appears in the file
// (such as "GALF"), the body length, the body.
struct TagBlock {
    std::string Name;
    std::vector<uint8_t> Body;
};

// A block whose body is one 32-bit value ("CGVA", "GALF", "CXAM", "ZIWS").
TagBlock ValueTag(const std::string& name, uint32_t value);

// One mip level as stored: dimensions and the encoded bytes (DXT blocks or
// an LZSS stream).
struct StoredLevel {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Bytes;
    // DXT blocks kept as one LZO1X stream: the width field gets its top bit.
    bool Lzo = false;
};

struct TextureFile {
    // A stored type code (0xFF01, 0xFF05, 0x1555, 0x4444, 0x8080, 0x8888),
    // or 0x4747 for the palette variant, which stores no code.
    uint16_t Type = 0;
    std::vector<TagBlock> Tags;
    // Adds an "SFFO" block holding the absolute position of every level.
    bool LevelOffsets = false;
    // Palette variant only: 3 bytes (blue, green, red) per entry.
    std::vector<uint8_t> Palette;
    std::vector<StoredLevel> Levels;  // top level first
};

// Lays the texture out as the loader reads it:
//   typed:   code(2) tags [SFFO] palette-count field(2, zero) levels
//   palette: tags [SFFO] count(2) entries(3 x count) 4 zero bytes levels
// with each level as width(2) height(2) size(3) bytes. A file that would be
// shorter than the loader's 32-byte header minimum is padded with zeros,
// which read as a level of width 0 and end the level list.
// Throws std::invalid_argument for anything the loader could not read back:
// an unknown type, a palette on a typed texture or of more than 256 entries,
// a malformed tag, no levels or more than 16, a dimension above 65535, a
// stored size above 24 bits, or (without offsets) a dimension below 2.
std::vector<uint8_t> WriteTextureFile(const TextureFile& file);

// Writes bytes to path, replacing it; throws std::runtime_error on failure.
void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sample_encoder
