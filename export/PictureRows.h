#pragma once
// A picture handed to a file writer a band of rows at a time, so that a
// level is written without ever being held whole: the writer asks for the
// bands in the order its format stores rows (top down, or bottom up), each
// band once, and writes it before it asks for the next.
#include <cstddef>
#include <cstdint>

class PictureRows {
public:
    virtual ~PictureRows() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // Bands start on a multiple of this many rows (4 for the block rows of a
    // DXT level), and end on one too or at the last row.
    virtual int32_t RowStep() const { return 1; }

    // Rows [first, end) top down: (end - first) rows of Width x 4 bytes
    // (blue, green, red, straight alpha) with no gaps, valid until the next
    // call. Null when they cannot be made (the file they come from was cut
    // short or cannot be read): the writer then stops and keeps the old file.
    virtual const uint8_t* Rows(int32_t first, int32_t end) = 0;

    // True when every byte of rows [first, end) is known to be 0 without
    // looking, so that a writer may write them as such (Rows still gives
    // them).
    virtual bool RowsAreZero(int32_t /*first*/, int32_t /*end*/) const { return false; }

    // Asked once the last row was given, before the file takes its name:
    // false when the rows given cannot be trusted (the file they came from
    // changed meanwhile); the writer then keeps the old file.
    virtual bool RowsHeld() { return true; }
};

// The reason a writer gives when the picture's rows could not be made or
// did not hold (PictureRows::Rows, RowsHeld); the caller that made them
// knows why.
constexpr const char* PictureNotRead = "The picture could not be read";

// A whole picture already in memory: width x height BGRA pixels, rows top
// down with no gaps, which must outlive the object.
class PictureInMemory final : public PictureRows {
public:
    PictureInMemory(int32_t width, int32_t height, const uint8_t* bgra) : width_(width), height_(height), bgra_(bgra) {}

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    const uint8_t* Rows(int32_t first, int32_t) override {
        return bgra_ ? bgra_ + size_t(first) * size_t(width_) * 4 : nullptr;
    }

private:
    int32_t width_;
    int32_t height_;
    const uint8_t* bgra_;
};

// The rows of a writer's band: about `bytes` of BGRA rows, a multiple of the
// picture's RowStep, at least one step.
int32_t BandRowsFor(const PictureRows& picture, size_t bytes = size_t(1) << 20);
