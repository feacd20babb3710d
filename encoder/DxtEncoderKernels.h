#pragma once
// The error sums the DXT encoder's searches spend their time in, in plain
// C++ and in SSE4.1 and AVX2 forms chosen at run time. All are exact integer
// sums, so every form gives the same numbers and the encoder the same blocks.
#include <cstdint>

// A block's 16 pixels laid out for the colour sums: red and green of pixel i
// in lanes 2i and 2i + 1 of Rg, blue in lane 2i of B (lane 2i + 1 is 0).
// Counted[i] is all ones for a pixel whose error counts, 0 for one that is
// cut out (it decodes transparent whatever the colours).
struct DxtKernelPixels {
    alignas(32) int16_t Rg[32];
    alignas(32) int16_t B[32];
    alignas(32) uint32_t Counted[16];
};

// Four colours a block can decode to: Rg[k] = red | green << 16, B[k] = blue,
// each channel 0..255. A three-colour palette repeats one colour as the fourth.
struct DxtKernelPalette {
    uint32_t Rg[4];
    uint32_t B[4];
};

// The eight alpha values of a DXT5 alpha block, as decoded.
struct DxtKernelAlphaPalette {
    uint8_t A[8];
};

enum class DxtSimd { Scalar, Sse41, Avx2 };

struct DxtKernels {
    // errors[c] = sum over counted pixels of min over k of the squared RGB
    // distance to palettes[c] colour k (at most 16 x 3 x 255^2, so it fits).
    void (*ColourErrors)(const DxtKernelPixels& pixels, const DxtKernelPalette* palettes, int count, uint32_t* errors);
    // errors[c] = sum over the 16 values of min over k of (alpha - palettes[c].A[k])^2.
    void (*AlphaErrors)(const int16_t alpha[16], const DxtKernelAlphaPalette* palettes, int count, uint32_t* errors);
};

// The kernels of one instruction set; Scalar when the processor lacks it.
const DxtKernels& DxtKernelsFor(DxtSimd simd);

// True when this processor runs `simd` (Scalar always).
bool DxtSimdAvailable(DxtSimd simd);

// The widest set this processor runs.
DxtSimd WidestDxtSimd();

// The forms built for SSE4.1 and AVX2 (their own files, compiled for those sets).
extern const DxtKernels DxtKernelsSse41;
extern const DxtKernels DxtKernelsAvx2;
