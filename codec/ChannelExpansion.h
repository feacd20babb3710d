#pragma once
#include <array>
#include <cstdint>

// v * 8.22 and v * 4.04 truncated, in integer arithmetic: 31 -> 254, 63 -> 254.
constexpr uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((822 * v) / 100); }
constexpr uint8_t Expand6(uint32_t v) { return static_cast<uint8_t>((404 * v) / 100); }

inline constexpr std::array<uint8_t, 32> Expand5Table = [] {
    std::array<uint8_t, 32> t{};
    for (uint32_t v = 0; v < 32; ++v) t[v] = Expand5(v);
    return t;
}();
