#pragma once
// What a picture's header claims, read from its first bytes without
// decoding, so that a claim the file cannot back is refused before any
// pixel buffer exists: a few bytes may say 16384 x 16384, and the readers
// must not spend a gigabyte finding out that nothing follows.
#include <cstddef>
#include <cstdint>
#include <string>

struct PictureClaim {
    const char* Format = nullptr;  // "PNG", "JPEG", "BMP", "TGA"
    int64_t Width = 0;
    int64_t Height = 0;
    // The fewest bytes a file holding this picture can have: the header and
    // the smallest encoding of the pixels that the format allows (exact for
    // uncompressed data; for compressed data, the format's largest ratio).
    uint64_t FewestBytes = 0;
    // Empty when the readers take this kind of picture; else what they do
    // not take ("RLE8 BMP", "CMYK JPEG").
    std::string Unsupported;
};

// The claim of the PNG, BMP or TGA in bytes[0, size). False when the header
// is cut short or is not one of these formats' (the decoder then says why).
// JPEG's claim needs its frame header parsed by libjpeg: see
// JpegFewestBytes.
bool ReadPictureClaim(const uint8_t* bytes, size_t size, PictureClaim& claim);

// The fewest bytes of entropy-coded data that a JPEG frame of these
// components can have: every scan codes each block of the components it
// holds with at least one bit, and every frame has a scan, so a frame needs
// at least one bit per block of its component with the fewest blocks.
// `blocks` lists the blocks of each component (blocks across x blocks down).
uint64_t JpegFewestBytes(const uint64_t* blocks, int components);

// The most bytes a deflate stream of `compressed` bytes can inflate to: a
// match of 258 bytes costs at least two bits (a one-bit length code and a
// one-bit distance code), so 1032 to 1; a little slack covers the stream's
// last partial byte.
constexpr uint64_t MostInflatedBytes(uint64_t compressed) { return (compressed + 1) * 1032; }
static_assert(MostInflatedBytes(0) == 1032 && 258 * 8 / 2 == 1032);

// A TGA run-length packet is a header byte and one pixel for at most 128
// pixels.
constexpr uint64_t FewestTgaRunBytes(uint64_t pixels, uint64_t pixelBytes) {
    return (pixels + 127) / 128 * (1 + pixelBytes);
}
static_assert(FewestTgaRunBytes(128, 3) == 4 && FewestTgaRunBytes(129, 4) == 10);
