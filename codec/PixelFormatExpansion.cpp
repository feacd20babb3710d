#include "PixelFormatExpansion.h"

#include <array>
#include <cstring>

#include "ChannelExpansion.h"

namespace {

inline void Store(uint8_t* dst, int64_t i, uint32_t bgra) { std::memcpy(dst + 4 * i, &bgra, 4); }

// One BGRA word per 16-bit input word: 256 KiB, built once.
using WordTable = std::array<uint32_t, 65536>;

const WordTable& Table1555() {
    static const WordTable table = [] {
        WordTable t{};
        for (uint32_t w = 0; w < 65536; ++w) {
            const uint32_t b = Expand5Table[w & 0x1F];
            const uint32_t g = Expand5Table[(w >> 5) & 0x1F];
            const uint32_t r = Expand5Table[(w >> 10) & 0x1F];
            const uint32_t a = (w & 0x8000) ? 255 : 0;
            t[w] = b | (g << 8) | (r << 16) | (a << 24);
        }
        return t;
    }();
    return table;
}

const WordTable& Table4444() {
    static const WordTable table = [] {
        WordTable t{};
        for (uint32_t w = 0; w < 65536; ++w) {
            t[w] = 17 * (w & 0xF) | (17 * ((w >> 4) & 0xF)) << 8 | (17 * ((w >> 8) & 0xF)) << 16 |
                   (17 * ((w >> 12) & 0xF)) << 24;
        }
        return t;
    }();
    return table;
}

inline void ExpandWords(const uint8_t* src, uint8_t* dst, int64_t n, const WordTable& table) {
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t w = src[2 * i] | (uint32_t(src[2 * i + 1]) << 8);
        Store(dst, i, table[w]);
    }
}

}  // namespace

void Expand1555(const uint8_t* src, uint8_t* dst, int64_t n) { ExpandWords(src, dst, n, Table1555()); }

void Expand4444(const uint8_t* src, uint8_t* dst, int64_t n) { ExpandWords(src, dst, n, Table4444()); }

void Expand8080(const uint8_t* src, uint8_t* dst, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t intensity = src[2 * i];
        const uint32_t alpha = src[2 * i + 1];
        Store(dst, i, intensity * 0x010101u | (alpha << 24));
    }
}

void ExpandPalette(const uint8_t* src, uint8_t* dst, int64_t n, const uint8_t* palette,
                   uint32_t paletteSize) {
    uint32_t table[256] = {};
    for (uint32_t k = 0; k < paletteSize && k < 256; ++k) {
        const uint8_t* e = palette + 3 * k;
        const bool magenta = e[0] == 255 && e[1] == 0 && e[2] == 255;
        table[k] = e[0] | (uint32_t(e[1]) << 8) | (uint32_t(e[2]) << 16) | (magenta ? 0u : 0xFF000000u);
    }
    for (int64_t i = 0; i < n; ++i) Store(dst, i, table[src[i]]);
}
