#pragma once
// The colour half of a DXT block: two 5:6:5 endpoints and 16 two-bit indices,
// chosen for the colours this codec's decoder shows (codec/DxtDecoders.cpp),
// not for idealised 8-bit ones.
#include <cstdint>

#include "encoder/DxtEncoder.h"
#include "encoder/DxtEncoderKernels.h"

enum class DxtColourMode {
    // Four colours, stored with c0 > c1, or c0 == c1 and no index 3: both the
    // reader's rule (three colours only with the alpha flag) and the standard
    // rule (c0 <= c1 means three colours) decode it alike.
    FourColour,
    // Three colours (c0 <= c1): pixels with alpha below 128 get index 3,
    // transparent black; read so only when the file carries the alpha flag.
    CutOut,
};

// Writes the 8 bytes of the colour block of `tile` (16 pixels, B, G, R, A,
// row by row). FourColour ignores alpha. Fast: principal-axis endpoints and
// one least-squares pass; Best: least squares, a cluster fit over every
// ordered split where the pixels scatter, then a descent over endpoints one
// field step away, every candidate scored by the exact decoded error. A block
// of one colour gets the best pair for it from a table. The block depends on
// the pixels, mode and quality only: every kernel set gives the same bytes.
void FitDxtColourBlock(const uint8_t tile[64], DxtColourMode mode, DxtQuality quality, const DxtKernels& kernels,
                       uint8_t block[8]);
