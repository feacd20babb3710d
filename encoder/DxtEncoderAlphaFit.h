#pragma once
// The alpha half of a DXT5 block: two 8-bit endpoints and 16 three-bit
// indices, in whichever of the two modes comes nearer: a0 > a1 gives a0, a1
// and six values between, (6 a0 + a1 + 3) / 7 to (a0 + 6 a1 + 3) / 7;
// a0 <= a1 gives a0, a1, four values between, (4 a0 + a1 + 2) / 5 to
// (a0 + 4 a1 + 2) / 5, then 0 and 255.
#include <cstdint>

#include "encoder/DxtEncoder.h"
#include "encoder/DxtEncoderKernels.h"

// Writes the 8 bytes of the alpha block of `tile` (16 pixels, B, G, R, A, row
// by row). Each index is that of the nearest value; the endpoints are the
// values' ends in each mode (Fast), or the best pair of a window around them
// and then of nearby steps, by the exact error (Best). A block of one alpha,
// or of 0 and 255 only, decodes exactly.
void FitDxtAlphaBlock(const uint8_t tile[64], DxtQuality quality, const DxtKernels& kernels, uint8_t block[8]);
