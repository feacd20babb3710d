#include "bench/BenchTextures.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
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
