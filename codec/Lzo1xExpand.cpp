#include "codec/Lzo1xExpand.h"

#include <lzo/lzo1x.h>

LzoStatus Lzo1xExpand(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstCapacity, size_t& produced) {
    lzo_uint outLength = dstCapacity;
    // The safe decompressor needs no work memory.
    const int result = lzo1x_decompress_safe(src, srcLen, dst, &outLength, nullptr);
    produced = outLength;
    switch (result) {
        case LZO_E_OK: return LzoStatus::Ok;
        case LZO_E_INPUT_OVERRUN: return LzoStatus::InputOverrun;
        case LZO_E_OUTPUT_OVERRUN: return LzoStatus::OutputOverrun;
        case LZO_E_LOOKBEHIND_OVERRUN: return LzoStatus::LookbehindOverrun;
        case LZO_E_INPUT_NOT_CONSUMED: return LzoStatus::InputNotConsumed;
        default: return LzoStatus::Error;
    }
}
