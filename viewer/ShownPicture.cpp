#include "viewer/ShownPicture.h"

#include <algorithm>
#include <cstring>

#include "platform/ParallelBands.h"
#include "viewer/ImageComposition.h"

namespace {

// Pixels a band should hold at least to be worth handing to another thread.
constexpr uint32_t PixelsPerBand = 64 * 1024;

}  // namespace

ShownPicture::ShownPicture(const ComposedLevel& level, double factor) : source_(level.Pixels()) {
    if (!source_) return;
    const int32_t width = source_->Width;
    const int32_t height = source_->Height;
    zoomed_ = factor != 1;
    // A side of no pixels stays 0 at every zoom; the other keeps its size.
    width_ = width <= 0 ? 0 : std::max(0, zoomed_ ? ZoomedSide(width, factor) : width);
    height_ = height <= 0 ? 0 : std::max(0, zoomed_ ? ZoomedSide(height, factor) : height);
    if (zoomed_ && width_ > 0 && height_ > 0) {
        columns_ = SamplingPositions(width_, factor, width);
        rows_ = SamplingPositions(height_, factor, height);
    }
}

bool ShownPicture::TexelAt(int32_t x, int32_t y, Texel& texel) const {
    if (!Readable() || !Covers(x, y, 1, 1)) return false;
    texel.Column = zoomed_ ? columns_[static_cast<size_t>(x)] : x;
    texel.Row = zoomed_ ? rows_[static_cast<size_t>(y)] : y;
    const uint8_t* pixel =
        source_->Bgra + (static_cast<size_t>(texel.Row) * static_cast<size_t>(source_->Width) + texel.Column) * 4;
    std::memcpy(texel.Bgra, pixel, 4);
    return true;
}

bool ShownPicture::Covers(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return x >= 0 && y >= 0 && w > 0 && h > 0 && w <= width_ - x && h <= height_ - y;
}

void ShownPicture::ComposeArea(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr, size_t stride) const {
    if (!Readable() || !Covers(x, y, w, h)) return;
    ComposeBand(source_->Bgra, x, y, w, h, bgr, stride);
}

void ShownPicture::ComposeAreaInBands(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr, size_t stride) const {
    if (!Readable() || !Covers(x, y, w, h)) return;
    // Read once here: the bands run while this thread waits for them.
    const uint8_t* bgra = source_->Bgra;
    const uint32_t minBand = std::max<uint32_t>(1, PixelsPerBand / static_cast<uint32_t>(w));
    RunInBands(static_cast<uint32_t>(h), minBand, [&](uint32_t begin, uint32_t end) {
        ComposeBand(bgra, x, y + static_cast<int32_t>(begin), w, static_cast<int32_t>(end - begin),
                    bgr + begin * stride, stride);
    });
}

void ShownPicture::ComposeBand(const uint8_t* bgra, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr,
                               size_t stride) const {
    const ComposedLevel::Source& level = *source_;
    const size_t sourceStride = static_cast<size_t>(level.Width) * 4;
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    // Zoomed, a row's sampled pixels are gathered first so that they are
    // composed by the same row kernel as the level itself.
    std::unique_ptr<uint8_t[]> gathered;
    if (zoomed_) gathered = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(w) * 4);
    // The checkerboard differs between rows of different squares, even where
    // they show the same source row.
    const bool rowsOfOneSquareAlike = !level.View.Checkerboard;
    int32_t previousSourceRow = -1;
    for (int32_t i = 0; i < h; ++i) {
        uint8_t* out = bgr + static_cast<size_t>(i) * stride;
        const int32_t row = y + i;
        const int32_t sourceRow = zoomed_ ? rows_[static_cast<size_t>(row)] : row;
        // Zoomed in, neighbouring rows often sample the same source row.
        if (sourceRow == previousSourceRow &&
            (rowsOfOneSquareAlike || row / CheckerSquare == (row - 1) / CheckerSquare)) {
            std::memcpy(out, out - stride, rowBytes);
            continue;
        }
        previousSourceRow = sourceRow;
        const uint8_t* sourceRowPixels = bgra + static_cast<size_t>(sourceRow) * sourceStride;
        if (!zoomed_) {
            ComposeViewPixels(sourceRowPixels + static_cast<size_t>(x) * 4, w, out, level.ShowRGB, level.ShowAlpha,
                              level.View, x, row);
            continue;
        }
        const int32_t* columns = columns_.data() + x;
        for (int32_t k = 0; k < w; ++k)
            std::memcpy(gathered.get() + static_cast<size_t>(k) * 4,
                        sourceRowPixels + static_cast<size_t>(columns[k]) * 4, 4);
        ComposeViewPixels(gathered.get(), w, out, level.ShowRGB, level.ShowAlpha, level.View, x, row);
    }
}
