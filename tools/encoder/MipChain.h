#pragma once
#include <vector>

#include "tools/encoder/BgraImage.h"

namespace sample_encoder {

enum class MipFilter {
    Box,    // mean of each 2x2 square, rounded
    Point,  // top-left pixel of each 2x2 square: adds no new colours (palettes)
};

// Half-size level: width / 2 by height / 2 (an odd last row or column is dropped).
BgraImage Downsample(const BgraImage& image, MipFilter filter);

// The top level and up to maxLevels - 1 halvings of it, stopping before a
// level whose width or height would fall below minSize.
std::vector<BgraImage> BuildMipChain(const BgraImage& top, int maxLevels, int minSize, MipFilter filter);

}  // namespace sample_encoder
