#pragma once
// Straightforward, byte-at-a-time decoders written from the format rules,
// used to check the optimised codec on the benchmark inputs before timing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/codec/fixtures/LzssReference.h"

namespace plain {

// The tests' plain ring expander, so that both check against one reading of
// the stream rules.
inline int32_t LzssExpand(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen,
                          int32_t* produced = nullptr) {
    int32_t written = 0;
    const int32_t consumed = ruvo_test::ReferenceExpand(src, dst, srcLen, dstLen, &written);
    if (produced) *produced = written;
    return consumed;
}

inline uint32_t Expand5(uint32_t v) { return (822 * v) / 100; }
inline uint32_t Expand6(uint32_t v) { return (404 * v) / 100; }

inline void Colours(const uint8_t* block, bool threeAllowed, uint8_t c[4][4]) {
    const uint32_t w0 = block[0] | (block[1] << 8), w1 = block[2] | (block[3] << 8);
    const uint32_t e[2][3] = {{Expand5(w0 & 31), Expand6((w0 >> 5) & 63), Expand5(w0 >> 11)},
                              {Expand5(w1 & 31), Expand6((w1 >> 5) & 63), Expand5(w1 >> 11)}};
    for (int ch = 0; ch < 3; ++ch) {
        c[0][ch] = uint8_t(e[0][ch]);
        c[1][ch] = uint8_t(e[1][ch]);
        if (threeAllowed && w0 <= w1) {
            c[2][ch] = uint8_t((e[0][ch] + e[1][ch]) / 2);
            c[3][ch] = 0;
        } else {
            c[2][ch] = uint8_t((2 * e[0][ch] + e[1][ch] + 1) / 3);
            c[3][ch] = uint8_t((e[0][ch] + 2 * e[1][ch] + 1) / 3);
        }
    }
    c[0][3] = c[1][3] = c[2][3] = 255;
    c[3][3] = (threeAllowed && w0 <= w1) ? 0 : 255;
}

// Block-aligned levels whose size matches only (the benchmark inputs).
inline std::vector<uint8_t> DecodeDxt(const uint8_t* data, int width, int height, bool dxt5, bool flag) {
    std::vector<uint8_t> out(size_t(width) * height * 4);
    const int blockBytes = dxt5 ? 16 : 8;
    const uint8_t* block = data;
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4, block += blockBytes) {
            uint8_t colours[4][4];
            const uint8_t* colourBlock = dxt5 ? block + 8 : block;
            Colours(colourBlock, !dxt5 && flag, colours);
            uint32_t alpha[8] = {block[0], block[1]};
            if (dxt5) {
                const uint32_t a0 = block[0], a1 = block[1];
                if (a0 > a1) {
                    for (uint32_t k = 1; k <= 6; ++k) alpha[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
                } else {
                    for (uint32_t k = 1; k <= 4; ++k) alpha[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
                    alpha[6] = 0;
                    alpha[7] = 255;
                }
            }
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    const int k = 4 * i + j;
                    const int index = (colourBlock[4 + i] >> (2 * j)) & 3;
                    uint8_t* p = &out[((size_t(y) + i) * width + x + j) * 4];
                    std::memcpy(p, colours[index], 4);
                    if (dxt5) {
                        const int bit = 3 * k;
                        uint32_t bits = 0;
                        for (int b = 0; b < 3; ++b) {
                            const int at = bit + b;
                            bits |= ((block[2 + at / 8] >> (at % 8)) & 1u) << b;
                        }
                        p[3] = uint8_t(alpha[bits]);
                    }
                }
        }
    return out;
}

// Widens expanded pixels to BGRA; palette pixels with an index at or above
// paletteSize are left as they are in `out`.
inline void Widen(uint16_t type, const uint8_t* s, size_t n, const uint8_t* palette, uint32_t paletteSize,
                  uint8_t* out) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t* d = out + 4 * i;
        switch (type) {
            case 0x1555: {
                const uint32_t w = s[2 * i] + 256u * s[2 * i + 1];
                d[0] = uint8_t(Expand5(w & 31));
                d[1] = uint8_t(Expand5((w >> 5) & 31));
                d[2] = uint8_t(Expand5((w >> 10) & 31));
                d[3] = (w & 0x8000) ? 255 : 0;
                break;
            }
            case 0x4444:
                d[0] = uint8_t(17 * (s[2 * i] & 15));
                d[1] = uint8_t(17 * (s[2 * i] >> 4));
                d[2] = uint8_t(17 * (s[2 * i + 1] & 15));
                d[3] = uint8_t(17 * (s[2 * i + 1] >> 4));
                break;
            case 0x8080:
                d[0] = d[1] = d[2] = s[2 * i];
                d[3] = s[2 * i + 1];
                break;
            case 0x8888: std::memcpy(d, s + 4 * i, 4); break;
            case 0x4747: {
                const uint32_t k = s[i];
                if (k >= paletteSize) break;
                const uint8_t* e = palette + 3 * k;
                d[0] = e[0];
                d[1] = e[1];
                d[2] = e[2];
                d[3] = (e[0] == 255 && e[1] == 0 && e[2] == 255) ? 0 : 255;
                break;
            }
            default: break;
        }
    }
}

}  // namespace plain
