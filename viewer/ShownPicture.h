#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "viewer/ComposedLevel.h"

// The picture on show: a composed level at a zoom factor, with its pixels
// composed only for the areas asked for. Every pixel is byte for byte the one
// that ResampleRows(ComposeRows(level), factor) holds (at factor 1, the one
// ComposeRows holds): the same blend and the same sampling positions. Under
// a view other than the plain one, each pixel is the view's (ImageComposition.h)
// of the texel that the same sampling positions pick.
//
// Holds no pixels of its own, only the sampling positions of each output
// column and row (none at factor 1). Once the level it was made from is
// cleared it reads nothing more: Readable() turns false.
class ShownPicture {
public:
    // No picture: 0 x 0.
    ShownPicture() = default;
    // `level` at `factor`: trunc(W * factor) x trunc(H * factor) pixels (sides
    // below 0 count as 0), or the level's own size when factor is exactly 1.
    ShownPicture(const ComposedLevel& level, double factor);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // True while the level is still there to compose from (also for a
    // picture of no pixels).
    bool Readable() const { return source_ && source_->Bgra; }

    // The level texel that picture pixel (x, y) shows, with its stored bytes.
    struct Texel {
        int32_t Column = 0;
        int32_t Row = 0;
        uint8_t Bgra[4] = {0, 0, 0, 0};
    };
    // False, leaving `texel` alone, outside the picture or once the level is
    // no longer Readable.
    bool TexelAt(int32_t x, int32_t y, Texel& texel) const;

    // Writes the pixels of columns [x, x + w) and rows [y, y + h) as BGR
    // rows of w * 3 bytes, `stride` bytes apart, starting at bgr; nothing
    // else is written. Writes nothing at all when the area is empty or does
    // not lie wholly inside the picture, or the picture is no longer Readable.
    void ComposeArea(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr, size_t stride) const;
    // The same, split into bands of rows spread over every core; the bytes
    // are the same as ComposeArea's.
    void ComposeAreaInBands(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr, size_t stride) const;

private:
    bool Covers(int32_t x, int32_t y, int32_t w, int32_t h) const;
    void ComposeBand(const uint8_t* bgra, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* bgr,
                     size_t stride) const;

    std::shared_ptr<const ComposedLevel::Source> source_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool zoomed_ = false;
    std::vector<int32_t> columns_;  // source column of each output column, when zoomed
    std::vector<int32_t> rows_;     // source row of each output row, when zoomed
};
