#include "tools/encoder/MipChain.h"

namespace sample_encoder {

BgraImage Downsample(const BgraImage& image, MipFilter filter) {
    BgraImage half(image.Width / 2, image.Height / 2);
    for (int32_t y = 0; y < half.Height; ++y) {
        for (int32_t x = 0; x < half.Width; ++x) {
            const uint8_t* a = image.At(2 * x, 2 * y);
            uint8_t* to = half.At(x, y);
            if (filter == MipFilter::Point) {
                for (int c = 0; c < 4; ++c) to[c] = a[c];
                continue;
            }
            const uint8_t* b = image.At(2 * x + 1, 2 * y);
            const uint8_t* c = image.At(2 * x, 2 * y + 1);
            const uint8_t* d = image.At(2 * x + 1, 2 * y + 1);
            for (int k = 0; k < 4; ++k) to[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
    return half;
}

std::vector<BgraImage> BuildMipChain(const BgraImage& top, int maxLevels, int minSize, MipFilter filter) {
    std::vector<BgraImage> levels;
    if (maxLevels < 1) return levels;
    levels.push_back(top);
    while (int(levels.size()) < maxLevels) {
        const BgraImage& last = levels.back();
        if (last.Width / 2 < minSize || last.Height / 2 < minSize) break;
        levels.push_back(Downsample(last, filter));
    }
    return levels;
}

}  // namespace sample_encoder
