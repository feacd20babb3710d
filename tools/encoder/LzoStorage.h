#pragma once
#include <cstdint>
#include <vector>

namespace sample_encoder {

// The bytes as one LZO1X stream, compressed with lzo1x_999 (smallest output).
std::vector<uint8_t> LzoCompressBest(const std::vector<uint8_t>& bytes);

}  // namespace sample_encoder
