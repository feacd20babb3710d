#include "bench/BenchTextures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "bench/Picture.h"
#include "tools/encoder/LzssCompressor.h"

namespace {

uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void WriteAt(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    WriteAt(path, bytes);
    return path;
}

// Type, no tag blocks, the palette-count field, then one level record.
std::vector<uint8_t> OneLevelHeader(uint16_t type, int width, int height, size_t stored) {
    return {uint8_t(type),
            uint8_t(type >> 8),
            0,
            0,
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8),
            uint8_t(stored),
            uint8_t(stored >> 8),
            uint8_t(stored >> 16)};
}

}  // namespace

std::string WriteLargeDxt5File(const std::string& name) {
    constexpr int Width = LargeDxt5Width;
    constexpr int Height = LargeDxt5Height;
    const uint32_t blocks = (Width / 4) * (Height / 4);
    const uint32_t stored = blocks * 16;
    std::vector<uint8_t> file = {0x05,
                                 0xFF,
                                 0,
                                 0,
                                 Width & 0xFF,
                                 Width >> 8,
                                 Height & 0xFF,
                                 Height >> 8,
                                 uint8_t(stored),
                                 uint8_t(stored >> 8),
                                 uint8_t(stored >> 16)};
    file.reserve(file.size() + stored);
    uint32_t state = 0x2545F491u;
    for (uint32_t b = 0; b < blocks; ++b)
        for (int i = 0; i < 4; ++i) {
            const uint32_t r = NextRandom(state);
            file.insert(file.end(), {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)});
        }
    return WriteFile(name, file);
}

std::string WriteClaimedArgb8888File(const std::string& name, int side) {
    // Type, no tags, then the level: width, height, a stored size of 1 and one
    // flag byte; the header is only read from files of 32 bytes or more.
    std::vector<uint8_t> file = {0x88, 0x88, 0, 0, uint8_t(side), uint8_t(side >> 8), uint8_t(side), uint8_t(side >> 8),
                                 1,    0,    0, 0};
    file.resize(32, 0);
    return WriteFile(name, file);
}

void WriteRandomDxtLevelsFile(const std::string& path, uint16_t type, const std::vector<LevelSize>& levels,
                              uint32_t seed) {
    std::vector<uint8_t> file = {uint8_t(type), uint8_t(type >> 8), 0, 0};
    for (const LevelSize& level : levels) {
        const size_t stored = size_t(level.Width / 4) * size_t(level.Height / 4) * (type == 0xFF05 ? 16 : 8);
        if (stored >= (size_t(1) << 24)) throw std::length_error("the level does not fit its 24-bit size");
        const std::vector<uint8_t> header = OneLevelHeader(type, level.Width, level.Height, stored);
        file.insert(file.end(), header.begin() + 4, header.end());
        file.reserve(file.size() + stored);
        for (size_t i = 0; i < stored; i += 4) {
            const uint32_t r = NextRandom(seed);
            file.insert(file.end(), {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)});
        }
    }
    WriteAt(path, file);
}

void WriteRandomDxtFile(const std::string& path, uint16_t type, int width, int height, uint32_t seed) {
    WriteRandomDxtLevelsFile(path, type, {{width, height}}, seed);
}

void WriteRandomDxt5MipChainFile(const std::string& path, int width, int height, uint32_t seed) {
    std::vector<uint8_t> file = {0x05, 0xFF, 0, 0};
    for (int w = width, h = height;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
        const size_t stored = size_t(w) * size_t(h);
        if (stored >= (size_t(1) << 24)) throw std::length_error("the level does not fit its 24-bit size");
        file.insert(file.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), uint8_t(stored),
                                 uint8_t(stored >> 8), uint8_t(stored >> 16)});
        for (size_t i = 0; i < stored; ++i) file.push_back(uint8_t(NextRandom(seed)));
        if (w == 1 && h == 1) break;
    }
    file.insert(file.end(), {0, 0});
    file.resize(std::max<size_t>(file.size(), 32), 0);
    WriteAt(path, file);
}

void WritePictureArgb8888File(const std::string& path, int side) {
    const std::vector<uint8_t> stored = sample_encoder::LzssCompress(ToArgb8888(MakePictureRgba(side, side)));
    if (stored.size() >= (size_t(1) << 24)) throw std::length_error("the level does not fit its 24-bit size");
    std::vector<uint8_t> file = OneLevelHeader(0x8888, side, side, stored.size());
    file.insert(file.end(), stored.begin(), stored.end());
    WriteAt(path, file);
}
