#include "encoder/PictureDecoding.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "codec/TextureTypes.h"

#include "encoder/JpegDecoding.h"
#include "encoder/PictureClaims.h"
#include "encoder/PngDecoding.h"

// BMP and TGA, from memory, 8 bits a channel. JPEG goes to
// libjpeg-turbo (encoder/JpegDecoding.h), whose checks of a broken stream
// stb_image's decoder lacks (a Huffman table of more than 256 codes
// overruns its arrays), and PNG to libpng (encoder/PngDecoding.h), whose
// zlib inflates several times faster than stb_image's own.
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Its failure strings include one it writes into a static buffer, a race
// between threads; the reasons are ours instead.
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// The bytes as stb_image's reading callbacks, noting any read past the end:
// stb_image fills such reads with zeros and carries on, which would turn a
// file cut short into a picture with a made-up bottom. Its own buffer is
// refilled a whole buffer at a time (the first read of every context fills
// it), so a refill asks past the end whenever the file's last bytes are
// near; only a refill with nothing left, or an exact read (into the
// caller's memory) of more than is left, asks for bytes the file lacks.
struct MemoryReader {
    const uint8_t* Bytes = nullptr;
    size_t Size = 0;
    size_t At = 0;
    const char* RefillBuffer = nullptr;
    bool PastEnd = false;

    void Restart() {
        At = 0;
        RefillBuffer = nullptr;
        PastEnd = false;
    }
};

int ReadBytes(void* user, char* data, int size) {
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    if (!r.RefillBuffer) r.RefillBuffer = data;
    const size_t left = r.Size - r.At;
    const size_t wanted = size > 0 ? size_t(size) : 0;
    if (left == 0 || (data != r.RefillBuffer && wanted > left)) r.PastEnd = true;
    const size_t n = std::min(wanted, left);
    if (n > 0) std::memcpy(data, r.Bytes + r.At, n);
    r.At += n;
    return static_cast<int>(n);
}

void SkipBytes(void* user, int n) {
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    if (n <= 0) return;
    const size_t left = r.Size - r.At;
    if (size_t(n) > left) r.PastEnd = true;
    r.At += std::min(size_t(n), left);
}

int AtEnd(void* user) {
    const MemoryReader& r = *static_cast<const MemoryReader*>(user);
    return r.At >= r.Size;
}

constexpr stbi_io_callbacks Callbacks = {ReadBytes, SkipBytes, AtEnd};

struct StbFree {
    void operator()(void* p) const { stbi_image_free(p); }
};

PictureStatus Fail(PictureStatus status, std::string text, BgraPicture& picture, std::string& problem) {
    picture = BgraPicture{};
    problem = std::move(text);
    return status;
}

// The format the first bytes announce; TGA has no mark of its own.
const char* FormatName(const uint8_t* bytes, size_t size) {
    static const uint8_t Png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof Png && std::memcmp(bytes, Png, sizeof Png) == 0) return "PNG";
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "JPEG";
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return "BMP";
    return nullptr;
}

}  // namespace

PictureStatus DecodePicture(const uint8_t* bytes, size_t size, BgraPicture& picture, std::string& problem) {
    picture = BgraPicture{};
    problem.clear();
    if (size == 0) return Fail(PictureStatus::Empty, "empty file", picture, problem);
    if (size > size_t(INT32_MAX)) return Fail(PictureStatus::TooLarge, "file above 2 GiB", picture, problem);

    const char* marked = FormatName(bytes, size);
    if (marked && std::string(marked) == "JPEG") return DecodeJpeg(bytes, size, picture, problem);
    if (marked && std::string(marked) == "PNG") return DecodePng(bytes, size, picture, problem);
    // A BMP's header is read first: stb_image refuses the kinds it does not
    // take as unreadable, when they are valid but not supported.
    PictureClaim claim;
    bool claimed = marked && ReadPictureClaim(bytes, size, claim);
    if (claimed && !claim.Unsupported.empty())
        return Fail(PictureStatus::NotSupported, "not supported: " + claim.Unsupported, picture, problem);
    MemoryReader reader{bytes, size};
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_callbacks(&Callbacks, &reader, &width, &height, &channels)) {
        if (!marked) return Fail(PictureStatus::NotAPicture, "not a PNG, TGA, BMP or JPEG picture", picture, problem);
        return Fail(PictureStatus::Damaged, std::string("damaged ") + marked + " picture: unreadable header", picture,
                    problem);
    }
    if (!marked) claimed = ReadPictureClaim(bytes, size, claim);
    // A BMP of negative height is stored top row first; stb_image gives its
    // height as it stands and loads it the right way up.
    if (marked && height < 0 && height != INT32_MIN) height = -height;
    const std::string damaged = std::string("damaged ") + (marked ? marked : "TGA") + " picture";
    if (width <= 0 || height <= 0) return Fail(PictureStatus::Damaged, damaged + ": no pixels", picture, problem);
    if (int64_t(width) * height > MaxLevelPixels)
        return Fail(PictureStatus::TooLarge,
                    std::to_string(width) + "x" + std::to_string(height) + " has more pixels than a texture level (" +
                        std::to_string(MaxLevelPixels) + ")",
                    picture, problem);
    // Refused before stb_image allocates the picture and fills what the file
    // lacks with zeros.
    if (claimed && claim.FewestBytes > size)
        return Fail(PictureStatus::Damaged, damaged + ": cut short", picture, problem);

    reader.Restart();
    int w = 0, h = 0, stored = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_callbacks(&Callbacks, &reader, &w, &h, &stored, 4));
    if (reader.PastEnd) return Fail(PictureStatus::Damaged, damaged + ": cut short", picture, problem);
    if (!pixels) return Fail(PictureStatus::Damaged, damaged + ": unreadable pixels", picture, problem);
    if (w != width || h != height) return Fail(PictureStatus::Damaged, damaged + ": sizes disagree", picture, problem);

    try {
        picture = BgraPicture(w, h);
    } catch (const std::bad_alloc&) {
        return Fail(PictureStatus::OutOfMemory, "out of memory", picture, problem);
    }
    uint8_t* to = picture.Pixels.data();
    const size_t count = picture.PixelCount();
    const uint8_t* from = pixels.get();
    for (size_t i = 0; i < count; ++i, from += 4, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
    }
    return PictureStatus::Decoded;
}

bool ReadPictureSides(const uint8_t* bytes, size_t size, int64_t& width, int64_t& height) {
    const char* marked = FormatName(bytes, size);
    if (marked && std::string(marked) == "JPEG") return ReadJpegSides(bytes, size, width, height);
    PictureClaim claim;
    if (!ReadPictureClaim(bytes, size, claim)) return false;
    if (!marked) {
        // TGA has no mark: its header must pass stb_image's checks.
        MemoryReader reader{bytes, size};
        int w = 0, h = 0, channels = 0;
        if (!stbi_info_from_callbacks(&Callbacks, &reader, &w, &h, &channels)) return false;
    }
    width = claim.Width;
    height = claim.Height;
    return true;
}
