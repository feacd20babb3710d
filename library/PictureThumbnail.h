#pragma once
// Thumbnails of pictures (PNG, TGA, BMP, JPEG) for the thumbnail grid: the
// picture decoded whole (DecodePicture), then scaled down with the textures'
// area filter (AreaScale) to ThumbnailSize. Plain C++; any number of
// threads at once.
#include <cstdint>
#include <string>

#include "library/ThumbnailMaker.h"
#include "platform/FileStamp.h"

// What making one picture's thumbnail takes, known from the file's size and
// the sides its header names before the picture is decoded, so that a caller
// can keep it within the memory budget its textures' thumbnails share. It
// keeps the file open, so the picture is read from the file planned.
class PictureThumbnailPlan {
public:
    PictureThumbnailPlan() = default;
    ~PictureThumbnailPlan();
    PictureThumbnailPlan(const PictureThumbnailPlan&) = delete;
    PictureThumbnailPlan& operator=(const PictureThumbnailPlan&) = delete;

    ThumbnailFailure Failure() const { return failure_; }
    // The most bytes MakePictureThumbnail holds at once, the thumbnail
    // included: the file's bytes, the decoded picture and as much again for
    // what the decoder keeps while it works (a bound taken, not measured).
    // A header that names no sides counts as the largest picture a texture
    // level may be (MaxLevelPixels). 0 when it failed.
    uint64_t NeedBytes() const { return needBytes_; }

private:
    friend ThumbnailFailure PlanPictureThumbnail(const std::string& path, int32_t size, PictureThumbnailPlan& plan);
    friend ThumbnailFailure MakePictureThumbnail(PictureThumbnailPlan& plan, Thumbnail& out);

    ThumbnailFailure failure_ = ThumbnailFailure::CannotOpen;
    uint64_t needBytes_ = 0;
    int fd_ = -1;
    FileStamp before_;
    int32_t size_ = 1;
};

// Opens the picture at `path` (a FIFO is refused, never waited on), reads
// the sides its header names (PNG's IHDR, a BMP's info header, a TGA's
// header, a JPEG's frame header, found by walking its segments) and tells what making its thumbnail of `size`
// pixels takes. Decodes nothing.
ThumbnailFailure PlanPictureThumbnail(const std::string& path, int32_t size, PictureThumbnailPlan& plan);

// Reads the planned file whole, decodes it and scales it: a picture no
// larger than `size` on its longer side is its own thumbnail. A picture that
// cannot be decoded is UnknownFormat; a file that changed since the plan,
// Changed. On failure `out` is left empty. A plan is made once.
ThumbnailFailure MakePictureThumbnail(PictureThumbnailPlan& plan, Thumbnail& out);
