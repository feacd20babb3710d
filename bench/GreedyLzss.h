#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Greedy LZSS compressor for benchmark inputs: hash chains over 3-byte
// prefixes, distances 1..4095 (never into the initial spaces), counts 3..18.
// Flag bytes are read LSB first, 1 = literal; a reference is b0 = distance
// low byte, b1 = distance high nibble << 4 | (count - 3).
std::vector<uint8_t> GreedyLzssCompress(const uint8_t* data, size_t size, int maxChain = 24);
