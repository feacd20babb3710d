/*
 * Packs BGRA pixels into stored formats of two or four bytes a pixel. PackPixels picks the packer
 * by type, and the two-byte packers pass the channels through the quantisers or the luma sum. The
 * one shared table is filled at start-up and only read afterwards, so calls on several threads do
 * not disturb each other.
 */
#include "encoder/PixelPacking.h"

#include <array>
#include <cstdlib>

#include "codec/ChannelExpansion.h"
#include "codec/TextureTypes.h"

namespace {

// The strict comparison keeps the first of two equally near values: channel 12 lies 4 away from
// both 8 (v = 1) and 16 (v = 2), so its entry is 1.
const std::array<uint8_t, 256> Nearest5 = [] {
    std::array<uint8_t, 256> table{};
    for (int x = 0; x < 256; ++x) {
        int best = 0;
        for (int v = 1; v < 32; ++v)
            if (std::abs(Expand5(uint32_t(v)) - x) < std::abs(Expand5(uint32_t(best)) - x)) best = v;
        table[size_t(x)] = static_cast<uint8_t>(best);
    }
    return table;
}();

}  // namespace

uint8_t Quantise5(uint8_t channel) { return Nearest5[channel]; }

// 25 gives 33 / 17 = 1 and 26 gives 34 / 17 = 2; 255 gives 15, so four bits hold every result
// without a clamp.
uint8_t Quantise4(uint8_t channel) { return static_cast<uint8_t>((channel + 8) / 17); }

uint8_t Intensity(uint8_t blue, uint8_t green, uint8_t red) {
    return static_cast<uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

std::vector<uint8_t> Pack1555(const BgraPicture& picture) {
    std::vector<uint8_t> out(picture.PixelCount() * 2);
    const uint8_t* px = picture.Pixels.data();
    for (size_t i = 0; i < picture.PixelCount(); ++i, px += 4) {
        // Opaque pure red becomes 31 << 10 | 0x8000 = 0xFC00, written below as 00 FC whatever the
        // host's byte order.
        const uint32_t word = Quantise5(px[0]) | (uint32_t(Quantise5(px[1])) << 5) |
                              (uint32_t(Quantise5(px[2])) << 10) | (px[3] >= 128 ? 0x8000u : 0u);
        out[2 * i] = static_cast<uint8_t>(word);
        out[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    return out;
}

std::vector<uint8_t> Pack4444(const BgraPicture& picture) {
    std::vector<uint8_t> out(picture.PixelCount() * 2);
    const uint8_t* px = picture.Pixels.data();
    for (size_t i = 0; i < picture.PixelCount(); ++i, px += 4) {
        out[2 * i] = static_cast<uint8_t>(Quantise4(px[0]) | (Quantise4(px[1]) << 4));
        out[2 * i + 1] = static_cast<uint8_t>(Quantise4(px[2]) | (Quantise4(px[3]) << 4));
    }
    return out;
}

std::vector<uint8_t> Pack8080(const BgraPicture& picture) {
    std::vector<uint8_t> out(picture.PixelCount() * 2);
    const uint8_t* px = picture.Pixels.data();
    for (size_t i = 0; i < picture.PixelCount(); ++i, px += 4) {
        out[2 * i] = Intensity(px[0], px[1], px[2]);
        out[2 * i + 1] = px[3];
    }
    return out;
}

std::vector<uint8_t> Pack8888(const BgraPicture& picture) { return picture.Pixels; }

std::vector<uint8_t> PackPixels(uint16_t type, const BgraPicture& picture) {
    switch (type) {
        case TextureType::ARGB1555: return Pack1555(picture);
        case TextureType::ARGB4444: return Pack4444(picture);
        case TextureType::IA88: return Pack8080(picture);
        case TextureType::ARGB8888: return Pack8888(picture);
        default: return {};
    }
}
