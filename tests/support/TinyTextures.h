#pragma once
// Texture files written byte by byte for the window tests.
#include <cstdint>
#include <string>
#include <vector>

// An LZSS stream of literals only: a flag byte 0xFF before every 8 bytes.
std::vector<uint8_t> LiteralLzss(const std::vector<uint8_t>& bytes);

// A typed ARGB 8-8-8-8 texture whose one level holds `bgra` (w * h * 4 bytes).
void WriteArgb8888(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra);

// One level of a texture written below: w * h BGRA pixels.
struct TinyLevel {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bgra;
};

// A typed ARGB 8-8-8-8 texture with these levels, top level first, stored one
// after another (every side at least 2: a record with a side below 2 ends
// the list).
void WriteArgb8888Levels(const std::string& path, const std::vector<TinyLevel>& levels);

// An opaque ARGB 8-8-8-8 texture whose pixel (x, y) is blue x, green y, red 0.
void WriteCoordinateTexture(const std::string& path, int width, int height);

// A DXT1 / DXT5 texture of one solid colour (every block equal).
void WriteSolidDxt1(const std::string& path, int width, int height);
void WriteSolidDxt5(const std::string& path, int width, int height);

// A palette texture with `paletteSize` entries; every pixel uses entry 0.
void WritePaletteTexture(const std::string& path, int paletteSize, int width, int height);

// A typed ARGB 8-8-8-8 texture whose one level is placed by an "SFFO" block,
// the one way to a level with a side of 0, and holds no stored bytes.
void WriteOffsetLevelTexture(const std::string& path, int width, int height);

// A file that opens but holds no readable level (shorter than any header).
void WriteTruncatedTexture(const std::string& path);

// One level record as stored: the width field as written (an LZO level has
// its top bit, 0x8000, set), the height and the stored bytes.
struct TinyRecord {
    uint16_t WidthField = 0;
    uint16_t Height = 0;
    std::vector<uint8_t> Stored;
};

// A texture of type `type` ("GGAT" blocks in `tagBytes`, whole, when given)
// with these records one after another, then the end record, padded to the
// 32 bytes below which a file holds no header.
void WriteStoredLevels(const std::string& path, uint16_t type, const std::vector<TinyRecord>& levels,
                       const std::vector<uint8_t>& tagBytes = {});

// An LZO1X stream of 4 to 238 literal bytes: the count + 17, the bytes, and
// the end marker 0x11 0x00 0x00.
std::vector<uint8_t> LiteralLzo(const std::vector<uint8_t>& bytes);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
