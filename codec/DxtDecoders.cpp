#include "DxtDecoders.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ChannelExpansion.h"
#include "TextureTypes.h"

uint32_t Rgb565To888(uint16_t value) {
    const uint32_t r = (value >> 11) & 0x1F;
    const uint32_t g = (value >> 5) & 0x3F;
    const uint32_t b = value & 0x1F;
    return Expand5(r) * 65536u + Expand6(g) * 256u + Expand5(b);
}

namespace {

inline uint32_t Load16(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8); }
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // little-endian host
}

// The four BGRA colours of a colour block, as little-endian words.
inline void BlockColours(const uint8_t* block, bool threeColourAllowed, uint32_t colours[4]) {
    const uint32_t c0 = Load16(block);
    const uint32_t c1 = Load16(block + 2);
    const uint32_t e0 = Rgb565To888(static_cast<uint16_t>(c0));
    const uint32_t e1 = Rgb565To888(static_cast<uint16_t>(c1));
    const uint32_t b0 = e0 & 0xFF, g0 = (e0 >> 8) & 0xFF, r0 = (e0 >> 16) & 0xFF;
    const uint32_t b1 = e1 & 0xFF, g1 = (e1 >> 8) & 0xFF, r1 = (e1 >> 16) & 0xFF;
    colours[0] = 0xFF000000u | e0;
    colours[1] = 0xFF000000u | e1;
    if (threeColourAllowed && c0 <= c1) {
        colours[2] = 0xFF000000u | (((r0 + r1) / 2) << 16) | (((g0 + g1) / 2) << 8) | ((b0 + b1) / 2);
        colours[3] = 0;
    } else {
        colours[2] = 0xFF000000u | (((2 * r0 + r1 + 1) / 3) << 16) |
                     (((2 * g0 + g1 + 1) / 3) << 8) | ((2 * b0 + b1 + 1) / 3);
        colours[3] = 0xFF000000u | (((r0 + 2 * r1 + 1) / 3) << 16) |
                     (((g0 + 2 * g1 + 1) / 3) << 8) | ((b0 + 2 * b1 + 1) / 3);
    }
}

inline void AlphaTable(uint32_t a0, uint32_t a1, uint32_t a[8]) {
    a[0] = a0;
    a[1] = a1;
    if (a0 > a1) {
        for (uint32_t k = 1; k <= 6; ++k) a[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
    } else {
        for (uint32_t k = 1; k <= 4; ++k) a[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
        a[6] = 0;
        a[7] = 255;
    }
}

// Decodes a block's 16 pixels into a 4x4 tile of words.
struct Tile {
    uint32_t px[16];
};

inline void DecodeDxt1Tile(const uint8_t* block, bool threeColour, Tile& tile) {
    uint32_t colours[4];
    BlockColours(block, threeColour, colours);
    const uint32_t indices = Load32(block + 4);
    for (int k = 0; k < 16; ++k) tile.px[k] = colours[(indices >> (2 * k)) & 3];
}

inline void DecodeDxt5Tile(const uint8_t* block, Tile& tile) {
    uint32_t alpha[8];
    AlphaTable(block[0], block[1], alpha);
    uint64_t alphaBits = 0;
    for (int i = 0; i < 6; ++i) alphaBits |= uint64_t(block[2 + i]) << (8 * i);
    uint32_t colours[4];
    BlockColours(block + 8, false, colours);
    for (auto& c : colours) c &= 0x00FFFFFFu;
    const uint32_t indices = Load32(block + 12);
    for (int k = 0; k < 16; ++k)
        tile.px[k] = colours[(indices >> (2 * k)) & 3] | (alpha[(alphaBits >> (3 * k)) & 7] << 24);
}

inline void StoreRow(uint8_t* to, const uint32_t* from, int count) {
    std::memcpy(to, from, static_cast<size_t>(count) * 4);
}

template <int BlockBytes, typename DecodeTile>
std::unique_ptr<uint8_t[]> DecodeBlocks(const uint8_t* data, int32_t width, int32_t height,
                                        uint32_t size, int64_t expected, DecodeTile decode) {
    if (width < 0 || height < 0) return nullptr;
    const int64_t pixels = int64_t(width) * height;
    if (pixels > MaxLevelPixels) return nullptr;
    const size_t bytes = static_cast<size_t>(pixels) * 4;
    const bool aligned = width % 4 == 0 && height % 4 == 0;
    const bool matches = int64_t(size) == expected;

    // Only a matching, block-aligned level is sure to have every pixel written.
    std::unique_ptr<uint8_t[]> out(matches && aligned ? new (std::nothrow) uint8_t[bytes]
                                                      : new (std::nothrow) uint8_t[bytes]());
    if (!out || !matches || pixels == 0) return out;

    const size_t rowBytes = size_t(width) * 4;
    const uint32_t blocksAcross = (uint32_t(width) + 3) / 4;
    const uint32_t blocksDown = (uint32_t(height) + 3) / 4;
    // Only whole blocks inside the stored bytes, and only tiles that touch the level.
    const uint64_t available = std::min<uint64_t>(size / BlockBytes, uint64_t(blocksAcross) * blocksDown);
    Tile tile;
    const uint8_t* block = data;
    uint32_t bx = 0, by = 0;
    for (uint64_t b = 0; b < available; ++b, block += BlockBytes) {
        decode(block, tile);
        const uint32_t x = bx * 4, y = by * 4;
        uint8_t* dst = out.get() + size_t(y) * rowBytes + size_t(x) * 4;
        if (aligned) {
            StoreRow(dst, tile.px, 4);
            StoreRow(dst + rowBytes, tile.px + 4, 4);
            StoreRow(dst + 2 * rowBytes, tile.px + 8, 4);
            StoreRow(dst + 3 * rowBytes, tile.px + 12, 4);
        } else {
            const int cols = static_cast<int>(std::min<uint32_t>(4, uint32_t(width) - x));
            const int rows = static_cast<int>(std::min<uint32_t>(4, uint32_t(height) - y));
            for (int i = 0; i < rows; ++i) StoreRow(dst + size_t(i) * rowBytes, tile.px + 4 * i, cols);
        }
        if (++bx == blocksAcross) {
            bx = 0;
            ++by;
        }
    }
    return out;
}

}  // namespace

std::unique_ptr<uint8_t[]> DecodeDXT1(const uint8_t* data, uint8_t flag, int32_t width,
                                      int32_t height, uint32_t size) {
    const int64_t expected = (int64_t(width) * height) / 2;
    const bool threeColour = flag != 0;
    return DecodeBlocks<8>(data, width, height, size, expected,
                           [threeColour](const uint8_t* block, Tile& tile) {
                               DecodeDxt1Tile(block, threeColour, tile);
                           });
}

std::unique_ptr<uint8_t[]> DecodeDXT5(const uint8_t* data, int32_t width, int32_t height,
                                      uint32_t size) {
    const int64_t expected = int64_t(width) * height;
    return DecodeBlocks<16>(data, width, height, size, expected,
                            [](const uint8_t* block, Tile& tile) { DecodeDxt5Tile(block, tile); });
}
