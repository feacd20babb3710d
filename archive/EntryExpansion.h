#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/ArchiveFailure.h"

// A compressed entry's data to its bytes: the LZSS stream (codec/LzssExpand.h,
// the textures' own scheme), then the 32-bit sum of the expanded bytes.

// CannotExpand when `originalSize` is more than the stream could ever
// expand to (ArchiveLayout::LzssMostGrowth per byte), or the data is too
// short to hold the sum; else None. Decided from the sizes alone, before
// anything is allocated.
ArchiveFailure CheckExpansionSizes(uint64_t dataSize, uint64_t originalSize);

// Expands data[0, dataSize) into out[0, originalSize): None when the stream
// fills it and the sum matches; CannotExpand when the stream ends early (out
// is then partly written and must not be shown), BrokenEntry when the sum
// differs. Reads and writes nothing outside the two ranges. Both sizes below
// 2 GiB.
ArchiveFailure ExpandEntry(const uint8_t* data, size_t dataSize, uint8_t* out, size_t originalSize);
