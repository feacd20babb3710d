#include "bench/Picture.h"

#include <algorithm>
#include <cmath>

namespace {

inline uint32_t HashNoise(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

inline uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

constexpr int CubeR = 6, CubeG = 7, CubeB = 6;
constexpr int CubeEntries = CubeR * CubeG * CubeB;  // 252
constexpr int MagentaIndex = CubeEntries;

inline int CubeLevel(uint8_t v, int levels) { return (v * (levels - 1) + 127) / 255; }
inline uint8_t CubeValue(int level, int levels) { return static_cast<uint8_t>(level * 255 / (levels - 1)); }

}  // namespace

std::vector<uint8_t> MakePictureRgba(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    const double cx = width * 0.62, cy = height * 0.41;
    for (int y = 0; y < height; ++y) {
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double dx = x - cx, dy = y - cy;
            const double radius = std::sqrt(dx * dx + dy * dy);

            // Base: three slow gradients.
            double r = 40 + 180 * u + 25 * std::sin(6.0 * v);
            double g = 60 + 150 * v + 20 * std::cos(5.0 * u + 2.0 * v);
            double b = 200 - 140 * u * v + 30 * std::sin(3.0 * (u + v));

            // Detail: soft rings around a centre, a thin grid, diagonal stripes
            // in one band and a hard checker panel.
            const double ring = std::sin(radius * 0.045);
            r += 30 * ring;
            b -= 25 * ring;
            if (x % 256 < 2 || y % 256 < 2) r = g = b = 20;
            if (v > 0.70 && v < 0.82 && ((x + y) / 24) % 2 == 0) g += 60;
            if (u > 0.08 && u < 0.30 && v > 0.08 && v < 0.30 && ((x / 32 + y / 32) % 2 == 0)) {
                r = 235;
                g = 225;
                b = 40;
            }

            // Noise: strongest on the right, faint on the left.
            const uint32_t h = HashNoise(uint32_t(x), uint32_t(y));
            const double amplitude = 1.0 + 9.0 * u * u;
            r += amplitude * ((int(h & 0xFF) - 128) / 128.0);
            g += amplitude * ((int((h >> 8) & 0xFF) - 128) / 128.0);
            b += amplitude * ((int((h >> 16) & 0xFF) - 128) / 128.0);

            // Alpha: opaque centre fading out to the corners, with round holes.
            const double edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            double a = std::min(255.0, edge * 255 * 6);
            if (((x / 512) + (y / 512)) % 3 == 0) {
                const int hx = x % 512 - 256, hy = y % 512 - 256;
                if (hx * hx + hy * hy < 60 * 60) a = 0;
            }

            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = Clamp8(r);
            p[1] = Clamp8(g);
            p[2] = Clamp8(b);
            p[3] = Clamp8(a);
        }
    }
    return rgba;
}

std::vector<uint8_t> ToArgb1555(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(rgba.size() / 2);
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
        const uint8_t* p = &rgba[4 * i];
        const uint32_t w = (p[2] >> 3) | ((p[1] >> 3) << 5) | ((p[0] >> 3) << 10) | (p[3] >= 128 ? 0x8000 : 0);
        out[2 * i] = static_cast<uint8_t>(w);
        out[2 * i + 1] = static_cast<uint8_t>(w >> 8);
    }
    return out;
}

std::vector<uint8_t> ToArgb4444(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(rgba.size() / 2);
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
        const uint8_t* p = &rgba[4 * i];
        out[2 * i] = static_cast<uint8_t>((p[2] >> 4) | (p[1] & 0xF0));
        out[2 * i + 1] = static_cast<uint8_t>((p[0] >> 4) | (p[3] & 0xF0));
    }
    return out;
}

std::vector<uint8_t> ToIa88(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(rgba.size() / 2);
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
        const uint8_t* p = &rgba[4 * i];
        out[2 * i] = static_cast<uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
        out[2 * i + 1] = p[3];
    }
    return out;
}

std::vector<uint8_t> ToArgb8888(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(rgba.size());
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
        out[4 * i] = rgba[4 * i + 2];
        out[4 * i + 1] = rgba[4 * i + 1];
        out[4 * i + 2] = rgba[4 * i];
        out[4 * i + 3] = rgba[4 * i + 3];
    }
    return out;
}

std::vector<uint8_t> MakePalette() {
    std::vector<uint8_t> palette(256 * 3);
    for (int r = 0; r < CubeR; ++r)
        for (int g = 0; g < CubeG; ++g)
            for (int b = 0; b < CubeB; ++b) {
                uint8_t* e = &palette[3 * ((r * CubeG + g) * CubeB + b)];
                e[0] = CubeValue(b, CubeB);
                e[1] = CubeValue(g, CubeG);
                e[2] = CubeValue(r, CubeR);
            }
    uint8_t* key = &palette[3 * MagentaIndex];
    key[0] = 255;
    key[1] = 0;
    key[2] = 255;
    for (int k = MagentaIndex + 1; k < 256; ++k) {
        const auto grey = static_cast<uint8_t>(64 * (k - MagentaIndex));
        palette[3 * k] = palette[3 * k + 1] = palette[3 * k + 2] = grey;
    }
    return palette;
}

std::vector<uint8_t> ToPaletteIndices(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(rgba.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &rgba[4 * i];
        if (p[3] < 64) {
            out[i] = MagentaIndex;
            continue;
        }
        const int r = CubeLevel(p[0], CubeR), g = CubeLevel(p[1], CubeG), b = CubeLevel(p[2], CubeB);
        out[i] = static_cast<uint8_t>((r * CubeG + g) * CubeB + b);
    }
    return out;
}
