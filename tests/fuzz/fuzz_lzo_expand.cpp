// Lzo1xExpand against liblzo2's lzo1x_decompress_safe on arbitrary streams:
// the same status, the same out_len and the same destination bytes, all of
// them (both start from the same fill, so a stray store past the output
// shows). The first two bytes give the destination's capacity, the rest is
// the stream. Each decoder gets its own heap blocks of exactly the stream's
// and the capacity's size, so AddressSanitizer catches any access outside.
#include <lzo/lzo1x.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codec/Lzo1xExpand.h"

namespace {

LzoStatus FromLiblzo2(int code) {
    switch (code) {
        case LZO_E_OK: return LzoStatus::Ok;
        case LZO_E_INPUT_OVERRUN: return LzoStatus::InputOverrun;
        case LZO_E_OUTPUT_OVERRUN: return LzoStatus::OutputOverrun;
        case LZO_E_LOOKBEHIND_OVERRUN: return LzoStatus::LookbehindOverrun;
        case LZO_E_INPUT_NOT_CONSUMED: return LzoStatus::InputNotConsumed;
        default: return LzoStatus::Error;
    }
}

struct Blocks {
    std::unique_ptr<uint8_t[]> Src, Dst;
};

Blocks Prepare(const uint8_t* stream, size_t size, size_t capacity) {
    Blocks b{std::unique_ptr<uint8_t[]>(new uint8_t[size]), std::unique_ptr<uint8_t[]>(new uint8_t[capacity])};
    if (size > 0) std::memcpy(b.Src.get(), stream, size);
    for (size_t k = 0; k < capacity; ++k) b.Dst[k] = uint8_t(k * 151 + 7);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t capacity = data[0] | size_t(data[1]) << 8;
    data += 2;
    size -= 2;

    Blocks ours = Prepare(data, size, capacity);
    size_t produced = 0;
    const LzoStatus status = Lzo1xExpand(ours.Src.get(), size, ours.Dst.get(), capacity, produced);

    Blocks ref = Prepare(data, size, capacity);
    lzo_uint outLength = capacity;
    const int code = lzo1x_decompress_safe(ref.Src.get(), size, ref.Dst.get(), &outLength, nullptr);

    if (status != FromLiblzo2(code) || produced != outLength ||
        (capacity > 0 && std::memcmp(ours.Dst.get(), ref.Dst.get(), capacity) != 0))
        std::abort();
    return 0;
}
