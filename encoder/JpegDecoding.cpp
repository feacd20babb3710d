#include "encoder/JpegDecoding.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <new>
#include <vector>

#include "codec/TextureTypes.h"
#include "encoder/PictureClaims.h"

namespace {

// libjpeg reports errors through a callback that must not return: it jumps
// back to the setjmp of the phase under way. Only libjpeg's own C frames and
// plain data lie between, so nothing is skipped that needs destroying.
struct JpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
    bool Warned = false;
    char Message[JMSG_LENGTH_MAX] = {};
};

void OnError(j_common_ptr info) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Back, 1);
}

// A level of -1 is a warning: the stream is broken but libjpeg would go on.
void OnMessage(j_common_ptr info, int level) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level >= 0 || errors->Warned) return;
    errors->Warned = true;
    (*info->err->format_message)(info, errors->Message);
}

// The decompressor and its errors, destroyed however a phase ends.
struct Jpeg {
    jpeg_decompress_struct Info{};
    JpegErrors Errors;

    Jpeg() {
        Info.err = jpeg_std_error(&Errors.Manager);
        Errors.Manager.error_exit = OnError;
        Errors.Manager.emit_message = OnMessage;
        jpeg_create_decompress(&Info);
    }
    ~Jpeg() { jpeg_destroy_decompress(&Info); }
    Jpeg(const Jpeg&) = delete;
    Jpeg& operator=(const Jpeg&) = delete;
};

bool ReadHeader(Jpeg& jpeg, const uint8_t* bytes, size_t size) {
    if (setjmp(jpeg.Errors.Back)) return false;
    jpeg_mem_src(&jpeg.Info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&jpeg.Info, TRUE) != JPEG_HEADER_OK) return false;
    return !jpeg.Errors.Warned;
}

// The rows into `pixels` (room reserved), added a band at a time so that
// memory follows the data that arrives. libjpeg makes up the rest of a
// stream cut short, with a warning: the first warning ends the reading.
bool ReadPixels(Jpeg& jpeg, std::vector<uint8_t>& pixels, size_t rowBytes, uint32_t rows) {
    if (setjmp(jpeg.Errors.Back)) return false;
    jpeg.Info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&jpeg.Info);
    if (jpeg.Info.output_width * 4 != rowBytes || jpeg.Info.output_height != rows) return false;
    constexpr uint32_t BandRows = 64;
    while (jpeg.Info.output_scanline < jpeg.Info.output_height) {
        const size_t y = jpeg.Info.output_scanline;
        // Within the reserved room: no allocation, so nothing that may throw.
        if (pixels.size() < (y + 1) * rowBytes) pixels.resize(rowBytes * std::min<size_t>(rows, y + BandRows));
        JSAMPROW row = pixels.data() + y * rowBytes;
        if (jpeg_read_scanlines(&jpeg.Info, &row, 1) != 1 || jpeg.Errors.Warned) return false;
    }
    jpeg_finish_decompress(&jpeg.Info);
    return !jpeg.Errors.Warned;
}

// The entropy-coded data left after the headers cannot code one bit for
// every block of the frame's smallest component.
bool TooShortForItsBlocks(const jpeg_decompress_struct& info) {
    uint64_t blocks[MAX_COMPONENTS] = {};
    const int components = std::min(info.num_components, MAX_COMPONENTS);
    for (int c = 0; c < components; ++c)
        blocks[c] = uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return JpegFewestBytes(blocks, components) > info.src->bytes_in_buffer;
}

PictureStatus Fail(PictureStatus status, std::string text, BgraPicture& picture, std::string& problem) {
    picture = BgraPicture{};
    problem = std::move(text);
    return status;
}

std::string Damaged(const Jpeg& jpeg) {
    return std::string("damaged JPEG picture") + (jpeg.Errors.Message[0] ? ": " : "") + jpeg.Errors.Message;
}

}  // namespace

PictureStatus DecodeJpeg(const uint8_t* bytes, size_t size, BgraPicture& picture, std::string& problem) {
    picture = BgraPicture{};
    problem.clear();
    Jpeg jpeg;
    if (!ReadHeader(jpeg, bytes, size)) return Fail(PictureStatus::Damaged, Damaged(jpeg), picture, problem);
    const uint32_t width = jpeg.Info.image_width, height = jpeg.Info.image_height;
    if (width == 0 || height == 0)
        return Fail(PictureStatus::Damaged, "damaged JPEG picture: no pixels", picture, problem);
    if (int64_t(width) * height > MaxLevelPixels)
        return Fail(PictureStatus::TooLarge,
                    std::to_string(width) + "x" + std::to_string(height) + " has more pixels than a texture level (" +
                        std::to_string(MaxLevelPixels) + ")",
                    picture, problem);
    if (jpeg.Info.jpeg_color_space == JCS_CMYK || jpeg.Info.jpeg_color_space == JCS_YCCK)
        return Fail(PictureStatus::NotSupported, "not supported: CMYK JPEG", picture, problem);
    // Arithmetic coding may spend less than a bit on a block: no such bound.
    if (!jpeg.Info.arith_code && TooShortForItsBlocks(jpeg.Info))
        return Fail(PictureStatus::Damaged, "damaged JPEG picture: cut short", picture, problem);
    try {
        picture.Pixels.reserve(size_t(width) * height * 4);
    } catch (const std::bad_alloc&) {
        return Fail(PictureStatus::OutOfMemory, "out of memory", picture, problem);
    }
    picture.Width = int32_t(width);
    picture.Height = int32_t(height);
    if (!ReadPixels(jpeg, picture.Pixels, size_t(width) * 4, height))
        return Fail(PictureStatus::Damaged, Damaged(jpeg), picture, problem);
    return PictureStatus::Decoded;
}

bool ReadJpegSides(const uint8_t* bytes, size_t size, int64_t& width, int64_t& height) {
    Jpeg jpeg;
    if (!ReadHeader(jpeg, bytes, size)) return false;
    width = jpeg.Info.image_width;
    height = jpeg.Info.image_height;
    return true;
}
