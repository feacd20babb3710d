#include "export/PictureRows.h"

#include <algorithm>

int32_t BandRowsFor(const PictureRows& picture, size_t bytes) {
    const size_t rowBytes = size_t(std::max(picture.Width(), 1)) * 4;
    const size_t step = size_t(std::max(picture.RowStep(), 1));
    // Sides are at most 65535, so the product stays far below INT32_MAX.
    const size_t steps = std::max<size_t>(bytes / rowBytes / step, 1);
    return static_cast<int32_t>(std::min<size_t>(steps * step, size_t(1) << 20));
}
