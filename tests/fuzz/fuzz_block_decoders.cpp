// LzssExpand and the DXT decoders on arbitrary bytes and sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/DxtDecoders.h"
#include "codec/LzssExpand.h"

namespace {

void CheckLevel(const std::unique_ptr<uint8_t[]>& out, int32_t w, int32_t h) {
    if (!out) std::abort();
    const size_t bytes = size_t(w) * size_t(h) * 4;
    volatile uint8_t sink = 0;
    for (size_t k = 0; k < bytes; ++k) sink = sink ^ out[k];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t op = data[0];
    const int32_t a = data[1] | (data[2] << 8);
    const int32_t b = data[3] | (data[4] << 8);
    data += 5;
    size -= 5;

    switch (op % 4) {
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
    }
    return 0;
}
