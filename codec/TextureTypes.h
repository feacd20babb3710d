#pragma once
#include <cstdint>

// Pixel format codes as they appear in the first two bytes of a file
// (the palette code is never stored; the loader assigns it).
namespace TextureType {
constexpr uint16_t DXT1 = 0xFF01;
constexpr uint16_t DXT5 = 0xFF05;
constexpr uint16_t ARGB1555 = 0x1555;
constexpr uint16_t ARGB4444 = 0x4444;
constexpr uint16_t IA88 = 0x8080;
constexpr uint16_t ARGB8888 = 0x8888;
constexpr uint16_t Palette = 0x4747;
constexpr uint16_t None = 0;

// True for the six codes a file stores in its first two bytes.
constexpr bool IsStoredType(uint16_t code) {
    return code == DXT1 || code == DXT5 || code == ARGB1555 || code == ARGB4444 || code == IA88 || code == ARGB8888;
}
}  // namespace TextureType

// Levels above this many pixels are refused: 2^28 pixels is already a
// 1 GiB BGRA buffer. Fuzzing builds lower it so that each run stays fast.
#ifndef RUVO_MAX_LEVEL_PIXELS_LOG2
#define RUVO_MAX_LEVEL_PIXELS_LOG2 28
#endif
constexpr int64_t MaxLevelPixels = int64_t(1) << RUVO_MAX_LEVEL_PIXELS_LOG2;
