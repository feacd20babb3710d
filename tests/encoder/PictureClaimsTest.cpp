// Pictures whose headers claim more than their bytes hold: refused from the
// header, at the cost of the few bytes they are, with the memory measured
// from a child process. And the valid kinds the readers once refused or
// called damaged.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "encoder/PictureClaims.h"
#include "encoder/PictureDecoding.h"
#include "tests/support/PeakMemory.h"

namespace claims_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes PictureFixture(const std::string& name) {
    std::ifstream in(std::string(RUVO_ENCODER_PICTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutLittle(Bytes& b, size_t at, uint32_t v, int count) {
    for (int i = 0; i < count; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void PutBig(Bytes& b, size_t at, uint32_t v, int count) {
    for (int i = 0; i < count; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (count - 1 - i)));
}

constexpr uint32_t Claimed = 16384;

Bytes TgaClaiming(bool runs, size_t dataBytes) {
    Bytes b(18, 0);
    b[2] = runs ? 10 : 2;
    PutLittle(b, 12, Claimed, 2);
    PutLittle(b, 14, Claimed, 2);
    b[16] = 24;
    b[17] = 0x20;
    if (runs) b.insert(b.end(), {0xFF, 1, 2, 3});  // one run of 128 pixels
    b.resize(b.size() + dataBytes, 7);
    return b;
}

void AddPngChunk(Bytes& png, const char* type, const Bytes& data) {
    const size_t at = png.size();
    png.resize(at + 8);
    PutBig(png, at, uint32_t(data.size()), 4);
    std::copy(type, type + 4, png.begin() + ptrdiff_t(at + 4));
    png.insert(png.end(), data.begin(), data.end());
    // CRCs are not checked by the reader; the tests' chunks carry none.
    png.insert(png.end(), {0, 0, 0, 0});
}

Bytes Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, const Bytes& data) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header(13, 0);
    PutBig(header, 0, width, 4);
    PutBig(header, 4, height, 4);
    header[8] = depth;
    header[9] = colourType;
    AddPngChunk(png, "IHDR", header);
    AddPngChunk(png, "IDAT", data);
    AddPngChunk(png, "IEND", {});
    return png;
}

Bytes BmpClaiming(int32_t height, size_t dataBytes) {
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLittle(b, 2, uint32_t(54 + dataBytes), 4);
    PutLittle(b, 10, 54, 4);
    PutLittle(b, 14, 40, 4);
    PutLittle(b, 18, Claimed, 4);
    PutLittle(b, 22, uint32_t(height), 4);
    PutLittle(b, 26, 1, 2);
    PutLittle(b, 28, 24, 2);
    b.resize(b.size() + dataBytes, 9);
    return b;
}

// A fixture whose frame header (SOF0 or SOF2) is made to claim Claimed x Claimed.
Bytes JpegClaiming(const std::string& fixture) {
    Bytes b = PictureFixture(fixture);
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            PutBig(b, i + 5, Claimed, 2);
            PutBig(b, i + 7, Claimed, 2);
            return b;
        }
    ADD_FAILURE() << "no frame header in " << fixture;
    return b;
}

struct TinyClaim {
    const char* name;
    Bytes bytes;
    const char* problem;
};

TEST(PictureClaims, TinyFilesClaimingHugePicturesAreRefusedFromTheirHeaders) {
    const TinyClaim cases[] = {
        {"RLE TGA", TgaClaiming(true, 0), "damaged TGA picture: cut short"},
        {"TGA", TgaClaiming(false, 64), "damaged TGA picture: cut short"},
        {"PNG", Png(Claimed, Claimed, 8, 2, Bytes(12, 0x78)), "damaged PNG picture: cut short"},
        {"BMP", BmpClaiming(int32_t(Claimed), 64), "damaged BMP picture: cut short"},
        {"top-down BMP", BmpClaiming(-int32_t(Claimed), 64), "damaged BMP picture: cut short"},
        {"JPEG", JpegClaiming("baseline.jpg"), "damaged JPEG picture: cut short"},
        {"progressive JPEG", JpegClaiming("progressive.jpg"), "damaged JPEG picture: cut short"},
    };
    for (const TinyClaim& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 6000u);
        BgraPicture picture;
        std::string problem;
        EXPECT_EQ(DecodePicture(c.bytes.data(), c.bytes.size(), picture, problem), PictureStatus::Damaged);
        EXPECT_EQ(problem, c.problem);
        EXPECT_TRUE(picture.Pixels.empty());
        const int64_t growth = PeakGrowthKib([&] {
            BgraPicture p;
            std::string text;
            DecodePicture(c.bytes.data(), c.bytes.size(), p, text);
        });
        EXPECT_GE(growth, 0);
        EXPECT_LT(growth, 50 * 1024) << "KiB";
    }
}

// The bound is the format's largest ratio, not a guess: zlib's best
// compression of a flat 1-bit picture, thousands of pixel bytes to each
// byte of the file, still reads.
TEST(PictureClaims, ValidPicturesAtTheirFormatsLargestRatioStillDecode) {
    constexpr uint32_t Side = 2048;
    Bytes rows;
    for (uint32_t y = 0; y < Side; ++y) {
        rows.push_back(0);  // filter: none
        rows.insert(rows.end(), Side / 8, 0xFF);
    }
    Bytes packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 9), Z_OK);
    packed.resize(packedSize);
    const Bytes png = Png(Side, Side, 1, 0, packed);
    BgraPicture picture;
    std::string problem;
    ASSERT_EQ(DecodePicture(png.data(), png.size(), picture, problem), PictureStatus::Decoded) << problem;
    ASSERT_EQ(picture.PixelCount(), size_t(Side) * Side);
    EXPECT_GT(picture.Pixels.size() / png.size(), 5000u) << "pixel bytes per file byte";
    EXPECT_EQ(picture.Pixels.front(), 255);
    EXPECT_EQ(picture.Pixels.back(), 255);

    // A run-length TGA of nothing but full runs: the fewest bytes it can be.
    Bytes tga(18, 0);
    tga[2] = 10;
    PutLittle(tga, 12, 256, 2);
    PutLittle(tga, 14, 256, 2);
    tga[16] = 24;
    for (int run = 0; run < 256 * 256 / 128; ++run) tga.insert(tga.end(), {0xFF, 30, 20, 10});
    PictureClaim claim;
    ASSERT_TRUE(ReadPictureClaim(tga.data(), tga.size(), claim));
    EXPECT_EQ(claim.FewestBytes, tga.size());
    ASSERT_EQ(DecodePicture(tga.data(), tga.size(), picture, problem), PictureStatus::Decoded) << problem;
    EXPECT_EQ(Bytes(picture.Pixels.begin(), picture.Pixels.begin() + 4), (Bytes{30, 20, 10, 255}));
}

// Stored top row first, as the negative height says: the same picture.
TEST(PictureClaims, TopDownBmpReadsAsItsBottomUpTwin) {
    const Bytes bottomUp = PictureFixture("rgb24.bmp");
    ASSERT_GE(bottomUp.size(), 54u);
    const uint32_t offset = uint32_t(bottomUp[10]) | uint32_t(bottomUp[11]) << 8;
    constexpr size_t Stride = 8 * 3;  // 8 pixels of 3 bytes: already a multiple of 4
    ASSERT_GE(bottomUp.size(), offset + 8 * Stride);
    Bytes topDown = bottomUp;
    for (size_t row = 0; row < 8; ++row)
        std::copy_n(bottomUp.begin() + ptrdiff_t(offset + (7 - row) * Stride), Stride,
                    topDown.begin() + ptrdiff_t(offset + row * Stride));
    PutLittle(topDown, 22, uint32_t(-8), 4);

    BgraPicture expected, picture;
    std::string problem;
    ASSERT_EQ(DecodePicture(bottomUp.data(), bottomUp.size(), expected, problem), PictureStatus::Decoded);
    ASSERT_EQ(DecodePicture(topDown.data(), topDown.size(), picture, problem), PictureStatus::Decoded) << problem;
    EXPECT_EQ(picture.Width, 8);
    EXPECT_EQ(picture.Height, 8);
    EXPECT_EQ(picture.Pixels, expected.Pixels);
}

TEST(PictureClaims, ValidKindsTheReadersDoNotTakeAreNotSupportedRatherThanDamaged) {
    Bytes rle8 = PictureFixture("rgb24.bmp");
    PutLittle(rle8, 28, 8, 2);
    PutLittle(rle8, 30, 1, 4);
    Bytes rle4 = rle8;
    PutLittle(rle4, 28, 4, 2);
    PutLittle(rle4, 30, 2, 4);
    const std::pair<Bytes, std::string> cases[] = {
        {rle8, "not supported: RLE8 BMP"},
        {rle4, "not supported: RLE4 BMP"},
        {PictureFixture("cmyk.jpg"), "not supported: CMYK JPEG"},
    };
    for (const auto& [bytes, text] : cases) {
        BgraPicture picture;
        std::string problem;
        EXPECT_EQ(DecodePicture(bytes.data(), bytes.size(), picture, problem), PictureStatus::NotSupported);
        EXPECT_EQ(problem, text);
        EXPECT_TRUE(picture.Pixels.empty());
    }
}

TEST(PictureClaims, SidesComeFromTheHeaderAlone) {
    const std::pair<Bytes, std::pair<int64_t, int64_t>> cases[] = {
        {Png(65536, 4096, 1, 0, {}), {65536, 4096}}, {TgaClaiming(true, 0), {Claimed, Claimed}},
        {BmpClaiming(-5, 0), {Claimed, 5}},          {JpegClaiming("progressive.jpg"), {Claimed, Claimed}},
        {PictureFixture("rgba8.png"), {8, 8}},
    };
    for (const auto& [bytes, sides] : cases) {
        int64_t width = 0, height = 0;
        ASSERT_TRUE(ReadPictureSides(bytes.data(), bytes.size(), width, height));
        EXPECT_EQ(width, sides.first);
        EXPECT_EQ(height, sides.second);
    }
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '!', '!', '!', '!', '!', '!'};
    int64_t width = 0, height = 0;
    EXPECT_FALSE(ReadPictureSides(text.data(), text.size(), width, height));
}

}  // namespace
}  // namespace claims_test
