#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Width x Height pixels of 4 bytes (blue, green, red, straight alpha), rows
// top down with no gap between rows: the layout the decoder produces, and
// what the encoder takes.
struct BgraPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;

    BgraPicture() = default;
    BgraPicture(int32_t w, int32_t h) : Width(w), Height(h), Pixels(size_t(w) * size_t(h) * 4) {}

    size_t PixelCount() const { return size_t(Width) * size_t(Height); }
    uint8_t* At(int32_t x, int32_t y) { return Pixels.data() + (size_t(y) * size_t(Width) + size_t(x)) * 4; }
    const uint8_t* At(int32_t x, int32_t y) const {
        return Pixels.data() + (size_t(y) * size_t(Width) + size_t(x)) * 4;
    }
};
