#pragma once
// DXT1 and DXT5 blocks of a BGRA picture, fitted to the colours this codec's
// decoder shows (codec/DxtDecoders.h: 5:6:5 fields expanded by 8.22 and 4.04
// truncated, integer thirds), so that its PSNR is what the reader displays.
#include <cstdint>
#include <vector>

#include "codec/LevelReader.h"

enum class DxtEncoding { Dxt1, Dxt5 };

enum class DxtQuality {
    Best,  // least squares, a cluster fit and a search of nearby endpoints by the exact error
    Fast,  // principal-axis endpoints and one least-squares pass, for previews
};

// Which instructions the error sums use; every choice gives the same bytes.
// A set the processor lacks falls back to plain C++.
enum class DxtInstructions { Widest, Scalar, Sse41, Avx2 };

struct DxtEncodeOptions {
    DxtEncoding Encoding = DxtEncoding::Dxt1;
    DxtQuality Quality = DxtQuality::Best;
    // DXT1 only: pixels with alpha below 128 become index 3 of a three-colour
    // block (c0 <= c1), transparent black, which the reader shows only when the
    // file carries the alpha flag ("GALF"). Without it DXT1 ignores alpha.
    // Every other DXT1 block, and every DXT5 colour block, has four colours
    // stored as c0 > c1, or c0 == c1 with no index 3, so the reader's rule and
    // the standard one (c0 <= c1 means three colours) decode it alike.
    bool AlphaCutOut = false;
    DxtInstructions Instructions = DxtInstructions::Widest;
};

// Bytes of the blocks of a width x height picture: ceil(width / 4) x
// ceil(height / 4) x 8 (DXT1) or x 16 (DXT5); 0 when a side is not positive.
uint64_t DxtEncodedBytes(DxtEncoding encoding, int32_t width, int32_t height);

// Encodes `bgra` (width x height pixels, 4 bytes each, rows top down, no gap
// between rows) into `blocks` (DxtEncodedBytes of them): 4 x 4 tiles left to
// right, then down; tiles past the right or bottom edge repeat the edge
// pixels. Block rows are spread through `bands` (null: the calling thread);
// the bytes are the same whatever the split. False, writing nothing, when a
// side is not positive or the picture exceeds MaxLevelPixels.
bool EncodeDxt(const uint8_t* bgra, int32_t width, int32_t height, const DxtEncodeOptions& options, uint8_t* blocks,
               const BandRunner& bands = {});

// As above into a new array; empty when EncodeDxt would return false.
std::vector<uint8_t> EncodeDxt(const uint8_t* bgra, int32_t width, int32_t height, const DxtEncodeOptions& options,
                               const BandRunner& bands = {});
