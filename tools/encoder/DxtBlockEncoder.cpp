#include "tools/encoder/DxtBlockEncoder.h"

#include <squish.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "codec/DxtDecoders.h"

namespace sample_encoder {
namespace {

void CheckBlockAligned(const BgraImage& image, const char* format) {
    if (image.Width <= 0 || image.Height <= 0 || image.Width % 4 != 0 || image.Height % 4 != 0)
        throw std::invalid_argument(std::string(format) + ": level " + std::to_string(image.Width) + "x" +
                                    std::to_string(image.Height) +
                                    " is not a positive multiple of 4 in both directions");
}

// squish reads R, G, B, A per pixel; the pictures are B, G, R, A.
void GatherTileRgba(const BgraImage& image, int32_t x0, int32_t y0, bool forceOpaque, uint8_t rgba[64]) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const uint8_t* px = image.At(x0 + col, y0 + row);
            uint8_t* to = rgba + 4 * (4 * row + col);
            to[0] = px[2];
            to[1] = px[1];
            to[2] = px[0];
            to[3] = forceOpaque ? 255 : px[3];
        }
    }
}

int QualityFlag(DxtQuality quality) {
    return quality == DxtQuality::Fast ? squish::kColourRangeFit : squish::kColourClusterFit;
}

uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Store16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// squish may pick a three-colour block (c0 < c1) for opaque pixels when it
// fits better, but without the alpha flag the decoder reads every block in
// four-colour mode. Such blocks get their endpoints swapped and every pixel
// re-indexed against the four colours the decoder will actually show.
void ForceFourColour(uint8_t* block, const uint8_t rgba[64]) {
    const uint16_t c0 = Load16(block);
    const uint16_t c1 = Load16(block + 2);
    if (c0 >= c1) return;  // four-colour already, or equal endpoints (one colour either way)
    Store16(block, c1);
    Store16(block + 2, c0);

    const uint32_t e0 = Rgb565To888(c1);
    const uint32_t e1 = Rgb565To888(c0);
    int colour[4][3];  // red, green, blue
    for (int ch = 0; ch < 3; ++ch) {
        const int shift = 16 - 8 * ch;
        const int a = int((e0 >> shift) & 0xFF);
        const int b = int((e1 >> shift) & 0xFF);
        colour[0][ch] = a;
        colour[1][ch] = b;
        colour[2][ch] = (2 * a + b + 1) / 3;
        colour[3][ch] = (a + 2 * b + 1) / 3;
    }
    for (int row = 0; row < 4; ++row) {
        uint8_t bits = 0;
        for (int col = 0; col < 4; ++col) {
            const uint8_t* px = rgba + 4 * (4 * row + col);
            int best = 0;
            int bestError = std::numeric_limits<int>::max();
            for (int k = 0; k < 4; ++k) {
                int error = 0;
                for (int ch = 0; ch < 3; ++ch) error += (px[ch] - colour[k][ch]) * (px[ch] - colour[k][ch]);
                if (error < bestError) {
                    bestError = error;
                    best = k;
                }
            }
            bits = static_cast<uint8_t>(bits | (best << (2 * col)));
        }
        block[4 + row] = bits;
    }
}

template <typename EncodeTile>
std::vector<uint8_t> EncodeTiles(const BgraImage& image, int blockBytes, EncodeTile encode) {
    std::vector<uint8_t> out(size_t(image.Width / 4) * size_t(image.Height / 4) * size_t(blockBytes));
    uint8_t* block = out.data();
    for (int32_t y = 0; y < image.Height; y += 4)
        for (int32_t x = 0; x < image.Width; x += 4, block += blockBytes) encode(x, y, block);
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeDxt1(const BgraImage& image, bool threeColour, DxtQuality quality) {
    CheckBlockAligned(image, "DXT1");
    const int flags = squish::kDxt1 | QualityFlag(quality);
    return EncodeTiles(image, 8, [&](int32_t x, int32_t y, uint8_t* block) {
        uint8_t rgba[64];
        GatherTileRgba(image, x, y, !threeColour, rgba);
        squish::Compress(rgba, block, flags);
        if (!threeColour) ForceFourColour(block, rgba);
    });
}

std::vector<uint8_t> EncodeDxt5(const BgraImage& image, DxtQuality quality) {
    CheckBlockAligned(image, "DXT5");
    const int flags = squish::kDxt5 | QualityFlag(quality);
    return EncodeTiles(image, 16, [&](int32_t x, int32_t y, uint8_t* block) {
        uint8_t rgba[64];
        GatherTileRgba(image, x, y, false, rgba);
        squish::Compress(rgba, block, flags);
    });
}

}  // namespace sample_encoder
