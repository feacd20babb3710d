// LzssExpand, the LZSS pixel decoder and the DXT decoders on arbitrary bytes
// and sizes. The DXT decoders' paths are compared with each other: the
// whole level against its bands, and the SSSE3 routine (sides that are
// multiples of 4) against the block-by-block walk on a level one pixel
// wider and taller that holds the same blocks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/DxtDecoders.h"
#include "codec/LzssExpand.h"
#include "codec/LzssPixelDecoder.h"
#include "codec/PixelFormatExpansion.h"
#include "codec/TextureTypes.h"

namespace {

void CheckLevel(const std::unique_ptr<uint8_t[]>& out, int32_t w, int32_t h) {
    if (!out) std::abort();
    const size_t bytes = size_t(w) * size_t(h) * 4;
    volatile uint8_t sink = 0;
    for (size_t k = 0; k < bytes; ++k) sink = sink ^ out[k];
}

std::unique_ptr<uint8_t[]> DecodeDxt(bool dxt5, const uint8_t* data, uint8_t flag, int32_t w, int32_t h,
                                     uint32_t size) {
    return dxt5 ? DecodeDXT5(data, w, h, size) : DecodeDXT1(data, flag, w, h, size);
}

// The level decoded in bands of `step` block rows, each from only its own
// stored bytes into a buffer of only its rows (both exactly sized), must
// give the whole decode's rows.
void RequireBandsMatch(bool dxt5, const uint8_t* data, uint8_t flag, int32_t w, int32_t h, uint32_t size,
                       const uint8_t* whole, uint32_t step) {
    const uint32_t rows = DxtBlockRows(h);
    const size_t rowBytes = size_t(w) * 4;
    for (uint32_t first = 0; first < rows; first += step) {
        const uint32_t end = std::min(rows, first + step);
        uint64_t offset = 0, length = 0;
        const bool own = DxtBandBytes(dxt5, w, h, size, first, end, offset, length);
        if (offset + length > size) std::abort();
        const std::vector<uint8_t> bytes(data + offset, data + offset + length);
        const size_t firstRow = size_t(first) * 4, endRow = std::min<size_t>(size_t(end) * 4, size_t(h));
        std::vector<uint8_t> band((endRow - firstRow) * rowBytes + 1, 0xA5);
        const uint8_t* from = own ? bytes.data() : nullptr;
        if (dxt5) DecodeDXT5Band(from, w, h, size, band.data(), first, end);
        else DecodeDXT1Band(from, flag, w, h, size, band.data(), first, end);
        if (band.back() != 0xA5 || std::memcmp(band.data(), whole + firstRow * rowBytes, band.size() - 1) != 0)
            std::abort();
    }
}

// The whole blocks of a w x h level (from `data`, zeros past its end) as an
// aligned level, decoded by the SSSE3 routine where the machine has it, and
// as a level one pixel wider and taller (a column and a row of blocks more),
// decoded block by block and cropped: the aligned level's pixels must be
// the same in both, and in the w x h level holding exactly those blocks.
void RequireSimdMatchesWalk(bool dxt5, const uint8_t* data, size_t size, uint8_t flag, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const uint32_t blockBytes = dxt5 ? 16 : 8;
    const int32_t across = (w + 3) / 4, down = (h + 3) / 4;
    const int32_t alignedW = 4 * across, alignedH = 4 * down;
    std::vector<uint8_t> blocks(size_t(across) * size_t(down) * blockBytes, 0);
    if (size > 0) std::memcpy(blocks.data(), data, std::min(size, blocks.size()));
    const auto aligned = DecodeDxt(dxt5, blocks.data(), flag, alignedW, alignedH, uint32_t(blocks.size()));
    CheckLevel(aligned, alignedW, alignedH);
    const size_t alignedRow = size_t(alignedW) * 4;

    // The same blocks in place, an extra block (its bytes all 0xFF) ending
    // each row, and a row of them at the bottom.
    std::vector<uint8_t> wider(size_t(across + 1) * size_t(down + 1) * blockBytes, 0xFF);
    for (int32_t by = 0; by < down; ++by)
        std::memcpy(wider.data() + size_t(by) * size_t(across + 1) * blockBytes,
                    blocks.data() + size_t(by) * size_t(across) * blockBytes, size_t(across) * blockBytes);
    const int32_t widerW = alignedW + 1, widerH = alignedH + 1;
    const auto walked = DecodeDxt(dxt5, wider.data(), flag, widerW, widerH, uint32_t(wider.size()));
    CheckLevel(walked, widerW, widerH);
    for (int32_t y = 0; y < alignedH; ++y)
        if (std::memcmp(walked.get() + size_t(y) * size_t(widerW) * 4, aligned.get() + size_t(y) * alignedRow,
                        alignedRow) != 0)
            std::abort();
    RequireBandsMatch(dxt5, wider.data(), flag, widerW, widerH, uint32_t(wider.size()), walked.get(),
                      1 + uint32_t(w) % 3);

    const auto cropped = DecodeDxt(dxt5, blocks.data(), flag, w, h, uint32_t(blocks.size()));
    CheckLevel(cropped, w, h);
    for (int32_t y = 0; y < h; ++y)
        if (std::memcmp(cropped.get() + size_t(y) * size_t(w) * 4, aligned.get() + size_t(y) * alignedRow,
                        size_t(w) * 4) != 0)
            std::abort();
}

// The pixels DecodeLzssPixels must give: the whole stream expanded first,
// what it does not reach 0, then widened.
std::vector<uint8_t> PlainPixels(uint16_t type, const uint8_t* palette, uint32_t paletteSize, const uint8_t* src,
                                 int32_t srcLen, int64_t n) {
    const int64_t bytes = type == TextureType::Palette ? n : 2 * n;
    std::vector<uint8_t> expanded(size_t(bytes) + 1, 0);
    int32_t produced = 0;
    if (srcLen > 0) LzssExpandCounted(src, expanded.data(), srcLen, int32_t(bytes), &produced);
    std::vector<uint8_t> pixels(size_t(4 * n) + 1, 0);
    switch (type) {
        case TextureType::ARGB1555: Expand1555(expanded.data(), pixels.data(), n); break;
        case TextureType::ARGB4444: Expand4444(expanded.data(), pixels.data(), n); break;
        case TextureType::IA88: Expand8080(expanded.data(), pixels.data(), n); break;
        default: {
            const int64_t reached = produced;
            ExpandPalette(expanded.data(), pixels.data(), reached, palette, paletteSize);
            break;
        }
    }
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t op = data[0];
    const int32_t a = data[1] | (data[2] << 8);
    const int32_t b = data[3] | (data[4] << 8);
    data += 5;
    size -= 5;

    switch (op % 5) {
        case 0: {                     // bounded source; canary bytes past dstLen must survive
            if (size == 0) return 0;  // a length of 0 would mean "no stated end"
            const int32_t dstLen = a % 20000;
            std::vector<uint8_t> src(data, data + size);
            std::vector<uint8_t> dst(size_t(dstLen) + 16, 0xA5);
            int32_t produced = -1;
            const int32_t used = LzssExpandCounted(src.data(), dst.data(), int32_t(src.size()), dstLen, &produced);
            if (used < 0 || used > int32_t(src.size()) || produced < 0 || produced > dstLen) std::abort();
            for (size_t k = size_t(produced); k < dst.size(); ++k)
                if (dst[k] != 0xA5) std::abort();
            break;
        }
        case 1: {  // no stated end: the source is padded past the worst case
            const int32_t dstLen = a % 4096;
            std::vector<uint8_t> src(size_t(dstLen) * 2 + 32, 0);
            std::memcpy(src.data(), data, std::min(size, src.size()));
            std::vector<uint8_t> dst(size_t(dstLen) + 1);
            const int32_t used = LzssExpand(src.data(), dst.data(), (op & 0x80) ? 0 : -1, dstLen);
            if (used < 0 || size_t(used) > src.size()) std::abort();
            break;
        }
        case 2:
        case 3: {  // DXT1, DXT5
            const bool dxt5 = op % 5 == 3;
            const uint8_t flag = dxt5 ? 0 : uint8_t(op >> 2);
            const int32_t w = a % 67, h = b % 67;
            // Either the bytes as given or exactly the expected count.
            const uint32_t expected = uint32_t(dxt5 ? w * h : w * h / 2);
            std::vector<uint8_t> blocks(data, data + size);
            if ((op & 0x80) && blocks.size() >= expected) blocks.resize(expected);
            const uint32_t stored = uint32_t(blocks.size());
            const auto whole = DecodeDxt(dxt5, blocks.data(), flag, w, h, stored);
            CheckLevel(whole, w, h);
            RequireBandsMatch(dxt5, blocks.data(), flag, w, h, stored, whole.get(), 1 + uint32_t(b) % 4);
            RequireSimdMatchesWalk(dxt5, data, size, flag, w, h);
            break;
        }
        case 4: {  // the windowed pixel decoder against plain expansion and widening
            static constexpr uint16_t Types[] = {TextureType::ARGB1555, TextureType::ARGB4444, TextureType::IA88,
                                                 TextureType::Palette};
            const uint16_t type = Types[(op >> 3) & 3];
            // Up to 48000 pixels: several stretches of the decoder's window.
            const int64_t n = (int64_t(a) * 3 + b) % 48001;
            // The palette is the first 3 * paletteSize bytes, the stream the rest.
            const uint32_t paletteSize = std::min<uint32_t>((op >> 5) * 37, uint32_t(size / 3));
            const uint8_t* palette = data;
            const std::vector<uint8_t> src(data + 3 * paletteSize, data + size);
            std::vector<uint8_t> pixels(size_t(4 * n) + 1, 0xA5);
            DecodeLzssPixels(type, palette, paletteSize, src.data(), uint32_t(src.size()), pixels.data(), n);
            const std::vector<uint8_t> expected =
                PlainPixels(type, palette, paletteSize, src.data(), int32_t(src.size()), n);
            if (pixels.back() != 0xA5 || std::memcmp(pixels.data(), expected.data(), size_t(4 * n)) != 0) std::abort();
            break;
        }
    }
    return 0;
}
