#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "viewer/ImageComposition.h"

// A decoded level as the display flags show it, at scale 1: the picture that
// the window's RgbRows stands for. Nothing is composed up front; pictures made
// from it (ShownPicture) compose the pixels they are asked for, when asked.
//
// It reads the level's pixels in place and does not own them: clear() (or
// destruction, or assigning another level) must come before the pixels are
// released. clear() also cuts off every picture made from it, so nothing can
// read the pixels afterwards, however long such a picture is kept.
class ComposedLevel {
public:
    // The pixels, flags and size shared with the pictures made from a level.
    // Bgra is null once the level has been cleared.
    struct Source {
        const uint8_t* Bgra = nullptr;  // width x height pixels, 4 bytes each, rows top down
        int32_t Width = 0;
        int32_t Height = 0;
        bool ShowRGB = true;
        bool ShowAlpha = true;
        DisplayView View;
    };

    ComposedLevel() = default;
    // The W x H BGRA level at bgra under the display flags and view. Sides
    // below 1 (or no pixels) give a level with no rows that still knows its
    // sides.
    ComposedLevel(const uint8_t* bgra, int32_t width, int32_t height, bool showRGB, bool showAlpha,
                  DisplayView view = {});
    ComposedLevel(ComposedLevel&& other) noexcept = default;
    ComposedLevel& operator=(ComposedLevel&& other) noexcept;
    ComposedLevel(const ComposedLevel&) = delete;
    ComposedLevel& operator=(const ComposedLevel&) = delete;
    ~ComposedLevel() { clear(); }

    // Rows of the composed picture: the level's height while it has pixels
    // (both sides at least 1), else 0 -- the rows ComposeRows would build.
    size_t size() const;
    bool empty() const { return size() == 0; }
    // Forgets the level and cuts off every picture made from it.
    void clear();

    // The level's sides, also when it has no rows; 0 once cleared.
    int32_t Width() const { return source_ ? source_->Width : 0; }
    int32_t Height() const { return source_ ? source_->Height : 0; }

    // What the pictures made from this level read; null once cleared.
    std::shared_ptr<const Source> Pixels() const { return source_; }

private:
    std::shared_ptr<Source> source_;
};
