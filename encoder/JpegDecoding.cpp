#include "encoder/JpegDecoding.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <new>

#include "codec/TextureTypes.h"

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
    jpeg.Info.out_color_space = JCS_EXT_BGRA;
    return !jpeg.Errors.Warned;
}

bool ReadPixels(Jpeg& jpeg, uint8_t* bgra, size_t rowBytes, uint32_t rows) {
    if (setjmp(jpeg.Errors.Back)) return false;
    jpeg_start_decompress(&jpeg.Info);
    if (jpeg.Info.output_width * 4 != rowBytes || jpeg.Info.output_height != rows) return false;
    while (jpeg.Info.output_scanline < jpeg.Info.output_height) {
        JSAMPROW row = bgra + size_t(jpeg.Info.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&jpeg.Info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&jpeg.Info);
    return !jpeg.Errors.Warned;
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
    try {
        picture = BgraPicture(int32_t(width), int32_t(height));
    } catch (const std::bad_alloc&) {
        return Fail(PictureStatus::OutOfMemory, "out of memory", picture, problem);
    }
    if (!ReadPixels(jpeg, picture.Pixels.data(), size_t(width) * 4, height))
        return Fail(PictureStatus::Damaged, Damaged(jpeg), picture, problem);
    return PictureStatus::Decoded;
}
