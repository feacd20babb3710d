#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sample_encoder {

// Compresses bytes into the LZSS stream that LzssExpand reads: groups of
// eight items behind a flag byte (bits LSB first, 1 = literal); a reference
// is two bytes, b0 = distance low byte, b1 = distance high nibble << 4 |
// (count - 3), distance 1..4096 (4096 written as 0), count 3..18.
// References only ever reach back into bytes of the input itself, never into
// the expander's initial ring of spaces. Lazy matching over hash chains;
// maxChain bounds the candidates tried per position (speed against ratio).
std::vector<uint8_t> LzssCompress(const uint8_t* data, size_t size, int maxChain = 16);

inline std::vector<uint8_t> LzssCompress(const std::vector<uint8_t>& data, int maxChain = 16) {
    return LzssCompress(data.data(), data.size(), maxChain);
}

}  // namespace sample_encoder
