#pragma once
// Texture files the viewer benchmarks load, written to the temporary folder.
#include <cstdint>
#include <string>

// The level record's stored size is 24 bits: 4096 x 4096 DXT5 needs exactly
// 2^24 bytes, one more than it can state, so 4096 x 4092 is the largest DXT5
// level whose blocks are all decoded.
constexpr int LargeDxt5Width = 4096;
constexpr int LargeDxt5Height = 4092;

// A 4096 x 4092 DXT5 file of varied blocks (both alpha modes and every index
// pattern) named `name`; returns its path.
std::string WriteLargeDxt5File(const std::string& name);

// A file of a few bytes whose one ARGB 8-8-8-8 level claims side x side
// pixels; the stream ends at once, so the level decodes to all zeros.
std::string WriteClaimedArgb8888File(const std::string& name, int side);
