#pragma once
#include <cstdint>

// Expands an LZSS stream (4096-byte ring preset to spaces, flag bytes read
// LSB first, 1 = literal). srcLen <= 0 means the source has no stated end.
// Returns the number of source bytes consumed.
int32_t LzssExpand(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen);

// As LzssExpand, and also reports how many destination bytes were produced.
int32_t LzssExpandCounted(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen, int32_t* produced);
