#pragma once
// PNG files as other programs leave them in the thumbnail cache, written
// with libpng: other colour types and depths, keys in any of the three text
// chunks, before or after the image data, among chunks the cache ignores.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

struct ForeignPng {
    enum class Pixels { Rgba8, Rgba16, Palette, Grey8 };
    struct Text {
        enum Kind { Plain, Compressed, International };
        std::string Key;
        std::string Value;
        Kind Chunk = Plain;
        bool AfterImage = false;
    };
    Pixels Layout = Pixels::Rgba8;
    std::vector<Text> Texts;
    // gAMA, tIME and a private chunk beside the texts.
    bool OtherChunks = false;
};

// A width x height picture of one colour (blue, green, red, alpha); for
// Grey8 the colour's green is the grey and alpha stays opaque.
inline bool WriteForeignPng(const std::string& path, const ForeignPng& style, int width, int height,
                            std::array<uint8_t, 4> bgra) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Every vector is made before the jump point: nothing of C++ is skipped.
    std::vector<png_text> before, after;
    for (const ForeignPng::Text& text : style.Texts) {
        png_text chunk{};
        chunk.compression = text.Chunk == ForeignPng::Text::Plain        ? PNG_TEXT_COMPRESSION_NONE
                            : text.Chunk == ForeignPng::Text::Compressed ? PNG_TEXT_COMPRESSION_zTXt
                                                                         : PNG_ITXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(text.Key.c_str());
        chunk.text = const_cast<char*>(text.Value.c_str());
        (text.AfterImage ? after : before).push_back(chunk);
    }
    const bool deep = style.Layout == ForeignPng::Pixels::Rgba16;
    const int channels = style.Layout == ForeignPng::Pixels::Rgba8 || deep ? 4 : 1;
    std::vector<png_byte> row(size_t(width) * size_t(channels) * (deep ? 2 : 1));
    for (int x = 0; x < width; ++x) {
        const std::array<uint8_t, 4> rgba = {bgra[2], bgra[1], bgra[0], bgra[3]};
        for (int c = 0; c < channels; ++c) {
            const uint8_t value = style.Layout == ForeignPng::Pixels::Grey8     ? bgra[1]
                                  : style.Layout == ForeignPng::Pixels::Palette ? 0
                                                                                : rgba[size_t(c)];
            if (deep) {
                row[(size_t(x) * 4 + size_t(c)) * 2] = value;  // v * 257, big-endian
                row[(size_t(x) * 4 + size_t(c)) * 2 + 1] = value;
            } else {
                row[size_t(x) * size_t(channels) + size_t(c)] = value;
            }
        }
    }
    png_color entry = {bgra[2], bgra[1], bgra[0]};
    png_byte alpha = bgra[3];
    png_unknown_chunk privateChunk{};
    std::copy_n("ruVo", 5, privateChunk.name);
    png_byte privateData[3] = {1, 2, 3};
    privateChunk.data = privateData;
    privateChunk.size = sizeof privateData;
    privateChunk.location = PNG_HAVE_IHDR;
    png_time when{2020, 2, 29, 12, 0, 0};

    volatile bool written = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        const int type = style.Layout == ForeignPng::Pixels::Palette ? PNG_COLOR_TYPE_PALETTE
                         : style.Layout == ForeignPng::Pixels::Grey8 ? PNG_COLOR_TYPE_GRAY
                                                                     : PNG_COLOR_TYPE_RGB_ALPHA;
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), deep ? 16 : 8, type, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (style.Layout == ForeignPng::Pixels::Palette) {
            png_set_PLTE(png, info, &entry, 1);
            png_set_tRNS(png, info, &alpha, 1, nullptr);
        }
        if (style.OtherChunks) {
            png_set_gAMA(png, info, 0.45455);
            png_set_tIME(png, info, &when);
            png_set_unknown_chunks(png, info, &privateChunk, 1);
        }
        if (!before.empty()) png_set_text(png, info, before.data(), int(before.size()));
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) png_write_row(png, row.data());
        if (!after.empty()) png_set_text(png, info, after.data(), int(after.size()));
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}
