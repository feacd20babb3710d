#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codec/LevelReader.h"
#include "codec/TextureDirectory.h"
#include "codec/unTextureLoader.h"
#include "platform/FileStamp.h"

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
    CannotOpen,     // no file could be opened at the path
    NotRegular,     // a FIFO, device or socket is at the path (never waited on)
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

// What making a thumbnail of one file takes, known from its header and level
// records before a byte of the level is read or a buffer is made for it:
// the first step of MakeThumbnail, so that a caller running several at once
// can keep their memory within a budget. It keeps the file open, so the
// level is read from the file whose records were read.
class ThumbnailPlan {
public:
    ThumbnailPlan() = default;
    ThumbnailPlan(const ThumbnailPlan&) = delete;
    ThumbnailPlan& operator=(const ThumbnailPlan&) = delete;

    // The failure the records tell already, else None.
    ThumbnailFailure Failure() const { return failure_; }
    // The most bytes MakeThumbnail holds at once for this plan, the thumbnail
    // itself included; 0 when it failed. What the level's shape (LevelShape)
    // asks for:
    //   0 throughout by the rules (AllZero): nothing beyond the thumbnail;
    //   DXT blocks scaled band by band: a few block rows on each band thread;
    //   an LZO stream: the stream and its expanded blocks, then the bands;
    //   an LZSS stream: its stored bytes and the rows it can reach;
    //   a level no larger than the thumbnail: its stored bytes (and expanded
    //   blocks), decoded straight into the thumbnail.
    uint64_t NeedBytes() const { return needBytes_; }

private:
    friend ThumbnailFailure PlanThumbnail(const std::function<bool(unFile&)>& open, int32_t size,
                                          ThumbnailPlan& plan);
    friend ThumbnailFailure MakeThumbnail(ThumbnailPlan& plan, Thumbnail& out);

    ThumbnailFailure failure_ = ThumbnailFailure::NoLevel;
    uint64_t needBytes_ = 0;
    unTextureLoader loader_;  // its File stays open from plan to make
    FileStamp before_;
    bool stamped_ = false;
    TextureDirectory directory_;
    LevelRecord level_;
    LevelShape shape_;
    int32_t width_ = 0, height_ = 0;  // of the thumbnail
    uint64_t reachedRows_ = 0;        // of an LZSS level scaled: the rows its stream can reach
};

// Opens the file at `path` (never creating one there), reads its header and
// level records, chooses the level ThumbnailLevel gives and the size
// ThumbnailSize gives, and tells what making it takes. Reads no level byte
// and allocates nothing for the level. Returns plan.Failure().
ThumbnailFailure PlanThumbnail(const std::string& path, int32_t size, ThumbnailPlan& plan);

// The same for a texture that `open` opens the given file on (a range of an
// archive, bytes in memory), false when it cannot: CannotOpen. What it opens
// must stay readable until the plan is made or dropped; a memory image is
// taken to hold still.
ThumbnailFailure PlanThumbnail(const std::function<bool(unFile&)>& open, int32_t size, ThumbnailPlan& plan);

// The second step: decodes only the planned level and scales it with
// AreaScale. A level that is 0 throughout by the rules is not made; of an
// LZSS level only the rows its stream can reach are, the rows below them
// add nothing to the averages. On failure `out` is left empty. A plan is
// made once.
ThumbnailFailure MakeThumbnail(ThumbnailPlan& plan, Thumbnail& out);

// Both steps: reads the file at `path` (nothing else is read) and makes its
// thumbnail of `size` pixels.
ThumbnailFailure MakeThumbnail(const std::string& path, int32_t size, Thumbnail& out);
