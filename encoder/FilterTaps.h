#pragma once
// The pieces of a separable resampling that the whole-picture filter
// (FilteredPicture.h) and the streamed mip chain (MipChain.h) share, so that
// both give the same floats to the last bit: the taps of one axis, one row
// filtered across, one row gathered down, and a pixel's way into and out of
// the filter's space.
#include <cstdint>
#include <vector>

#include "encoder/FilteredPicture.h"

// For each target pixel along one axis: the first source pixel it reads and
// its weights, one per source pixel from there on. First and First + Count
// never decrease along the axis.
struct FilterTaps {
    std::vector<int32_t> First;
    std::vector<int32_t> Count;
    std::vector<float> Weights;  // Stride per target pixel
    int32_t Stride = 0;
};

// The taps that take `from` pixels to `to` with `kernel`, the edge pixels
// repeated beyond the sides.
FilterTaps MakeFilterTaps(int32_t from, int32_t to, const FilterKernel& kernel);

// The kernel of a mip filter.
FilterKernel KernelOf(MipFilter filter);

// One row of 4 floats a pixel filtered across into `to` (taps.First.size()
// pixels).
void FilterRowAcross(const FilterTaps& across, const float* row, float* to);

// Target row `o` (rowValues floats, zero on entry) gathered down from the
// rows the taps name, `rowAt(y)` giving source row y.
template <typename RowAt>
void FilterRowDown(const FilterTaps& down, int32_t o, size_t rowValues, RowAt rowAt, float* to) {
    const float* w = &down.Weights[size_t(o) * size_t(down.Stride)];
    for (int32_t k = 0; k < down.Count[size_t(o)]; ++k) {
        const float* from = rowAt(down.First[size_t(o)] + k);
        const float weight = w[k];
        for (size_t i = 0; i < rowValues; ++i) to[i] += weight * from[i];
    }
}

// `count` stored pixels into the filter's space (FilterSpace), 4 floats each.
void PixelsToSpace(const uint8_t* px, size_t count, FilterSpace space, float* values);

// `count` pixels of the filter's space back to stored BGRA, alpha multiplied
// by alphaScale (see ToBgra).
void PixelsToBgra(const float* values, size_t count, FilterSpace space, float alphaScale, uint8_t* px);

// A value of 0..1 as a stored byte, clamped and rounded.
uint8_t UnitToByte(float v);
