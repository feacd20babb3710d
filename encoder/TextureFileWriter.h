#pragma once
// The container as the reader reads it, written from its parts: the one
// place that lays out a texture file (the encoder's textures and the
// committed samples alike), with the numbers of codec/ContainerLayout.h.
#include <cstdint>
#include <string>
#include <vector>

// A tagged header block: "GGAT", the 4-byte name as it appears in the file
// (such as "GALF"), the body length, the body.
struct TagBlock {
    std::string Name;
    std::vector<uint8_t> Body;
};

// A block whose body is one 32-bit value ("CGVA", "GALF", "CXAM", "ZIWS").
TagBlock ValueTag(const std::string& name, uint32_t value);

// One mip level as stored: dimensions and the encoded bytes (DXT blocks, an
// LZO1X stream of them, or an LZSS stream).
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
    // Adds an "SFFO" block after the tags, holding the position of every
    // level's record (16 entries, unused ones 0).
    bool LevelOffsets = false;
    // Palette variant only: 3 bytes (blue, green, red) per entry.
    std::vector<uint8_t> Palette;
    std::vector<StoredLevel> Levels;  // top level first
    // Ends the level list with the 6 zero bytes of a record of width 0.
    bool EndRecord = false;
};

// Lays the texture out as the loader reads it:
//   typed:   code(2) tags [SFFO] palette-count field(2, zero) levels [end record]
//   palette: tags [SFFO] count(2) entries(3 x count) 4 zero bytes levels [end record]
// with each level as width(2) height(2) size(3) bytes. A file that would be
// shorter than the loader's 32-byte header minimum is padded with zeros,
// which read as a level of width 0 and end the level list.
// Throws std::invalid_argument for anything the loader could not read back:
// an unknown type, a palette on a typed texture or of more than 256 entries,
// a malformed tag, no levels or more than 16, a dimension above 65535 (an
// LZO level's above 32767, or of a type other than DXT), a stored size above
// 24 bits, or (without offsets) a dimension below 2.
std::vector<uint8_t> WriteTextureFile(const TextureFile& file);
