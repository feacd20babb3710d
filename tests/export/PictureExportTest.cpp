#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <stdexcept>

#include "export/BmpSaver.h"
#include "export/ImageFileWriter.h"
#include "export/PictureOfLevel.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;

// 3 x 2 with alpha 0, 1, 127, 128, 254, 255: the BMP must keep every colour whatever the alpha.
unMipmap PartlyTransparentLevel() {
    const Bytes bgra = {10,  20,  30,  0,   40,  50,  60,  1,   70,  80,  90,  127,
                        100, 110, 120, 128, 130, 140, 150, 254, 160, 170, 180, 255};
    unMipmap level;
    level.Width = 3;
    level.Height = 2;
    level.Data.reset(new uint8_t[bgra.size()]);
    std::memcpy(level.Data.get(), bgra.data(), bgra.size());
    return level;
}

QImage ReadImage(const std::string& path, const char* format) {
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(path), format)) << path;
    return image;
}

void ExpectColoursOf(const QImage& image, const unMipmap& level, bool withAlpha) {
    ASSERT_EQ(image.width(), level.Width);
    ASSERT_EQ(image.height(), level.Height);
    for (int y = 0; y < level.Height; ++y)
        for (int x = 0; x < level.Width; ++x) {
            const uint8_t* p = level.Data.get() + (y * level.Width + x) * 4;
            const QRgb pixel = image.pixel(x, y);
            EXPECT_EQ(qBlue(pixel), p[0]) << x << "," << y;
            EXPECT_EQ(qGreen(pixel), p[1]) << x << "," << y;
            EXPECT_EQ(qRed(pixel), p[2]) << x << "," << y;
            EXPECT_EQ(qAlpha(pixel), withAlpha ? p[3] : 255) << x << "," << y;
        }
}

TEST(SaveBmp, KeepsEveryColourAtFullSizeWithoutAlpha) {
    TemporaryFolder folder;
    const unMipmap level = PartlyTransparentLevel();
    SaveBmp(PictureOfLevel(level), folder.File("t.bmp"), "");
    const Bytes file = ReadBytes(folder.File("t.bmp"));
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[14], 40);  // BITMAPINFOHEADER
    const int bitsPerPixel = file[28] | (file[29] << 8);
    EXPECT_TRUE(bitsPerPixel == 24 || bitsPerPixel == 32) << bitsPerPixel;
    ExpectColoursOf(ReadImage(folder.File("t.bmp"), "BMP"), level, false);
}

TEST(SaveBmp, ReplacesAnExistingFileWhole) {
    TemporaryFolder folder;
    const std::string target = folder.Write("t.bmp", Bytes(100000, 0xEE));
    const unMipmap level = PartlyTransparentLevel();
    SaveBmp(PictureOfLevel(level), target, "");
    EXPECT_LT(ReadBytes(target).size(), 1000u);
    ExpectColoursOf(ReadImage(target, "BMP"), level, false);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.bmp"});
}

TEST(SaveBmp, AFileThatCannotBeWrittenThrowsNamingItAndStaysAsItWas) {
    TemporaryFolder folder;
    const Bytes old(64, 0xEE);
    const std::string readOnly = folder.Write("ro.bmp", old);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string texture = folder.Write("tex.bmp", old);
    const QImage picture = PictureOfLevel(PartlyTransparentLevel());
    struct Case {
        std::string path;
        std::string texture;
    } const cases[] = {{readOnly, ""}, {texture, texture}, {folder.File("missing/t.bmp"), ""}};
    for (const auto& c : cases) {
        try {
            SaveBmp(picture, c.path, c.texture);
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("\"" + c.path + "\""), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(ReadBytes(readOnly), old);
    EXPECT_EQ(ReadBytes(texture), old);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"ro.bmp", "tex.bmp"}));
}

TEST(WriteImageFile, PngKeepsColourAndAlpha) {
    TemporaryFolder folder;
    const unMipmap level = PartlyTransparentLevel();
    ASSERT_TRUE(WriteImageFile(PictureOfLevelWithAlpha(level), folder.File("t.png"), "PNG", ""));
    ExpectColoursOf(ReadImage(folder.File("t.png"), "PNG"), level, true);
}

TEST(PictureOfLevel, ALevelWithoutPixelsGivesNoPictureAndNoFile) {
    TemporaryFolder folder;
    unMipmap empty;
    EXPECT_TRUE(PictureOfLevel(empty).isNull());
    EXPECT_FALSE(WriteImageFile(PictureOfLevel(empty), folder.File("e.png"), "PNG", ""));
    EXPECT_THROW(SaveBmp(PictureOfLevel(empty), folder.File("e.bmp"), ""), std::runtime_error);
    EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
