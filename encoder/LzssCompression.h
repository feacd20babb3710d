#pragma once
// LZSS streams as codec/LzssExpand.h reads them, at the fewest bytes the
// stream format allows. Groups of eight items behind a flag byte (bits LSB
// first, 1 = literal); a reference is two bytes, b0 = distance low byte,
// b1 = distance high nibble << 4 | (count - 3), distance 1..4096 back from
// the write position (4096 written as 0), count 3..18. Positions before the
// start read as the expander's ring preset, spaces, so a reference may
// reach into them.
//
// Every item costs a flag bit: a literal 9 bits, a reference 17 bits,
// whatever its distance or count. So the stream of fewest bytes
// (ceil(bits / 8)) is a shortest path over the positions where a step is a
// literal or a reference of any count up to the longest match there: an
// exact optimal parse over the whole 4096-byte window.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/LevelReader.h"

// The stream for data[0, size). The longest matches are found on `bands`
// (null: the calling thread), each band from its own 4096 bytes back, so
// the stream is the same however the work is split. The stream is expanded
// back with the codec and compared before it is returned: a mismatch
// throws std::logic_error. Empty data gives an empty stream.
std::vector<uint8_t> CompressLzss(const uint8_t* data, size_t size, const BandRunner& bands = {});

// Bytes of the stream CompressLzss gives for the given counts of literals
// and references: ceil((9 literals + 17 references) / 8).
constexpr uint64_t LzssStreamBytes(uint64_t literals, uint64_t references) {
    return (9 * literals + 17 * references + 7) / 8;
}
static_assert(LzssStreamBytes(8, 0) == 9 && LzssStreamBytes(0, 8) == 17 && LzssStreamBytes(1, 1) == 4);
