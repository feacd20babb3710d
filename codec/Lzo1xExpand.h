#pragma once
// LZO1X streams, as the DXT levels of later files are stored (one stream per
// level, flagged by the width field's top bit).
#include <cstddef>
#include <cstdint>

// The outcomes of lzo1x_decompress_safe, one for one.
enum class LzoStatus {
    Ok,                 // the end marker was reached exactly at the end of the source
    InputOverrun,       // the source ends inside an instruction
    OutputOverrun,      // the stream would write past dstCapacity
    LookbehindOverrun,  // a match reaches before the first output byte
    InputNotConsumed,   // bytes follow the end marker
    Error,              // any other code of liblzo2's; Lzo1xExpand has no other failure
};

// Expands the LZO1X stream src[0, srcLen) into dst[0, dstCapacity), which
// must not overlap it. Accepts and refuses exactly the streams that
// lzo1x_decompress_safe (liblzo2) accepts and refuses, with the same status,
// and leaves dst as it leaves it: the same bytes in dst[0, produced), every
// byte past them as it was. `produced` is liblzo2's out_len: the bytes
// written, on failure up to the instruction that was refused (nothing of
// which is written). An empty source is InputOverrun. Never reads or writes
// outside the two ranges.
LzoStatus Lzo1xExpand(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstCapacity, size_t& produced);

// Most bytes an LZO1X stream of srcLen bytes can expand to: a match of
// length 2 + 31 + 255k + 255 takes k + 4 bytes, below 255 a byte, and a
// literal byte takes a byte of its own. A level that needs more than this
// cannot be in its stream, so it is refused before anything is allocated.
constexpr uint64_t Lzo1xMaxExpansion(uint64_t srcLen) { return 255 * srcLen; }
static_assert(2 + 31 + 255 < 255 * 4, "a match with no extension bytes stays under the bound");
