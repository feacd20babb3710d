#include "codec/LzssExpand.h"

#include <climits>

#include "codec/LzssStreamExpander.h"

int32_t LzssExpandCounted(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen, int32_t* produced) {
    LzssSource source{src, srcLen <= 0 ? INT32_MAX : srcLen};
    LzssOutput output{dst};
    const int64_t limit = dstLen > 0 ? dstLen : 0;
    LzssExpandGroups(source, output, limit);
    LzssExpandItems(source, output, limit);
    if (produced) *produced = static_cast<int32_t>(output.Produced);
    return source.Consumed;
}

int32_t LzssExpand(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen) {
    return LzssExpandCounted(src, dst, srcLen, dstLen, nullptr);
}
