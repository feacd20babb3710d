// The band writer's PNG: read back by Qt (libpng) and by a row reader of
// its own, pixel for pixel with straight alpha; its bytes do not depend on
// whether zero rows are said to be zero; and it is about as small as the
// PNG Qt's writer made before.
#include "export/CompressedPngWriter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "export/ImageFileWriter.h"
#include "export/PictureOfLevel.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/PngRows.h"
#include "tests/export/fixtures/ScriptedPicture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;

Bytes Encoded(PictureRows& picture) {
    Bytes png;
    EXPECT_EQ(EncodeCompressedPng(picture,
                                  [&](const void* data, size_t size) {
                                      png.insert(png.end(), static_cast<const uint8_t*>(data),
                                                 static_cast<const uint8_t*>(data) + size);
                                  }),
              PngEncoding::Done);
    return png;
}

void ExpectQtReadsBack(const Bytes& png, int width, int height, const uint8_t* bgra) {
    QImage image;
    ASSERT_TRUE(image.loadFromData(png.data(), int(png.size()), "PNG"));
    ASSERT_EQ(image.size(), QSize(width, height));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = bgra + (size_t(y) * width + x) * 4;
            ASSERT_EQ(image.pixel(x, y), qRgba(p[2], p[1], p[0], p[3])) << x << "," << y;
        }
}

// Smooth, noisy and repeating stretches: every filter gets chosen somewhere,
// and rows repeat 7 rows apart, so that matches reach back over the end of
// a band into the one before.
Bytes MixedPicture(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bgra(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bgra.data() + (size_t(y) * width + x) * 4;
            switch ((x / 64 + y / 50) % 4) {
                case 0: p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y), p[3] = 255; break;
                case 1: p[0] = uint8_t(random()), p[1] = uint8_t(random()), p[2] = 9, p[3] = uint8_t(random()); break;
                case 2: p[0] = uint8_t(x * 7 ^ (y % 7) * 31), p[1] = uint8_t(y % 7), p[2] = 200, p[3] = 0; break;
                default: p[0] = p[1] = p[2] = uint8_t((x + y) & 0xF0), p[3] = uint8_t(x & 0x80); break;
            }
        }
    return bgra;
}

TEST(CompressedPngWriter, QtReadsBackEveryPixelWithItsStraightAlpha) {
    std::mt19937 random(7);
    const struct { int width, height; } shapes[] = {{1, 1}, {3, 2}, {7, 5}, {300, 1}, {1, 300}, {600, 500}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        Bytes bgra(size_t(shape.width) * shape.height * 4);
        for (uint8_t& byte : bgra) byte = uint8_t(random());
        bgra[3] = 0;  // a transparent pixel keeps its colour
        PictureInMemory picture(shape.width, shape.height, bgra.data());
        ExpectQtReadsBack(Encoded(picture), shape.width, shape.height, bgra.data());
    }
}

// Many bands in several batches, each primed with the band before it.
TEST(CompressedPngWriter, ManyBandsMakeOneStreamThatReadsBackRowByRow) {
    const int width = 700, height = 3500;  // bands of 374 rows: 10 of them
    const Bytes bgra = MixedPicture(width, height, 3);
    ScriptedPicture picture(width, height, bgra);
    const Bytes png = Encoded(picture);
    EXPECT_EQ(picture.Asked.size(), 10u);
    for (size_t i = 0; i < picture.Asked.size(); ++i) EXPECT_EQ(picture.Asked[i].first, int32_t(i) * 374) << "top down";
    TemporaryFolder folder;
    const std::string path = folder.Write("p.png", png);
    size_t wrong = 0;
    const PngRowsRead read = ReadPngRows(path, [&](int y, const uint8_t* rgba) {
        const uint8_t* p = bgra.data() + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, p += 4, rgba += 4)
            if (rgba[0] != p[2] || rgba[1] != p[1] || rgba[2] != p[0] || rgba[3] != p[3]) ++wrong;
    });
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(read.Width, width);
    EXPECT_EQ(read.Height, height);
    EXPECT_EQ(wrong, 0u);
}

// Zero bands skip the filter choice, and after a zero band their piece is
// compressed once and repeated: the same bytes as looking at every row.
TEST(CompressedPngWriter, ZeroBandsGiveTheSameBytesAsRowsLookedAt) {
    const int width = 512, height = 6144;  // bands of 512 rows: 12, the last 8 zero
    Bytes bgra = MixedPicture(width, 2048, 4);
    bgra.resize(size_t(width) * height * 4, 0);
    ScriptedPicture told(width, height, bgra), untold(width, height, bgra);
    told.ZeroFrom(2048);
    const Bytes png = Encoded(told);
    EXPECT_EQ(png, Encoded(untold));
    TemporaryFolder folder;
    size_t wrong = 0;
    const PngRowsRead read = ReadPngRows(folder.Write("z.png", png), [&](int y, const uint8_t* rgba) {
        const uint8_t* p = bgra.data() + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, p += 4, rgba += 4)
            if (rgba[0] != p[2] || rgba[1] != p[1] || rgba[2] != p[0] || rgba[3] != p[3]) ++wrong;
    });
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(wrong, 0u);
}

// On every level of every sample: Qt reads back the pixels; the top level
// decodes to the picture Qt's own PNG of it decodes to, and the file is no
// more than 3 % larger.
TEST(CompressedPngWriter, SamplesReadBackAndAreAboutAsSmallAsQtsPng) {
    TemporaryFolder folder;
    for (const char* sample :
         {"rings_dxt5.paa", "checker_dxt1_offsets.pac", "flower_dxt1_alpha.paa", "stripes_argb1555.pac",
          "colourfield_argb4444.paa", "glow_ia88.pac", "spiral_argb8888.paa", "glass_palette.pac"}) {
        unTextureLoader loader;
        const TexturePtr texture(loader.Load(std::string(RUVO_SAMPLES_DIR "/") + sample, 0));
        ASSERT_TRUE(texture && texture->MipCount > 0) << sample;
        for (int32_t i = 0; i < texture->MipCount; ++i) {
            SCOPED_TRACE(std::string(sample) + " level " + std::to_string(i));
            const unMipmap& level = *texture->Mipmaps[i];
            PictureInMemory picture(level.Width, level.Height, level.Data.get());
            const Bytes png = Encoded(picture);
            ExpectQtReadsBack(png, level.Width, level.Height, level.Data.get());
            if (i > 0) continue;
            ASSERT_TRUE(WriteImageFile(PictureOfLevelWithAlpha(level), folder.File("qt.png"), "PNG", ""));
            const Bytes qt = ReadBytes(folder.File("qt.png"));
            EXPECT_LE(double(png.size()), 1.03 * double(qt.size()));
            // Both decoded, the same picture.
            QImage ours, theirs;
            ASSERT_TRUE(ours.loadFromData(png.data(), int(png.size()), "PNG"));
            ASSERT_TRUE(theirs.loadFromData(qt.data(), int(qt.size()), "PNG"));
            EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32), theirs.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

TEST(CompressedPngWriter, APictureThatCannotBeReadLeavesTheOldFile) {
    TemporaryFolder folder;
    const Bytes old = {1, 2, 3};
    const std::string path = folder.Write("old.png", old);
    const Bytes bgra = MixedPicture(600, 1000, 6);  // three bands
    ScriptedPicture failing(600, 1000, bgra);
    failing.FailAt(2 * 436);
    EXPECT_EQ(WriteCompressedPng(path, failing, "").Reason, PictureNotRead);
    ScriptedPicture changed(600, 1000, bgra);
    changed.HoldNot();
    EXPECT_EQ(WriteCompressedPng(path, changed, "").Reason, PictureNotRead);
    PictureInMemory empty(5, 0, bgra.data());
    EXPECT_EQ(WriteCompressedPng(path, empty, "").Reason, "Empty picture");
    PictureInMemory whole(600, 1000, bgra.data());
    EXPECT_EQ(WriteCompressedPng(folder.File("t.paa"), whole, "").Reason, "Is a texture file name");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.png"});
}

}  // namespace
