#include "encoder/PngDecoding.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "codec/TextureTypes.h"
#include "encoder/PictureClaims.h"

namespace {

// What the reading callbacks share with the decoder: plain data only, since
// libpng's errors longjmp across the frames that hold it.
struct PngSource {
    const uint8_t* Bytes;
    size_t Size;
    size_t At;
    bool CutShort;
    char Message[160];
};

PngSource& SourceOf(png_structp png) { return *static_cast<PngSource*>(png_get_error_ptr(png)); }

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    PngSource& source = SourceOf(png);
    if (!source.CutShort) {
        std::strncpy(source.Message, message ? message : "", sizeof source.Message - 1);
        source.Message[sizeof source.Message - 1] = 0;
    }
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, size_t size) {
    PngSource& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (size > source.Size - source.At) {
        source.CutShort = true;
        std::strcpy(source.Message, "cut short");
        png_error(png, "cut short");
    }
    std::memcpy(data, source.Bytes + source.At, size);
    source.At += size;
}

// libpng's structures, destroyed however the reading ends. Only created and
// destroyed here; the phases below that may longjmp hold no C++ objects.
struct PngReader {
    png_structp Png = nullptr;
    png_infop Info = nullptr;

    explicit PngReader(PngSource& source) {
        Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
        if (Png) Info = png_create_info_struct(Png);
    }
    ~PngReader() {
        if (Png) png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

// Chunk lengths above this are refused. Nothing of such a chunk is held:
// every ancillary chunk but tRNS is skipped unread, and the image data is
// inflated a piece at a time; the limit only leaves room for the large
// metadata some editors write.
constexpr png_alloc_size_t LongestChunk = png_alloc_size_t(8) << 20;

// Text chunks, for the callers that read keys from a picture.
constexpr png_byte TextChunks[] = "tEXt\0zTXt\0iTXt";

bool ReadHeader(png_structp png, png_infop info, bool withTexts, uint32_t& width, uint32_t& height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, png_get_error_ptr(png), ReadBytes);
    // The pixel limit is ours (TooLarge, checked before any row exists); the
    // sides libpng allows are then its widest.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png, LongestChunk);
    png_set_chunk_cache_max(png, 16);
    // Colour management and metadata chunks change no stored value: skip
    // every ancillary chunk libpng knows and every unknown one. tRNS, the one
    // that adds alpha, is not among them.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    if (withTexts) png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, TextChunks, 3);
    // As before libpng read these files: CRCs and zlib's Adler-32 are not
    // checked, so every picture that opened still opens, with its pixels.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    // Minor faults (trailing image data, a palette index past the palette)
    // are warnings, which are silent.
    png_set_benign_errors(png, 1);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    return true;
}

// Every row into `pixels` (height rows of width * 4 bytes, room reserved),
// then the chunks up to IEND (the texts among them into `info`). The rows
// of a plain file are added a band at a time, so that memory follows the
// data that arrives; an interlaced file writes across every row from its
// first pass on.
bool ReadPixels(png_structp png, png_infop info, std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Palette to its entries, grey below 8 bits scaled to 8, tRNS to alpha.
    png_set_expand(png);
    // v * 255 / 65535 rounded (not the truncating png_set_strip_16).
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = size_t(width) * 4;
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row layout");
    // Within the reserved room: no allocation, so nothing that may throw.
    constexpr uint32_t BandRows = 64;
    if (passes > 1) pixels.resize(rowBytes * height);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y) {
            if (y % BandRows == 0 && pixels.size() < rowBytes * height)
                pixels.resize(rowBytes * std::min<size_t>(height, size_t(y) + BandRows));
            png_read_row(png, pixels.data() + size_t(y) * rowBytes, nullptr);
        }
    png_read_end(png, info);
    return true;
}

void CopyTexts(png_structp png, png_infop info, PngTexts& texts) {
    png_textp text = nullptr;
    const int count = png_get_text(png, info, &text, nullptr);
    for (int i = 0; i < count; ++i) {
        const size_t length =
            text[i].compression > PNG_TEXT_COMPRESSION_zTXt ? text[i].itxt_length : text[i].text_length;
        texts.emplace_back(text[i].key, std::string(text[i].text ? text[i].text : "", length));
    }
}

PictureStatus Fail(PictureStatus status, std::string text, BgraPicture& picture, std::string& problem) {
    picture = BgraPicture{};
    problem = std::move(text);
    return status;
}

// The sides the IHDR chunk gives, read from the bytes themselves: a picture
// too large is refused from its header alone, as soon as it is known, even
// when nothing follows it. libpng refuses a file whose first chunk is not
// IHDR.
bool HeaderSides(const uint8_t* bytes, size_t size, uint64_t& width, uint64_t& height) {
    constexpr size_t Signature = 8;
    if (size < Signature + 16 || std::memcmp(bytes + Signature + 4, "IHDR", 4) != 0) return false;
    auto big32 = [&](size_t at) {
        return uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 | uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    width = big32(Signature + 8);
    height = big32(Signature + 12);
    return true;
}

std::string Damaged(const PngSource& source) {
    return std::string("damaged PNG picture") + (source.Message[0] ? ": " : "") + source.Message;
}

}  // namespace

PictureStatus DecodePng(const uint8_t* bytes, size_t size, BgraPicture& picture, std::string& problem,
                        PngTexts* texts) {
    picture = BgraPicture{};
    problem.clear();
    if (texts) texts->clear();
    uint64_t sideX = 0, sideY = 0;
    if (HeaderSides(bytes, size, sideX, sideY) && sideX * sideY > uint64_t(MaxLevelPixels))
        return Fail(PictureStatus::TooLarge,
                    std::to_string(sideX) + "x" + std::to_string(sideY) + " has more pixels than a texture level (" +
                        std::to_string(MaxLevelPixels) + ")",
                    picture, problem);
    // Image data too short to inflate to the rows claimed: refused before
    // any row exists.
    PictureClaim claim;
    if (ReadPictureClaim(bytes, size, claim) && claim.FewestBytes > size)
        return Fail(PictureStatus::Damaged, "damaged PNG picture: cut short", picture, problem);
    PngSource source{bytes, size, 0, false, {}};
    PngReader reader(source);
    if (!reader.Info) return Fail(PictureStatus::OutOfMemory, "out of memory", picture, problem);
    uint32_t width = 0, height = 0;
    if (!ReadHeader(reader.Png, reader.Info, texts != nullptr, width, height))
        return Fail(PictureStatus::Damaged, Damaged(source), picture, problem);
    // libpng refuses zero sides; the sides are those checked above.
    if (width == 0 || height == 0 || width != sideX || height != sideY)
        return Fail(PictureStatus::Damaged, "damaged PNG picture: no pixels", picture, problem);
    try {
        picture.Pixels.reserve(size_t(width) * height * 4);
    } catch (const std::bad_alloc&) {
        return Fail(PictureStatus::OutOfMemory, "out of memory", picture, problem);
    }
    picture.Width = int32_t(width);
    picture.Height = int32_t(height);
    if (!ReadPixels(reader.Png, reader.Info, picture.Pixels, width, height))
        return Fail(PictureStatus::Damaged, Damaged(source), picture, problem);
    if (texts) CopyTexts(reader.Png, reader.Info, *texts);
    return PictureStatus::Decoded;
}
