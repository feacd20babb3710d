/*
 * Makes a thumbnail of a picture file in two steps that share one open descriptor.
 * PlanPictureThumbnail opens and stamps the file, reads enough of its header to find the sides,
 * and estimates the bytes the second step needs before anything large is allocated.
 * MakePictureThumbnail then reads the whole file, checks that it still matches the stamp, decodes
 * it and scales it down. The plan carries the descriptor, stamp and outcome from one step to the
 * other, and closes the descriptor when it is destroyed.
 */
#include "library/PictureThumbnail.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

#include "codec/TextureTypes.h"
#include "encoder/PictureDecoding.h"
#include "platform/RegularFileOpen.h"

namespace {

// Up to `count` bytes at `position`: how many the file held there.
size_t ReadUpTo(int fd, uint8_t* to, size_t count, int64_t position) {
    // pread takes its position as an argument, so calls do not depend on an earlier one's file
    // offset. End of file and a read error both end the loop and look alike to the caller: a short
    // count.
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, to + done, count - done, off_t(position + int64_t(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

bool ReadExactly(int fd, uint8_t* to, size_t count, int64_t position) {
    return ReadUpTo(fd, to, count, position) == count;
}

// Built byte by byte, these give the same value on any host and at any alignment: 00 00 02 80 is
// 640 to Big32, and 80 02 00 00 is 640 to Little32.
uint32_t Big16(const uint8_t* b) { return uint32_t(b[0]) << 8 | b[1]; }
uint32_t Big32(const uint8_t* b) { return Big16(b) << 16 | Big16(b + 2); }
uint32_t Little16(const uint8_t* b) { return uint32_t(b[1]) << 8 | b[0]; }
uint32_t Little32(const uint8_t* b) { return Little16(b + 2) << 16 | Little16(b); }

// A JPEG's frame header: the segments are walked from the start of image
// to the first SOF marker (C0 to CF, less DHT C4, JPG C8 and DAC CC).
bool JpegSides(int fd, int64_t& width, int64_t& height) {
    int64_t at = 2;
    uint8_t b[9];
    // The bound keeps a damaged file from being walked without end; fill bytes count towards it as
    // well.
    for (int segments = 0; segments < 4096; ++segments) {
        if (!ReadExactly(fd, b, 2, at) || b[0] != 0xFF) return false;
        if (b[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const uint8_t marker = b[1];
        // These markers stand alone with no length field after them, so only their own two bytes
        // are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before any frame
        // Nine bytes reach through a frame header's sides: marker 2, length 2, precision 1, height
        // 2, width 2.
        if (!ReadExactly(fd, b, 9, at)) return false;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            height = Big16(b + 5);
            width = Big16(b + 7);
            return true;
        }
        // The length counts its own two bytes but not the marker's: a length of 16 moves on by 18.
        at += 2 + Big16(b + 2);
    }
    return false;
}

// The sides the picture's header names; false when it names none.
bool PictureSides(int fd, int64_t& width, int64_t& height) {
    uint8_t head[26] = {};
    const size_t got = ReadUpTo(fd, head, sizeof head, 0);
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 24 && std::equal(png, png + 8, head) && std::equal(head + 12, head + 16, "IHDR")) {
        width = Big32(head + 16);
        height = Big32(head + 20);
        return true;
    }
    // No length test is needed: head starts zeroed, so a file too short for these bytes cannot
    // match.
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return JpegSides(fd, width, height);
    if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        // The OS/2 header of 12 bytes holds 16-bit sides; the others 32-bit
        // ones, the height negative for rows top down.
        if (Little32(head + 14) == 12) {
            width = Little16(head + 18);
            height = Little16(head + 20);
        } else {
            // Taken as signed 32-bit, then widened before abs, so even the lowest value has a
            // positive counterpart: 0xFFFFFF00 is -256 and gives 256.
            width = std::abs(int64_t(int32_t(Little32(head + 18))));
            height = std::abs(int64_t(int32_t(Little32(head + 22))));
        }
        return true;
    }
    if (got < 18) return false;
    width = Little16(head + 12);
    height = Little16(head + 14);
    return true;
}

}  // namespace

PictureThumbnailPlan::~PictureThumbnailPlan() {
    if (fd_ >= 0) ::close(fd_);
}

ThumbnailFailure PlanPictureThumbnail(const std::string& path, int32_t size, PictureThumbnailPlan& plan) {
    plan.needBytes_ = 0;
    plan.size_ = std::max(size, 1);
    FileRefusal refusal = FileRefusal::None;
    plan.fd_ = OpenRegularFile(path, O_RDONLY, refusal);
    if (plan.fd_ < 0)
        return plan.failure_ =
                   refusal == FileRefusal::NotRegular ? ThumbnailFailure::NotRegular : ThumbnailFailure::CannotOpen;
    // Stamped before any content is read, so that a later change shows up when the stamps are
    // compared.
    if (!StampOfHandle(plan.fd_, plan.before_)) return plan.failure_ = ThumbnailFailure::CannotRead;
    int64_t width = 0, height = 0;
    const bool named = PictureSides(plan.fd_, width, height);
    // The header's sides are only a claim, so their product is capped; without any sides the cap
    // itself is assumed.
    const uint64_t pixels = named ? std::min<uint64_t>(uint64_t(width) * uint64_t(height), MaxLevelPixels)
                                  : uint64_t(MaxLevelPixels);
    const uint64_t thumbnail = uint64_t(plan.size_) * uint64_t(plan.size_) * 4;
    // The file, twice the picture at four bytes a pixel, and a full square thumbnail: a 10000-byte
    // file of 100 x 50 pixels at size 64 needs 10000 + 40000 + 16384 = 66384, if the cap is not
    // reached.
    plan.needBytes_ = uint64_t(plan.before_.Size) + 2 * pixels * 4 + thumbnail;
    return plan.failure_ = ThumbnailFailure::None;
}

ThumbnailFailure MakePictureThumbnail(PictureThumbnailPlan& plan, Thumbnail& out) {
    out = Thumbnail();
    if (plan.failure_ != ThumbnailFailure::None) return plan.failure_;
    plan.failure_ = ThumbnailFailure::CannotRead;  // a plan is made once
    BgraPicture picture;
    try {
        std::vector<uint8_t> bytes(size_t(std::max<int64_t>(plan.before_.Size, 0)));
        // Fewer bytes than the stamp promised count as a change to the file.
        if (!ReadExactly(plan.fd_, bytes.data(), bytes.size(), 0)) return ThumbnailFailure::Changed;
        FileStamp after;
        if (!StampOfHandle(plan.fd_, after) || !(after == plan.before_)) return ThumbnailFailure::Changed;
        std::string problem;
        switch (DecodePicture(bytes.data(), bytes.size(), picture, problem)) {
            case PictureStatus::Decoded: break;
            case PictureStatus::OutOfMemory: return ThumbnailFailure::OutOfMemory;
            default: return ThumbnailFailure::UnknownFormat;
        }
    } catch (const std::bad_alloc&) {
        return ThumbnailFailure::OutOfMemory;
    }
    if (picture.Width <= 0 || picture.Height <= 0) return ThumbnailFailure::EmptyLevel;
    Thumbnail made;
    ThumbnailSize(picture.Width, picture.Height, plan.size_, made.Width, made.Height);
    try {
        if (made.Width == picture.Width && made.Height == picture.Height) {
            made.Bgra = std::move(picture.Pixels);
        } else {
            made.Bgra.resize(size_t(made.Width) * size_t(made.Height) * 4);
            AreaScale(picture.Pixels.data(), picture.Width, picture.Height, made.Width, made.Height, made.Bgra.data());
        }
    } catch (const std::bad_alloc&) {
        return ThumbnailFailure::OutOfMemory;
    }
    // Emptied at the start and filled only here, so out holds no partial thumbnail after a
    // failure.
    out = std::move(made);
    return ThumbnailFailure::None;
}
