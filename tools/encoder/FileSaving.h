#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sample_encoder {

// Writes bytes to path, replacing it; throws std::runtime_error on failure.
void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace sample_encoder
