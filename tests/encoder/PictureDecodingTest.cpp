// Pictures as paint programs write them (small fixtures in pictures/, made
// with ImageMagick; TGA files built here byte by byte, so that the origin
// bit means what the format says), and files that are not pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "encoder/PictureDecoding.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Fixture(const std::string& name) {
    std::ifstream in(std::string(RUVO_ENCODER_PICTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 8 x 8 picture the fixtures hold, as B, G, R, A.
Bytes Expected(bool alpha) {
    Bytes bgra;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int i = x + 8 * y;
            bgra.push_back(uint8_t((x * y * 4 + 17) % 256));
            bgra.push_back(uint8_t((y * 32 + x * 5) % 256));
            bgra.push_back(uint8_t((x * 32 + y * 3) % 256));
            bgra.push_back(alpha ? uint8_t(i < 63 ? i * 4 : 255) : 255);
        }
    return bgra;
}

BgraPicture Decode(const Bytes& bytes, PictureStatus expected = PictureStatus::Decoded) {
    BgraPicture picture;
    std::string problem;
    EXPECT_EQ(DecodePicture(bytes.data(), bytes.size(), picture, problem), expected) << problem;
    return picture;
}

TEST(PictureDecoding, PngVariants) {
    EXPECT_EQ(Decode(Fixture("rgba8.png")).Pixels, Expected(true));
    EXPECT_EQ(Decode(Fixture("rgba16.png")).Pixels, Expected(true)) << "v * 257 rounds back to v";
    EXPECT_EQ(Decode(Fixture("rgb8.png")).Pixels, Expected(false));

    const Bytes expected = Expected(true);
    const BgraPicture grey = Decode(Fixture("grey8.png"));
    ASSERT_EQ(grey.Width, 8);
    for (size_t i = 0; i < 64; ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(grey.Pixels[4 * i + size_t(c)], expected[4 * i + 2]) << i;
        EXPECT_EQ(grey.Pixels[4 * i + 3], 255);
    }
    const BgraPicture greyAlpha = Decode(Fixture("greyalpha.png"));
    ASSERT_EQ(greyAlpha.PixelCount(), 64u);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(greyAlpha.Pixels[4 * i], greyAlpha.Pixels[4 * i + 1]);
        EXPECT_EQ(greyAlpha.Pixels[4 * i], greyAlpha.Pixels[4 * i + 2]);
        EXPECT_EQ(greyAlpha.Pixels[4 * i + 3], expected[4 * i + 3]) << i;
    }
    // Palette with a transparent entry: green opaque top right, clear bottom right.
    const BgraPicture palette = Decode(Fixture("palette.png"));
    ASSERT_EQ(palette.Width, 8);
    EXPECT_EQ(Bytes(palette.At(5, 1), palette.At(5, 1) + 4), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(palette.At(5, 6)[3], 0);
}

TEST(PictureDecoding, BmpOf24And32Bits) {
    EXPECT_EQ(Decode(Fixture("rgb24.bmp")).Pixels, Expected(false));
    EXPECT_EQ(Decode(Fixture("rgba32.bmp")).Pixels, Expected(true));
}

TEST(PictureDecoding, JpegBaselineAndProgressive) {
    const BgraPicture reference = Decode(Fixture("gradient.png"));
    for (const char* name : {"baseline.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(name);
        const BgraPicture jpeg = Decode(Fixture(name));
        ASSERT_EQ(jpeg.Width, 16);
        ASSERT_EQ(jpeg.Height, 16);
        double sum = 0;
        for (size_t i = 0; i < jpeg.Pixels.size(); ++i) {
            const double d = double(jpeg.Pixels[i]) - reference.Pixels[i];
            sum += d * d;
            if (i % 4 == 3) {
                EXPECT_EQ(jpeg.Pixels[i], 255);
            }
        }
        EXPECT_GT(10 * std::log10(255.0 * 255.0 * double(jpeg.Pixels.size()) / std::max(sum, 1.0)), 35.0);
    }
}

// A 2 x 2 TGA: pixels top-left blue, top-right green, bottom-left red,
// bottom-right white with alpha 128 (32 bits) or opaque (24 bits).
Bytes Tga(bool topDown, bool rle, int bits) {
    Bytes b = {0,
               0,
               uint8_t(rle ? 10 : 2),
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               2,
               0,
               2,
               0,
               uint8_t(bits),
               uint8_t((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0))};
    const Bytes top[2] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    const Bytes bottom[2] = {{0, 0, 255, 255}, {255, 255, 255, 128}};
    const Bytes* rows[2] = {topDown ? top : bottom, topDown ? bottom : top};
    for (const Bytes* row : rows) {
        if (rle) b.push_back(0x01);  // a raw packet of 2 pixels
        for (int x = 0; x < 2; ++x) b.insert(b.end(), row[x].begin(), row[x].begin() + bits / 8);
    }
    return b;
}

TEST(PictureDecoding, TgaUncompressedAndRunLengthEitherOrigin) {
    const Bytes expected32 = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    const Bytes expected24 = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    for (bool topDown : {true, false})
        for (bool rle : {false, true}) {
            SCOPED_TRACE(std::string(topDown ? "top-left" : "bottom-left") + (rle ? " RLE" : ""));
            EXPECT_EQ(Decode(Tga(topDown, rle, 32)).Pixels, expected32);
            EXPECT_EQ(Decode(Tga(topDown, rle, 24)).Pixels, expected24);
        }
    // A run packet: 4 pixels of one colour.
    Bytes run = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20, 0x83, 10, 20, 30};
    EXPECT_EQ(Decode(run).Pixels, (Bytes{10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255}));
}

TEST(PictureDecoding, EveryCutShortFileIsRefused) {
    for (const char* name :
         {"rgba8.png", "rgba16.png", "palette.png", "baseline.jpg", "progressive.jpg", "rgb24.bmp", "rgba32.bmp"}) {
        const Bytes whole = Fixture(name);
        for (size_t size = 0; size < whole.size(); ++size) {
            BgraPicture picture;
            std::string problem;
            const PictureStatus status = DecodePicture(whole.data(), size, picture, problem);
            ASSERT_NE(status, PictureStatus::Decoded) << name << " cut to " << size;
            EXPECT_TRUE(picture.Pixels.empty());
            EXPECT_FALSE(problem.empty());
        }
    }
    const Bytes tga = Tga(false, true, 32);
    for (size_t size = 18; size < tga.size(); ++size) {
        BgraPicture picture;
        std::string problem;
        EXPECT_EQ(DecodePicture(tga.data(), size, picture, problem), PictureStatus::Damaged) << size;
        EXPECT_EQ(problem, "damaged TGA picture: cut short");
    }
}

TEST(PictureDecoding, WhatIsNotAPicture) {
    BgraPicture picture;
    std::string problem;
    EXPECT_EQ(DecodePicture(nullptr, 0, picture, problem), PictureStatus::Empty);
    EXPECT_EQ(problem, "empty file");
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    EXPECT_EQ(DecodePicture(text.data(), text.size(), picture, problem), PictureStatus::NotAPicture);
    EXPECT_EQ(problem, "not a PNG, TGA, BMP or JPEG picture");
    // A Huffman table of more than 256 codes, which overran stb_image's arrays.
    const Bytes huffman = Fixture("huffman-overrun.jpg");
    EXPECT_EQ(DecodePicture(huffman.data(), huffman.size(), picture, problem), PictureStatus::Damaged);
    EXPECT_EQ(problem.rfind("damaged JPEG picture: ", 0), 0u) << problem;
    // A PNG whose body is noise.
    Bytes noise = Fixture("rgba8.png");
    for (size_t i = 41; i < noise.size(); ++i) noise[i] = uint8_t(i * 7);
    EXPECT_EQ(DecodePicture(noise.data(), noise.size(), picture, problem), PictureStatus::Damaged);
    EXPECT_EQ(problem.rfind("damaged PNG picture", 0), 0u) << problem;
}

// Empty IDAT chunks are legal anywhere among the data chunks; one before
// the first data made stb_image copy into a null buffer.
TEST(PictureDecoding, EmptyDataChunksChangeNoPixel) {
    const Bytes empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    const Bytes whole = Fixture("rgba8.png");
    const std::string text(whole.begin(), whole.end());
    ASSERT_NE(text.find("IDAT"), std::string::npos);
    const size_t firstData = text.find("IDAT") - 4;
    const size_t end = whole.size() - 12;  // IEND
    for (size_t at : {firstData, end}) {
        Bytes png = whole;
        png.insert(png.begin() + at, empty.begin(), empty.end());
        png.insert(png.begin() + at, empty.begin(), empty.end());
        SCOPED_TRACE(at);
        EXPECT_EQ(Decode(png).Pixels, Expected(true));
    }
}

TEST(PictureDecoding, MorePixelsThanALevelIsRefusedBeforeDecoding) {
    // An RGB PNG header of 20000 x 15000 (300 million pixels) and nothing after it.
    Bytes png = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                 0,    0x4E, 0x20, 0,   0,    0x3A, 0x98, 8,    2, 0, 0, 0,  0,   0,   0,   0};
    BgraPicture picture;
    std::string problem;
    EXPECT_EQ(DecodePicture(png.data(), png.size(), picture, problem), PictureStatus::TooLarge);
    EXPECT_EQ(problem.rfind("20000x15000 has more pixels than a texture level", 0), 0u) << problem;
}

}  // namespace
