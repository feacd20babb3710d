#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "codec/TextureDirectory.h"

// Small pictures of textures for file managers and the thumbnail grid: only
// the one stored level that is needed is read and decoded, then scaled down
// with an area filter.

// A picture of Width x Height pixels, 4 bytes each (blue, green, red, alpha,
// alpha not premultiplied), rows top down with no gaps.
struct Thumbnail {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Bgra;
};

enum class ThumbnailFailure {
    None,
    CannotOpen,     // no regular file could be opened at the path
    UnknownFormat,  // the header names no pixel format (type 0)
    NoLevel,        // no level could be read
    EmptyLevel,     // the chosen level has a side of 0
    OutOfMemory,    // a buffer for the level could not be allocated
    Changed,        // the file changed while it was read (written to, replaced, cut short)
    CannotRead,     // reading the file failed, though it held still
};

// The words a failure is reported with ("cannot open", "unknown format", ...).
const char* ThumbnailFailureText(ThumbnailFailure failure);

// The level a thumbnail of `size` pixels is made from: the smallest stored
// level whose larger side is at least `size`, or level 0 (the largest) when
// none is that big. -1 when the directory holds no level.
int32_t ThumbnailLevel(const TextureDirectory& directory, int32_t size);

// The thumbnail's size for a level of width x height: the level's own size
// when its larger side is at most `size`; otherwise scaled so that the larger
// side is exactly `size` and the other side is round(side * size / larger),
// at least 1. size must be at least 1.
void ThumbnailSize(int32_t width, int32_t height, int32_t size, int32_t& outWidth, int32_t& outHeight);

// Area filter: each output pixel is the average of the source area it covers,
// each source pixel weighted by the part of it inside that area; colours are
// averaged weighted by alpha (premultiplied), so transparent pixels add no
// colour. Fully transparent areas keep the plain average of their colours.
// Results are rounded to nearest, in integer arithmetic (exact, deterministic).
// Scales down only: outWidth <= width and outHeight <= height.
void AreaScale(const uint8_t* bgra, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, uint8_t* out);

// Reads the file at `path` (never creating one there; nothing else is read),
// decodes only the level ThumbnailLevel chooses, and scales it with AreaScale
// to ThumbnailSize. A level that is 0 throughout by the rules is not made;
// of an LZSS level only the rows its stream can reach are. On failure `out`
// is left empty.
ThumbnailFailure MakeThumbnail(const std::string& path, int32_t size, Thumbnail& out);
