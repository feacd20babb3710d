#pragma once
// A small picture whose every pixel differs from its neighbours, so that an
// encoding that moves, drops or swaps pixels shows; `seed` makes each one of
// a folder its own, `opaque` keeps every alpha at 255 (DXT1 under auto).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "encoder/BgraPicture.h"

namespace ruvo_test {

// Every pixel (b, g, r, a).
inline BgraPicture SolidPicture(int32_t width, int32_t height, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    BgraPicture picture(width, height);
    for (size_t i = 0; i < picture.PixelCount(); ++i) {
        picture.Pixels[4 * i] = b;
        picture.Pixels[4 * i + 1] = g;
        picture.Pixels[4 * i + 2] = r;
        picture.Pixels[4 * i + 3] = a;
    }
    return picture;
}

inline BgraPicture PatternPicture(int32_t width, int32_t height, uint8_t seed, bool opaque) {
    BgraPicture picture(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = picture.At(x, y);
            p[0] = uint8_t(x * 7 + seed);
            p[1] = uint8_t(y * 5 + x * 3);
            p[2] = uint8_t((x ^ y) * 11 + seed);
            p[3] = opaque ? 255 : uint8_t(x * 16 + y);
        }
    return picture;
}

// An uncompressed 32-bit TGA of the picture, rows top down.
inline std::vector<uint8_t> TgaFileOf(const BgraPicture& picture) {
    std::vector<uint8_t> file(18 + picture.Pixels.size(), 0);
    file[2] = 2;
    file[12] = uint8_t(picture.Width);
    file[13] = uint8_t(picture.Width >> 8);
    file[14] = uint8_t(picture.Height);
    file[15] = uint8_t(picture.Height >> 8);
    file[16] = 32;
    file[17] = 0x28;  // top-left origin, 8 alpha bits
    std::copy(picture.Pixels.begin(), picture.Pixels.end(), file.begin() + 18);
    return file;
}

}  // namespace ruvo_test
