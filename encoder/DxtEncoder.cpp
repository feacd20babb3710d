#include "encoder/DxtEncoder.h"

#include <algorithm>
#include <cstring>

#include "codec/TextureTypes.h"
#include "encoder/DxtEncoderAlphaFit.h"
#include "encoder/DxtEncoderColourFit.h"
#include "encoder/DxtEncoderKernels.h"

namespace {

const DxtKernels& KernelsFor(DxtInstructions instructions) {
    switch (instructions) {
        case DxtInstructions::Widest: return DxtKernelsFor(WidestDxtSimd());
        case DxtInstructions::Scalar: return DxtKernelsFor(DxtSimd::Scalar);
        case DxtInstructions::Sse41: return DxtKernelsFor(DxtSimd::Sse41);
        case DxtInstructions::Avx2: return DxtKernelsFor(DxtSimd::Avx2);
    }
    return DxtKernelsFor(DxtSimd::Scalar);
}

// The 16 pixels of the tile at block (bx, by), edge pixels repeated past the sides.
void GatherTile(const uint8_t* bgra, int32_t width, int32_t height, int32_t bx, int32_t by, uint8_t tile[64]) {
    for (int row = 0; row < 4; ++row) {
        const int32_t y = std::min(by * 4 + row, height - 1);
        const uint8_t* line = bgra + size_t(y) * size_t(width) * 4;
        for (int col = 0; col < 4; ++col) {
            const int32_t x = std::min(bx * 4 + col, width - 1);
            std::memcpy(tile + 4 * (4 * row + col), line + size_t(x) * 4, 4);
        }
    }
}

bool HasCutOutPixel(const uint8_t tile[64]) {
    for (int i = 0; i < 16; ++i)
        if (tile[4 * i + 3] < 128) return true;
    return false;
}

}  // namespace

uint64_t DxtEncodedBytes(DxtEncoding encoding, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    return uint64_t((uint32_t(width) + 3) / 4) * uint64_t((uint32_t(height) + 3) / 4) *
           (encoding == DxtEncoding::Dxt5 ? 16u : 8u);
}

bool EncodeDxt(const uint8_t* bgra, int32_t width, int32_t height, const DxtEncodeOptions& options, uint8_t* blocks,
               const BandRunner& bands) {
    if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > MaxLevelPixels) return false;
    const DxtKernels& kernels = KernelsFor(options.Instructions);
    const int32_t blocksWide = (width + 3) / 4;
    const bool dxt5 = options.Encoding == DxtEncoding::Dxt5;
    const size_t blockBytes = dxt5 ? 16 : 8;
    const auto encodeRows = [&](uint32_t firstRow, uint32_t endRow) {
        uint8_t tile[64];
        for (uint32_t by = firstRow; by < endRow; ++by) {
            uint8_t* block = blocks + size_t(by) * size_t(blocksWide) * blockBytes;
            for (int32_t bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
                GatherTile(bgra, width, height, bx, int32_t(by), tile);
                if (dxt5) {
                    FitDxtAlphaBlock(tile, options.Quality, kernels, block);
                    FitDxtColourBlock(tile, DxtColourMode::FourColour, options.Quality, kernels, block + 8);
                } else {
                    const bool cutOut = options.AlphaCutOut && HasCutOutPixel(tile);
                    FitDxtColourBlock(tile, cutOut ? DxtColourMode::CutOut : DxtColourMode::FourColour, options.Quality,
                                      kernels, block);
                }
            }
        }
    };
    const uint32_t blockRows = (uint32_t(height) + 3) / 4;
    if (bands) bands(blockRows, 1, encodeRows);
    else encodeRows(0, blockRows);
    return true;
}

std::vector<uint8_t> EncodeDxt(const uint8_t* bgra, int32_t width, int32_t height, const DxtEncodeOptions& options,
                               const BandRunner& bands) {
    std::vector<uint8_t> blocks;
    if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > MaxLevelPixels) return blocks;
    blocks.resize(size_t(DxtEncodedBytes(options.Encoding, width, height)));
    EncodeDxt(bgra, width, height, options, blocks.data(), bands);
    return blocks;
}
