#include "tests/viewer/ExportTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> PatternLevel(int width, int height) {
    std::vector<uint8_t> bgra;
    bgra.reserve(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bgra.push_back(static_cast<uint8_t>(x));
            bgra.push_back(static_cast<uint8_t>(y));
            bgra.push_back(static_cast<uint8_t>(x * 3 + y * 5 + 1));
            bgra.push_back(static_cast<uint8_t>(x * 7 + y * 11 + 2));
        }
    return bgra;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
