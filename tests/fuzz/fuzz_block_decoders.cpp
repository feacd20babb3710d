// LzssExpand, the LZSS pixel decoder and the DXT decoders on arbitrary bytes
// and sizes.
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
        case 2: {
            const int32_t w = a % 67, h = b % 67;
            // Either the bytes as given or exactly the expected count.
            const uint32_t expected = uint32_t(w * h / 2);
            std::vector<uint8_t> blocks(data, data + size);
            if ((op & 0x80) && blocks.size() >= expected) blocks.resize(expected);
            CheckLevel(DecodeDXT1(blocks.data(), uint8_t(op >> 2), w, h, uint32_t(blocks.size())), w, h);
            break;
        }
        case 3: {
            const int32_t w = a % 67, h = b % 67;
            const uint32_t expected = uint32_t(w * h);
            std::vector<uint8_t> blocks(data, data + size);
            if ((op & 0x80) && blocks.size() >= expected) blocks.resize(expected);
            CheckLevel(DecodeDXT5(blocks.data(), w, h, uint32_t(blocks.size())), w, h);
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
