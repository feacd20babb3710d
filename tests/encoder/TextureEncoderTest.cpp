// The whole encoder: each format read back by the codec, the file laid out
// as the reader finds it, the chain, the tags, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "codec/ChannelExpansion.h"
#include "codec/ContainerLayout.h"
#include "codec/TextureFromBytes.h"
#include "codec/TextureTypes.h"
#include "encoder/PixelPacking.h"
#include "encoder/TextureEncoder.h"
#include "tests/encoder/fixtures/LoadedTexture.h"
#include "tests/support/PatternPicture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Blue rises with x, green with y, and red is noise that the seed makes repeatable. With alpha on,
// it rises along the diagonal from 0 at the top left to 255 at the bottom right. The random draws
// do not depend on the alpha flag, so both variants of a seed have the same colours. The max(1,
// ...) guards keep a side of one pixel from dividing by zero.
BgraPicture Picture(int32_t w, int32_t h, uint32_t seed, bool alpha) {
    std::mt19937 rng(seed);
    BgraPicture p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = uint8_t(x * 255 / std::max(1, w - 1));
            px[1] = uint8_t(y * 255 / std::max(1, h - 1));
            px[2] = uint8_t(rng());
            px[3] = alpha ? uint8_t((x + y) * 255 / std::max(1, w + h - 2)) : 255;
        }
    return p;
}

BgraPicture Solid(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return ruvo_test::SolidPicture(w, h, b, g, r, a);
}

// Encodes a picture that must be accepted. EXPECT is used because gtest's ASSERT macros need a
// void function; after a failure the caller still goes on with whatever the encoder left in the
// texture. Refusals are tested by calling EncodeTexture directly.
EncodedTexture Encode(const BgraPicture& picture, TextureEncodeOptions options = {}) {
    EncodedTexture texture;
    const EncodeStatus status = EncodeTexture(picture, options, texture);
    EXPECT_EQ(status, EncodeStatus::Encoded) << texture.Problem;
    return texture;
}

TextureEncodeOptions OfType(uint16_t type) {
    TextureEncodeOptions o;
    o.Type = type;
    return o;
}

// The caller states the level's size, and the buffer is made exactly that large at 4 bytes a
// pixel, whatever format the file stores.
Bytes DecodeLevel(const Bytes& file, int32_t index, int32_t w, int32_t h) {
    Bytes bgra(size_t(w) * size_t(h) * 4);
    EXPECT_EQ(DecodeTextureLevel(file.data(), file.size(), index, bgra.data(), bgra.size()), TextureDecode::Decoded);
    return bgra;
}

// Checked: offsets taken from the file itself may point anywhere, and a
// wrong one must fail the test, not crash it.
uint32_t Le32(const Bytes& b, size_t at) {
    // The top byte is widened to unsigned first: 128 or more shifted by 24 does not fit a signed
    // int.
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | uint32_t(b.at(at + 3)) << 24;
}

// Pixels of a side x side level at least 4 from every edge, where the
// filter reads no repeated edge pixel.
template <typename Check>
void ForInterior(const Bytes& level, int32_t side, Check check) {
    // For side 32, x and y run from 4 to 27, which makes 576 pixels; a side of 8 or less would
    // check nothing. An ASSERT inside the check leaves only that one call, so the remaining pixels
    // are still visited.
    for (int32_t y = 4; y < side - 4; ++y)
        for (int32_t x = 4; x < side - 4; ++x) check(&level[(size_t(y) * size_t(side) + size_t(x)) * 4], x, y);
}

// Peak signal-to-noise ratio in decibels over all four channels, alpha included; b must be at
// least as long as a. Equal inputs would divide by zero and give 99 instead. A difference of 1 in
// every byte gives about 48 dB, and the 25 dB asked for below allows a root mean square error of
// about 14.
double Psnr(const Bytes& a, const Bytes& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

TEST(TextureEncoder, Argb8888GivesThePictureBackExactly) {
    const BgraPicture picture = Picture(64, 32, 1, true);
    const EncodedTexture texture = Encode(picture, OfType(TextureType::ARGB8888));
    EXPECT_EQ(DecodeLevel(texture.Bytes, 0, 64, 32), picture.Pixels);
}

TEST(TextureEncoder, SixteenBitFormatsGiveTheNearestValuesTheyShow) {
    const BgraPicture picture = Picture(32, 32, 2, true);
    for (uint16_t type : {TextureType::ARGB1555, TextureType::ARGB4444, TextureType::IA88}) {
        SCOPED_TRACE(type);
        const Bytes back = DecodeLevel(Encode(picture, OfType(type)).Bytes, 0, 32, 32);
        for (size_t i = 0; i < picture.PixelCount(); ++i) {
            const uint8_t* px = &picture.Pixels[4 * i];
            const uint8_t* got = &back[4 * i];
            if (type == TextureType::ARGB1555) {
                // The expected value comes from the encoder's own quantiser, whose rounding the
                // packing tests check. What is proved here is that the packed fields survive the
                // file and that the codec reads them from the same places.
                for (int c = 0; c < 3; ++c) ASSERT_EQ(got[c], Expand5(Quantise5(px[c]))) << i;
                // One bit of alpha also goes to the nearest value shown: 127 is closer to 0, 128
                // closer to 255.
                ASSERT_EQ(got[3], px[3] >= 128 ? 255 : 0) << i;
            } else if (type == TextureType::ARGB4444) {
                for (int c = 0; c < 4; ++c) ASSERT_EQ(got[c], 17 * Quantise4(px[c])) << i;
            } else {
                const uint8_t grey = Intensity(px[0], px[1], px[2]);
                ASSERT_EQ(got[0], grey);
                ASSERT_EQ(got[1], grey);
                ASSERT_EQ(got[2], grey);
                ASSERT_EQ(got[3], px[3]);
            }
        }
    }
}

TEST(TextureEncoder, DxtFormatsComeClose) {
    const BgraPicture opaque = Picture(64, 64, 3, false);
    const BgraPicture alpha = Picture(64, 64, 3, true);
    // Compression in blocks is lossy, and the noisy red channel is hard on it, so closeness is
    // measured rather than equality. DXT1 gets the opaque picture, DXT5 the one with an alpha
    // ramp.
    EXPECT_GT(Psnr(DecodeLevel(Encode(opaque, OfType(TextureType::DXT1)).Bytes, 0, 64, 64), opaque.Pixels), 25.0);
    EXPECT_GT(Psnr(DecodeLevel(Encode(alpha, OfType(TextureType::DXT5)).Bytes, 0, 64, 64), alpha.Pixels), 25.0);
    // A colour the 5:6:5 fields hold comes back exactly, alpha too.
    const BgraPicture solid = Solid(16, 16, Expand5(9), Expand6(40), Expand5(30), 77);
    // With a single colour no pixel needs a blend between the block's two end values, and DXT5
    // holds its alpha ends in 8 bits, so even 77 returns unchanged.
    EXPECT_EQ(DecodeLevel(Encode(solid, OfType(TextureType::DXT5)).Bytes, 0, 16, 16), solid.Pixels);
}

TEST(TextureEncoder, AutoPicksDxt1ForOpaquePicturesAndDxt5Otherwise) {
    EXPECT_EQ(Encode(Picture(8, 8, 4, false)).Type, TextureType::DXT1);
    BgraPicture oneTransparent = Picture(8, 8, 4, false);
    // Only the last pixel differs, and by a single step, so the scan must reach the end of the
    // picture and count anything below 255 as transparency.
    oneTransparent.At(7, 7)[3] = 254;
    EXPECT_EQ(Encode(oneTransparent).Type, TextureType::DXT5);
}

// The file, byte by byte where the layout fixes it: type, CGVA, CXAM, GALF,
// SFFO with every level at its position, palette count, levels, end record.
TEST(TextureEncoder, FileLayoutAsTheReaderFindsIt) {
    for (uint16_t type : {TextureType::DXT5, TextureType::ARGB4444}) {
        SCOPED_TRACE(type);
        const BgraPicture picture = Picture(64, 16, 5, true);
        const EncodedTexture texture = Encode(picture, OfType(type));
        const Bytes& f = texture.Bytes;
        // A lower bound that lets the fixed fields be read; the exact size is checked once the
        // levels have been walked.
        ASSERT_GT(f.size(), 110u);
        EXPECT_EQ(f.at(0) | f.at(1) << 8, type);
        // Position of the next unread byte. It moves past each part in turn: the tags start at 2,
        // the offset tag at 50, its table at 62, the palette count at 126 and level 0 at 128.
        size_t at = 2;
        const char* names[] = {"CGVA", "CXAM", "GALF"};
        for (const char* name : names) {
            // Iterators are not range checked as at() is, so the bound must hold before the name
            // is cut out.
            ASSERT_LE(at + 16, f.size());
            EXPECT_EQ(std::string(f.begin() + std::ptrdiff_t(at), f.begin() + std::ptrdiff_t(at) + 8),
                      std::string("GGAT") + name);
            EXPECT_EQ(Le32(f, at + 8), 4u);
            // Eight bytes of name, four of size and four of value.
            at += 16;
        }
        // The value of the third tag, at 46: the type, two whole tags, then the name and size of
        // its own. The picture's alpha ramp has values between 0 and 255, hence interpolated.
        EXPECT_EQ(Le32(f, 2 + 16 + 16 + 12), ContainerLayout::AlphaInterpolated);
        ASSERT_LE(at + 12, f.size());
        EXPECT_EQ(std::string(f.begin() + std::ptrdiff_t(at), f.begin() + std::ptrdiff_t(at) + 8), "GGATSFFO");
        // Sixteen offsets of four bytes, a fixed table however many levels there are.
        EXPECT_EQ(Le32(f, at + 8), 64u);
        const size_t offsets = at + 12;
        at = offsets + 64;
        EXPECT_EQ(f.at(at) | f.at(at + 1) << 8, 0) << "palette count";
        at += 2;
        // 64x16, 32x8, 16x4: then 8x2 has a side below 4.
        const int32_t sizes[][2] = {{64, 16}, {32, 8}, {16, 4}};
        for (int i = 0; i < 16; ++i) {
            if (i >= 3) {
                EXPECT_EQ(Le32(f, offsets + 4 * size_t(i)), 0u) << "unused entry " << i;
                continue;
            }
            // The table holds positions from the start of the file, so each entry must equal the
            // place the walk has reached.
            EXPECT_EQ(Le32(f, offsets + 4 * size_t(i)), at) << "level " << i;
            // Only the low 15 bits are compared with the width; the top bit of the field is masked
            // off.
            EXPECT_EQ((f.at(at) | f.at(at + 1) << 8) & 0x7FFF, sizes[i][0]);
            EXPECT_EQ(f.at(at + 2) | f.at(at + 3) << 8, sizes[i][1]);
            // A level is a 7-byte header (width, height and a 24-bit data size) followed by its
            // data, so this lands on the next level and, after the third, on the end record.
            at += 7 + size_t(f.at(at + 4) | f.at(at + 5) << 8 | f.at(at + 6) << 16);
        }
        ASSERT_EQ(f.size(), at + 6) << "the end record closes the file";
        EXPECT_EQ(Bytes(f.end() - 6, f.end()), Bytes(6, 0));

        // The same bytes go through the codec's own directory reader, so that the hand-made walk
        // and the reader must agree.
        TextureDirectory directory;
        ASSERT_TRUE(encoder_tests::LoadDirectoryBytes(f, directory));
        EXPECT_EQ(directory.Header.Type, type);
        EXPECT_EQ(directory.LevelCount, 3);
        EXPECT_EQ(directory.Header.HasOffsets, 1);
        EXPECT_EQ(directory.Header.AlphaFlag, ContainerLayout::AlphaInterpolated);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(directory.Levels[i].Width, sizes[i][0]);
        EXPECT_EQ(texture.Levels, 3);
    }
}

TEST(TextureEncoder, HeaderValuesOfThePicture) {
    // Half opaque white, half transparent black: the colour is white (alpha
    // weighted), alpha the plain mean; the maximum per channel; cut-out alpha.
    BgraPicture picture = Solid(8, 8, 255, 255, 255, 255);
    // The lower half becomes zero in all four channels, leaving 32 of 64 pixels opaque.
    for (int32_t y = 4; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) std::fill(picture.At(x, y), picture.At(x, y) + 4, 0);
    // One red below the rest must change neither result: the maximum stays 255, and the mean of
    // the 32 opaque reds, (31 * 255 + 250) / 32 = 254.8, still rounds to 255.
    picture.At(0, 0)[2] = 250;
    TextureDirectory directory;
    ASSERT_TRUE(encoder_tests::LoadDirectoryBytes(Encode(picture, OfType(TextureType::ARGB8888)).Bytes, directory));
    // Packed as alpha, red, green, blue from the top byte down. Alpha is 32 * 255 / 64 = 127.5,
    // rounded up to 0x80; without the alpha weighting the colours would be halved as well.
    EXPECT_EQ(directory.Header.AvgColor, 0x80FFFFFFu);
    EXPECT_EQ(directory.Header.MaxColor, 0xFFFFFFFFu);
    // Alpha that is only 0 or 255 counts as cut-out.
    EXPECT_EQ(directory.Header.AlphaFlag, ContainerLayout::AlphaCutOut);

    // Opaque: no "GALF" at all.
    ASSERT_TRUE(encoder_tests::LoadDirectoryBytes(Encode(Solid(4, 4, 10, 20, 30, 255)).Bytes, directory));
    for (const HeaderTag& tag : directory.Tags) EXPECT_NE(tag.Name, ContainerLayout::TagAlphaFlag);
    // Red 30, green 20 and blue 10 are 0x1E, 0x14 and 0x0A, below a full alpha byte.
    EXPECT_EQ(directory.Header.AvgColor, 0xFF1E140Au);
}

TEST(TextureEncoder, ChainLengths) {
    // A maxLevels of 0 sets no limit. The chain stops before the first level with a side below 4,
    // but the top level is written whatever its size.
    struct Case {
        int32_t w, h, maxLevels, levels;
    };
    const Case cases[] = {
        {256, 64, 0, 5},  // 256x64 ... 16x4
        {256, 64, 2, 2},  // --mips 2
        {256, 64, 9, 5},  // more than there are
        {8, 4, 0, 1},     // 4x2 has a side below 4
        {2, 2, 0, 1},     // the top alone, however small
        {1, 1, 0, 1},    {4, 4, 0, 1}, {8, 8, 0, 2},
    };
    for (const Case& c : cases) {
        TextureEncodeOptions o = OfType(TextureType::ARGB8888);
        o.MaxLevels = c.maxLevels;
        const EncodedTexture texture = Encode(Picture(c.w, c.h, 6, false), o);
        EXPECT_EQ(texture.Levels, c.levels) << c.w << "x" << c.h << " max " << c.maxLevels;
        TextureLevels levels;
        // The count is read from the file too, so the encoder's report cannot differ from what it
        // wrote.
        ASSERT_TRUE(ReadTextureLevels(texture.Bytes.data(), texture.Bytes.size(), levels));
        EXPECT_EQ(levels.Count, c.levels);
    }
}

TEST(TextureEncoder, LevelsAreFilteredInLinearLight) {
    // A one-pixel checker of black and white halves to 50 % linear light,
    // sRGB 188 (the plain mean of the stored values would be 128).
    BgraPicture checker(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // Each 2 x 2 block holds two black and two white pixels, so every pixel of level 1 has
            // the same half-light mean.
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* px = checker.At(x, y);
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    const Bytes level1 = DecodeLevel(Encode(checker, OfType(TextureType::ARGB8888)).Bytes, 1, 32, 32);
    ForInterior(level1, 32,
                [](const uint8_t* px, int32_t x, int32_t y) { ASSERT_NEAR(px[0], 188, 1) << x << "," << y; });
}

TEST(TextureEncoder, TransparentColoursDoNotBleed) {
    // Columns of opaque blue and transparent red: every colour of level 1 is blue.
    BgraPicture picture(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            uint8_t* px = picture.At(x, y);
            const bool blue = x % 2 == 0;
            px[0] = blue ? 255 : 0;
            px[1] = 0;
            px[2] = blue ? 0 : 255;
            px[3] = blue ? 255 : 0;
        }
    const Bytes level1 = DecodeLevel(Encode(picture, OfType(TextureType::ARGB8888)).Bytes, 1, 32, 32);
    ForInterior(level1, 32, [](const uint8_t* px, int32_t x, int32_t y) {
        // Colours averaged without regard to alpha would come out as an even mix of blue and red.
        // Weighted by alpha, the transparent red counts for nothing, while alpha itself still
        // averages to about 128.
        ASSERT_GE(px[0], 250) << x << "," << y;
        ASSERT_LE(px[2], 5) << x << "," << y;
        ASSERT_NEAR(px[3], 128, 1) << x << "," << y;
    });
}

// Scattered opaque pixels on transparency (grass, fences): without the
// option the filtered alpha falls below 128 almost everywhere; with it each
// level keeps the top's share of pixels above 127.
TEST(TextureEncoder, AlphaCoverageKeepsTheShareOfCutOutPixels) {
    // Clear and opaque pixels share one colour, so only alpha varies. With a quarter of them
    // opaque the filtered alpha centres on about 64, well under the threshold.
    BgraPicture grass = Solid(64, 64, 40, 160, 40, 0);
    std::mt19937 rng(12);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (rng() % 4 == 0) grass.At(x, y)[3] = 255;  // a quarter, scattered
    for (bool keep : {false, true}) {
        TextureEncodeOptions o = OfType(TextureType::ARGB8888);
        o.AlphaCoverage = keep;
        const EncodedTexture texture = Encode(grass, o);
        // Levels 1 to 4, with sides 32, 16, 8 and 4, where the chain ends.
        for (int32_t level = 1, side = 32; side >= 4; ++level, side /= 2) {
            const Bytes pixels = DecodeLevel(texture.Bytes, level, side, side);
            size_t above = 0;
            for (size_t i = 0; i < pixels.size() / 4; ++i) above += pixels[4 * i + 3] > 127;
            const double share = double(above) / double(pixels.size() / 4);
            // The tolerance tightens as levels shrink: of the 16 pixels in the 4 x 4 level exactly
            // 4 must pass, since 3 or 5 would be off by 0.0625.
            if (keep) EXPECT_NEAR(share, 0.25, 0.03) << "level " << level;
            else EXPECT_LT(share, 0.15) << "level " << level;
        }
    }
}

TEST(TextureEncoder, NormalMapsStayUnitVectors) {
    // Vectors tilted alternately left and right: their mean points straight
    // up (+blue), renormalised to full length.
    BgraPicture normals(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            uint8_t* px = normals.At(x, y);
            // Together with z = 0.8 this is a unit vector, 0.36 + 0.64 = 1. Components from -1 to
            // 1 are stored as (v + 1) * 127.5, so x alternates between 51 and 204.
            const double tilt = x % 2 ? 0.6 : -0.6;
            px[2] = uint8_t(std::lround((tilt + 1) * 127.5));  // red: x
            px[1] = 128;                                       // green: y
            px[0] = uint8_t(std::lround((0.8 + 1) * 127.5));   // blue: z
            px[3] = 255;
        }
    TextureEncodeOptions o = OfType(TextureType::ARGB8888);
    o.NormalMap = true;
    const Bytes level1 = DecodeLevel(Encode(normals, o).Bytes, 1, 32, 32);
    ForInterior(level1, 32, [](const uint8_t* px, int32_t x, int32_t y) {
        ASSERT_NEAR(px[2], 128, 1) << x << "," << y;
        ASSERT_NEAR(px[1], 128, 1) << x << "," << y;
        // The mean of the two tilts is (0, 0, 0.8), which would store blue near 230. Only a vector
        // brought back to length 1 reaches 254.
        ASSERT_GE(px[0], 254) << x << "," << y;
    });
}

TEST(TextureEncoder, SidesThatAreNotPowersOfTwo) {
    EncodedTexture texture;
    // Without the PowerOfTwo option such a picture is refused, not resized, and the message names
    // both sides.
    EXPECT_EQ(EncodeTexture(Picture(300, 200, 7, false), {}, texture), EncodeStatus::NotPowerOfTwo);
    EXPECT_EQ(texture.Problem, "300x200 is not a power of two on each side");
    EXPECT_TRUE(texture.Bytes.empty());

    TextureEncodeOptions o;
    o.PowerOfTwo = true;
    texture = Encode(Picture(300, 200, 7, false), o);
    // Each side is rounded by itself: 300 is nearer 256 than 512, and 200 is 56 below 256 but 72
    // above 128.
    EXPECT_EQ(texture.Width, 256);
    EXPECT_EQ(texture.Height, 256);
    // 3 lies midway between 2 and 4, and 24 between 16 and 32.
    texture = Encode(Picture(3, 24, 7, false), o);  // ties go up
    EXPECT_EQ(texture.Width, 4);
    EXPECT_EQ(texture.Height, 32);
}

TEST(TextureEncoder, NearestPowerOfTwo) {
    // Pairs of side and result, with neighbours around the midpoints: 383 goes down to 256, while
    // 384, halfway to 512, goes up.
    const int32_t cases[][2] = {{1, 1},   {2, 2},   {3, 4},     {5, 4},     {6, 8},     {7, 8},       {11, 8},
                                {12, 16}, {13, 16}, {300, 256}, {384, 512}, {383, 256}, {1000, 1024}, {32768, 32768}};
    for (const auto& c : cases) EXPECT_EQ(NearestPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(TextureEncoder, Refusals) {
    EncodedTexture texture;
    EXPECT_EQ(EncodeTexture(BgraPicture{}, {}, texture), EncodeStatus::EmptyPicture);
    // A type the library names but the encoder does not write gets the same answer as the unknown
    // number on the next line.
    EXPECT_EQ(EncodeTexture(Picture(4, 4, 8, false), OfType(TextureType::Palette), texture), EncodeStatus::NotWritable);
    EXPECT_EQ(EncodeTexture(Picture(4, 4, 8, false), OfType(0x1234), texture), EncodeStatus::NotWritable);
    // 65536 is a power of two, so the size alone is refused; it needs 17 bits, and a level's width
    // field has 16.
    EXPECT_EQ(EncodeTexture(Picture(65536, 1, 8, false), {}, texture), EncodeStatus::TooLarge);
    EXPECT_TRUE(texture.Bytes.empty());

    TextureEncodeOptions cancelled;
    // Asks to stop whenever the encoder polls it, so the call must end with its own status and no
    // partial file.
    cancelled.Cancelled = [] { return true; };
    EXPECT_EQ(EncodeTexture(Picture(8, 8, 8, false), cancelled, texture), EncodeStatus::Cancelled);
    EXPECT_TRUE(texture.Bytes.empty());
}

TEST(TextureEncoder, ALevelNoLzssStreamCanFitIsRefusedBeforeAnyWork) {
    // 8192 x 8192 ARGB8888: 256 MiB of pixels, as references of 18 bytes
    // each (17 bits), take 31,690,298 bytes at the very least.
    TextureEncodeOptions o = OfType(TextureType::ARGB8888);
    // Restricts the file to level 0, the one under test.
    o.MaxLevels = 1;
    EncodedTexture texture;
    // Even a single colour, the easiest case to compress, cannot pass: 268,435,456 bytes need
    // 14,913,081 references, and at 17 bits each they exceed the field's limit of 16,777,215
    // bytes.
    EXPECT_EQ(EncodeTexture(Solid(8192, 8192, 1, 2, 3, 4), o, texture), EncodeStatus::LevelTooLarge);
    EXPECT_EQ(texture.Problem,
              "level 0 (8192x8192) takes at least 31690298 bytes, more than the 24-bit size field holds");
}

// Noise does not compress: 2048 x 2048 ARGB8888 takes 16 MiB raw and more
// as LZSS, beyond the 24-bit size field.
TEST(TextureEncoder, ALevelBeyondTwentyFourBitsIsRefused) {
    BgraPicture noise(2048, 2048);
    std::mt19937 rng(11);
    // All four channels are random, alpha included, so repeats long enough to save space are rare.
    for (uint8_t& b : noise.Pixels) b = uint8_t(rng());
    TextureEncodeOptions o = OfType(TextureType::ARGB8888);
    o.MaxLevels = 1;
    EncodedTexture texture;
    // The raw size is 16,777,216 bytes, one more than the field holds. The least possible stream,
    // about 2 million bytes, would fit, so here the size has to come from the compressed data.
    EXPECT_EQ(EncodeTexture(noise, o, texture), EncodeStatus::LevelTooLarge);
    // Only the start of the message is compared, because the byte count depends on the compressor.
    EXPECT_EQ(texture.Problem.rfind("level 0 (2048x2048) takes ", 0), 0u) << texture.Problem;
    EXPECT_TRUE(texture.Bytes.empty());
}

}  // namespace
