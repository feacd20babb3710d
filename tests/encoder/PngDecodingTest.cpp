// PNG reading through libpng gives, pixel for pixel, what stb_image gave
// before it: on the fixtures, and on pictures written here by libpng in
// every colour type, bit depth, interlacing and tRNS form. stb_image is
// compiled into this test alone as the reference.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "encoder/PictureDecoding.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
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

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the product read before libpng: stb_image to RGBA in 8 or 16 bits,
// 16-bit values to the nearest 8-bit one, then B, G, R, A.
bool StbDecode(const Bytes& png, BgraPicture& picture) {
    const int size = int(png.size());
    const bool wide = stbi_is_16_bit_from_memory(png.data(), size) != 0;
    int w = 0, h = 0, stored = 0;
    void* pixels = wide ? static_cast<void*>(stbi_load_16_from_memory(png.data(), size, &w, &h, &stored, 4))
                        : static_cast<void*>(stbi_load_from_memory(png.data(), size, &w, &h, &stored, 4));
    if (!pixels) return false;
    picture = BgraPicture(w, h);
    for (size_t i = 0; i < picture.PixelCount(); ++i)
        for (int c = 0; c < 4; ++c) {
            const size_t from = 4 * i + size_t(c < 3 ? 2 - c : 3);
            picture.Pixels[4 * i + size_t(c)] =
                wide ? uint8_t((uint32_t(static_cast<const uint16_t*>(pixels)[from]) * 255 + 32767) / 65535)
                     : static_cast<const uint8_t*>(pixels)[from];
        }
    stbi_image_free(pixels);
    return true;
}

// Both readers decode `png` to equal pixels.
void ExpectAsStbImage(const Bytes& png) {
    BgraPicture reference;
    ASSERT_TRUE(StbDecode(png, reference)) << "stb_image refuses it";
    BgraPicture picture;
    std::string problem;
    ASSERT_EQ(DecodePicture(png.data(), png.size(), picture, problem), PictureStatus::Decoded) << problem;
    ASSERT_EQ(picture.Width, reference.Width);
    ASSERT_EQ(picture.Height, reference.Height);
    for (size_t i = 0; i < picture.PixelCount(); ++i)
        ASSERT_EQ(Bytes(picture.Pixels.begin() + 4 * i, picture.Pixels.begin() + 4 * i + 4),
                  Bytes(reference.Pixels.begin() + 4 * i, reference.Pixels.begin() + 4 * i + 4))
            << "pixel " << i % size_t(picture.Width) << "," << i / size_t(picture.Width);
}

TEST(PngDecoding, FixturesAsStbImage) {
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RUVO_ENCODER_PICTURES_DIR)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ExpectAsStbImage(ReadFile(entry.path().string()));
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

struct PngForm {
    int ColourType;
    int Depth;
    bool Interlaced;
    bool Transparency;  // tRNS: palette alphas or a colour key
};

std::string Name(const PngForm& f) {
    return "type " + std::to_string(f.ColourType) + ", " + std::to_string(f.Depth) + " bits" +
           (f.Interlaced ? ", Adam7" : "") + (f.Transparency ? ", tRNS" : "");
}

void Append(png_structp png, png_bytep data, size_t size) {
    Bytes& out = *static_cast<Bytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + size);
}

// The colour key's value of channel c; stored in every third pixel, and
// near misses (high or low byte of a 16-bit sample changed) elsewhere.
unsigned KeyValue(int depth, int c) {
    return depth == 16 ? 0x1234u + 0x2222u * unsigned(c) : (5u + 3u * c) % (1u << depth);
}

// A width x height picture in the given form, written by libpng with one
// sample a byte (packed by libpng below 8 bits).
Bytes WritePng(const PngForm& f, int width, int height) {
    const int channels = f.ColourType == 0 || f.ColourType == 3 ? 1 : f.ColourType == 4 ? 2 : f.ColourType == 2 ? 3 : 4;
    const int sampleBytes = f.Depth == 16 ? 2 : 1;
    const unsigned maxValue = (1u << f.Depth) - 1;
    const int paletteSize = f.ColourType == 3 ? std::min(256, 1 << f.Depth) - (f.Depth == 8 ? 56 : 0) : 0;
    std::vector<Bytes> rows(size_t(height), Bytes(size_t(width * channels * sampleBytes)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const int i = x + width * y;
                unsigned v = (unsigned(i) * 2654435761u + unsigned(c) * 40503u) >> 7;
                v = f.ColourType == 3 ? v % unsigned(paletteSize) : v & maxValue;
                if (f.Transparency && f.ColourType != 3) {
                    if (i % 3 == 0) v = KeyValue(f.Depth, c);
                    if (i % 3 == 1 && f.Depth == 16) v = KeyValue(16, c) ^ (i % 2 ? 0x0100u : 0x0001u);
                }
                uint8_t* at = rows[size_t(y)].data() + size_t((x * channels + c) * sampleBytes);
                if (sampleBytes == 2) {
                    at[0] = uint8_t(v >> 8);
                    at[1] = uint8_t(v);
                } else {
                    at[0] = uint8_t(v);
                }
            }

    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), f.Depth, f.ColourType,
                 f.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Chunks that would change colours under a colour-managed reader.
    png_set_gAMA(png, info, 1.0 / 1.8);
    png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    std::vector<png_color> palette;
    for (int i = 0; i < paletteSize; ++i) palette.push_back({uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * i)});
    if (paletteSize) png_set_PLTE(png, info, palette.data(), paletteSize);
    Bytes alphas;
    // Alphas for the first half of the palette; the rest stay opaque.
    for (int i = 0; i < std::max(1, paletteSize / 2); ++i) alphas.push_back(uint8_t(i * 97));
    png_color_16 key{};
    key.gray = png_uint_16(KeyValue(f.Depth, 0));
    key.red = png_uint_16(KeyValue(f.Depth, 0));
    key.green = png_uint_16(KeyValue(f.Depth, 1));
    key.blue = png_uint_16(KeyValue(f.Depth, 2));
    if (f.Transparency)
        png_set_tRNS(png, info, alphas.data(), f.ColourType == 3 ? int(alphas.size()) : 0,
                     f.ColourType == 3 ? nullptr : &key);
    png_write_info(png, info);
    if (f.Depth < 8) png_set_packing(png);
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<PngForm> EveryForm() {
    std::vector<PngForm> forms;
    const std::vector<std::pair<int, std::vector<int>>> depths = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& [type, typeDepths] : depths)
        for (int depth : typeDepths)
            for (bool interlaced : {false, true})
                for (bool transparency : {false, true})
                    if (!transparency || !(type & 4)) forms.push_back({type, depth, interlaced, transparency});
    return forms;
}

TEST(PngDecoding, EveryColourTypeDepthInterlacingAndTransparencyAsStbImage) {
    for (const PngForm& form : EveryForm())
        for (const auto& [width, height] : {std::pair{13, 11}, std::pair{1, 6}, std::pair{70, 3}}) {
            SCOPED_TRACE(Name(form) + ", " + std::to_string(width) + "x" + std::to_string(height));
            const Bytes png = WritePng(form, width, height);
            ExpectAsStbImage(png);
            // The tRNS forms make some pixels transparent, so the key or
            // the palette alphas were matched, not ignored alike.
            if (form.Transparency && width * height > 2) {
                BgraPicture picture;
                std::string problem;
                ASSERT_EQ(DecodePicture(png.data(), png.size(), picture, problem), PictureStatus::Decoded);
                size_t clear = 0, opaque = 0;
                for (size_t i = 0; i < picture.PixelCount(); ++i) {
                    clear += picture.Pixels[4 * i + 3] == 0;
                    opaque += picture.Pixels[4 * i + 3] == 255;
                }
                EXPECT_GT(clear, 0u);
                EXPECT_GT(opaque, 0u);
            }
        }
}

// Libpng's structures are per call: pictures decoded on several threads at
// once come out as on one.
TEST(PngDecoding, ThreadsDecodeAlike) {
    std::vector<Bytes> pngs;
    for (const PngForm& form : EveryForm()) pngs.push_back(WritePng(form, 40, 30));
    std::vector<std::vector<uint8_t>> alone;
    for (const Bytes& png : pngs) {
        BgraPicture picture;
        std::string problem;
        ASSERT_EQ(DecodePicture(png.data(), png.size(), picture, problem), PictureStatus::Decoded);
        alone.push_back(picture.Pixels);
    }
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (size_t i = 0; i < pngs.size(); ++i) {
                    BgraPicture picture;
                    std::string problem;
                    DecodePicture(pngs[i].data(), pngs[i].size(), picture, problem);
                    mismatches[size_t(t)] += picture.Pixels != alone[i];
                }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// Damage stb_image let through or refused, kept alike: a wrong CRC changes
// nothing; image data that ends before the last row is refused.
TEST(PngDecoding, WrongCrcIsIgnoredAndMissingRowsAreRefused) {
    const Bytes whole = WritePng({6, 8, false, false}, 13, 11);
    const std::string text(whole.begin(), whole.end());
    const size_t data = text.find("IDAT") - 4;
    const size_t dataLength =
        size_t(whole[data]) << 24 | size_t(whole[data + 1]) << 16 | size_t(whole[data + 2]) << 8 | whole[data + 3];
    Bytes badCrc = whole;
    badCrc[data + 8 + dataLength] ^= 0x5A;
    ExpectAsStbImage(badCrc);

    // The same rows but the last, deflated into a complete zlib stream of their own.
    const Bytes fewer = WritePng({6, 8, false, false}, 13, 10);
    const std::string fewerText(fewer.begin(), fewer.end());
    const size_t fewerData = fewerText.find("IDAT") - 4;
    Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(data));
    cut.insert(cut.end(), fewer.begin() + std::ptrdiff_t(fewerData), fewer.end());
    BgraPicture reference;
    EXPECT_FALSE(StbDecode(cut, reference));
    BgraPicture picture;
    std::string problem;
    EXPECT_EQ(DecodePicture(cut.data(), cut.size(), picture, problem), PictureStatus::Damaged);
    EXPECT_EQ(problem.rfind("damaged PNG picture: ", 0), 0u) << problem;
    EXPECT_TRUE(picture.Pixels.empty());
}

// PNG files, every one stb_image reads decoded to its pixels: those listed
// one path a line in the file RUVO_PNG_COMPARE_LIST names (those of
// /usr/share, say), or without it the test pictures committed here.
TEST(PngDecoding, ListedFilesAsStbImage) {
    std::vector<std::string> listed;
    if (const char* list = std::getenv("RUVO_PNG_COMPARE_LIST")) {
        std::ifstream paths(list);
        for (std::string path; std::getline(paths, path);) listed.push_back(path);
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(RUVO_ENCODER_PICTURES_DIR))
            if (entry.path().extension() == ".png") listed.push_back(entry.path().string());
    }
    ASSERT_FALSE(listed.empty());
    int compared = 0, refusedByStb = 0;
    for (const std::string& path : listed) {
        const Bytes png = ReadFile(path);
        BgraPicture reference;
        if (!StbDecode(png, reference)) {
            ++refusedByStb;
            continue;
        }
        SCOPED_TRACE(path);
        ExpectAsStbImage(png);
        ++compared;
    }
    std::printf("compared %d PNG files; %d refused by stb_image\n", compared, refusedByStb);
}

}  // namespace
