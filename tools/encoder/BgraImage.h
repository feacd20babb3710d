#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sample_encoder {

// Width x height pixels of 4 bytes (blue, green, red, alpha), rows top down,
// no gaps between rows: the same layout the decoder produces.
struct BgraImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    BgraImage() = default;
    BgraImage(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4) {}

    size_t PixelCount() const { return size_t(width) * size_t(height); }
    uint8_t* At(int32_t x, int32_t y) { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    const uint8_t* At(int32_t x, int32_t y) const {
        return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
};

}  // namespace sample_encoder
