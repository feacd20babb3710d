#include "archive/EntryExpansion.h"

#include <climits>

#include "archive/ArchiveLayout.h"
#include "codec/LzssExpand.h"

using namespace ArchiveLayout;

ArchiveFailure CheckExpansionSizes(uint64_t dataSize, uint64_t originalSize) {
    if (dataSize < CompressedSumBytes) return ArchiveFailure::CannotExpand;
    if (originalSize > (dataSize - CompressedSumBytes) * LzssMostGrowth) return ArchiveFailure::CannotExpand;
    return ArchiveFailure::None;
}

ArchiveFailure ExpandEntry(const uint8_t* data, size_t dataSize, uint8_t* out, size_t originalSize) {
    if (const ArchiveFailure sizes = CheckExpansionSizes(dataSize, originalSize); sizes != ArchiveFailure::None)
        return sizes;
    if (dataSize > size_t(INT32_MAX) || originalSize > size_t(INT32_MAX)) return ArchiveFailure::TooLarge;
    const size_t streamBytes = dataSize - CompressedSumBytes;
    int32_t produced = 0;
    // An empty stream expands to nothing (and a length of 0 would tell the
    // expander that the stream has no stated end).
    if (streamBytes > 0 && originalSize > 0)
        LzssExpandCounted(data, out, int32_t(streamBytes), int32_t(originalSize), &produced);
    if (size_t(produced) != originalSize) return ArchiveFailure::CannotExpand;
    uint32_t sum = 0;
    for (size_t i = 0; i < originalSize; ++i) sum += out[i];
    const uint8_t* stored = data + streamBytes;
    const uint32_t expected = stored[0] | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 | uint32_t(stored[3]) << 24;
    return sum == expected ? ArchiveFailure::None : ArchiveFailure::BrokenEntry;
}
