#pragma once
// Texture files the viewer benchmarks load, written to the temporary folder.
#include <cstdint>
#include <string>
#include <vector>

// The level record's stored size is 24 bits: 4096 x 4096 DXT5 needs exactly
// 2^24 bytes, one more than it can state, so 4096 x 4092 is the largest DXT5
// level whose blocks are all decoded.
constexpr int LargeDxt5Width = 4096;
constexpr int LargeDxt5Height = 4092;

// A 4096 x 4092 DXT5 file of varied blocks (both alpha modes and every index
// pattern) named `name`; returns its path.
std::string WriteLargeDxt5File(const std::string& name);

// A file of a few bytes whose one ARGB 8-8-8-8 level claims side x side
// pixels; the stream ends at once, so the level decodes to all zeros.
std::string WriteClaimedArgb8888File(const std::string& name, int side);

// A DXT1 (type 0xFF01) or DXT5 (0xFF05) file of width x height random blocks
// (every alpha and colour mode of the block format) at `path`.
void WriteRandomDxtFile(const std::string& path, uint16_t type, int width, int height, uint32_t seed);

struct LevelSize {
    int Width;
    int Height;
};

// The same with one level of random blocks per entry of `levels`, in order
// (the first is the top level).
void WriteRandomDxtLevelsFile(const std::string& path, uint16_t type, const std::vector<LevelSize>& levels,
                              uint32_t seed);

// A DXT5 file of random blocks with the full chain of levels: width x
// height, then each side halved (down to 1) to 1 x 1, every level holding
// the byte count its decoder expects (width x height), at `path`.
void WriteRandomDxt5MipChainFile(const std::string& path, int width, int height, uint32_t seed);

// An ARGB 8-8-8-8 file of the procedural picture (bench/Picture.h), side x
// side pixels, compressed by the sample encoder's LZSS, at `path`.
void WritePictureArgb8888File(const std::string& path, int side);
