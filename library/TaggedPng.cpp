#include "library/TaggedPng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace {

constexpr size_t LongestKey = 79;

// Where the encoder's bytes go: a buffer reserved for the largest PNG the
// picture can give, so that libpng's callbacks never allocate (and never
// throw through its C frames).
struct PngSink {
    uint8_t* Bytes;
    size_t Capacity;
    size_t Size;
};

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep data, size_t size) {
    PngSink& sink = *static_cast<PngSink*>(png_get_io_ptr(png));
    if (size > sink.Capacity - sink.Size) png_error(png, "larger than its bound");
    std::memcpy(sink.Bytes + sink.Size, data, size);
    sink.Size += size;
}

void FlushBytes(png_structp) {}

// The size `picture` cannot exceed as a PNG: every row stored (a filter byte
// each) in deflate blocks that are not compressed, plus the chunks around them.
size_t LargestPng(const Thumbnail& picture, const PngTexts& texts) {
    const size_t raw = (size_t(picture.Width) * 4 + 1) * size_t(picture.Height);
    size_t bytes = 8 + 25 + 12 + raw + (raw / 16000 + 1) * 5 + 6 + 12;
    for (const auto& [key, value] : texts) bytes += 12 + key.size() + 1 + value.size();
    return bytes;
}

bool AllowedKey(const std::string& key) {
    if (key.empty() || key.size() > LongestKey || key.front() == ' ' || key.back() == ' ') return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        // Printable Latin-1, as libpng takes a keyword unchanged.
        if (c < 32 || (c > 126 && c < 161)) return false;
        if (c == ' ' && key[i + 1] == ' ') return false;
    }
    return true;
}

// The libpng calls that may longjmp; no C++ object lives in this frame.
bool WritePng(png_structp png, png_infop info, const Thumbnail& picture, png_textp texts, int textCount) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(picture.Width), png_uint_32(picture.Height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (textCount > 0) png_set_text(png, info, texts, textCount);
    png_write_info(png, info);
    png_set_bgr(png);
    const size_t rowBytes = size_t(picture.Width) * 4;
    for (int32_t y = 0; y < picture.Height; ++y) png_write_row(png, picture.Bgra.data() + size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    return true;
}

// libpng's structures, destroyed however the writing ends.
struct PngWriter {
    png_structp Png = nullptr;
    png_infop Info = nullptr;

    explicit PngWriter(PngSink& sink) {
        Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (!Png) return;
        Info = png_create_info_struct(Png);
        png_set_write_fn(Png, &sink, WriteBytes, FlushBytes);
    }
    ~PngWriter() {
        if (Png) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
};

}  // namespace

bool EncodeTaggedPng(const Thumbnail& picture, const PngTexts& texts, std::vector<uint8_t>& png, std::string& reason) {
    png.clear();
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Bgra.size() != size_t(picture.Width) * size_t(picture.Height) * 4) {
        reason = "no picture";
        return false;
    }
    for (const auto& [key, value] : texts) {
        if (!AllowedKey(key) || value.find('\0') != std::string::npos) {
            reason = "a text key or value a PNG cannot hold";
            return false;
        }
    }
    try {
        png.resize(LargestPng(picture, texts));
        // libpng takes mutable C strings; these copies outlive the writer.
        std::vector<std::string> keys, values;
        std::vector<png_text> chunks(texts.size());
        keys.reserve(texts.size());
        values.reserve(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            keys.push_back(texts[i].first);
            values.push_back(texts[i].second);
            chunks[i] = png_text{};
            chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
            chunks[i].key = keys.back().data();
            chunks[i].text = values.back().data();
            chunks[i].text_length = values.back().size();
        }
        PngSink sink{png.data(), png.size(), 0};
        PngWriter writer(sink);
        if (!writer.Info || !WritePng(writer.Png, writer.Info, picture, chunks.data(), int(chunks.size()))) {
            png.clear();
            reason = "cannot encode the PNG";
            return false;
        }
        png.resize(sink.Size);
    } catch (const std::bad_alloc&) {
        png.clear();
        reason = "out of memory";
        return false;
    }
    return true;
}
