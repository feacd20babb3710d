#include "export/TgaWriter.h"

#include <gtest/gtest.h>

#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;

TEST(WriteTgaFile, OnePixelIsTheHeaderAndFourBytes) {
    TemporaryFolder folder;
    const Bytes pixel = {0x10, 0x20, 0x30, 0x40};
    ASSERT_TRUE(WriteTgaFile(folder.File("one.tga"), 1, 1, pixel.data(), ""));
    const Bytes expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0, 0x10, 0x20, 0x30, 0x40};
    EXPECT_EQ(ReadBytes(folder.File("one.tga")), expected);
}

TEST(WriteTgaFile, RowsGoBottomUpWithPixelBytesUnchanged) {
    TemporaryFolder folder;
    // 2 x 3: the file starts with the leftmost pixel of the bottom row and
    // ends with the rightmost pixel of the top row.
    const Bytes bgra = DistinctBgra(2, 3);
    ASSERT_TRUE(WriteTgaFile(folder.File("t.tga"), 2, 3, bgra.data(), ""));
    const Bytes expected = {0, 0,  2,  0,   0,  0,  0,  0,   0,   0,  0,  0,  2,
                            0, 3,  0,  32,  0,  17, 18, 19,  251, 21, 22, 23, 250,  // bottom row (pixels 4, 5)
                            9, 10, 11, 253, 13, 14, 15, 252,                        // middle row (pixels 2, 3)
                            1, 2,  3,  255, 5,  6,  7,  254};                       // top row (pixels 0, 1)
    EXPECT_EQ(ReadBytes(folder.File("t.tga")), expected);
}

TEST(WriteTgaFile, SizeFieldsAreLittleEndian) {
    TemporaryFolder folder;
    const Bytes bgra(256 * 128 * 4, 0x7F);
    ASSERT_TRUE(WriteTgaFile(folder.File("wide.tga"), 256, 128, bgra.data(), ""));
    const Bytes file = ReadBytes(folder.File("wide.tga"));
    ASSERT_EQ(file.size(), 18u + 256 * 128 * 4);
    EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 16), (Bytes{0x00, 0x01, 0x80, 0x00}));
    EXPECT_EQ(file[16], 32);
    EXPECT_EQ(file[17], 0);
}

TEST(WriteTgaFile, ARowWiderThanTheWriteBufferStaysWhole) {
    TemporaryFolder folder;
    // 65535 x 5 pixels: rows of 256 KiB, the whole file above the 1 MiB buffer.
    const int width = 65535, height = 5;
    Bytes bgra(size_t(width) * height * 4);
    for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = uint8_t(i * 7 + i / 4099);
    ASSERT_TRUE(WriteTgaFile(folder.File("big.tga"), width, height, bgra.data(), ""));
    EXPECT_EQ(ReadBytes(folder.File("big.tga")), ExpectedTga(width, height, bgra));
}

TEST(WriteTgaFile, RefusesLevelsATgaCannotHoldAndWritesNothing) {
    TemporaryFolder folder;
    const Bytes pixel(4, 0);
    struct Case {
        int32_t width, height;
        const uint8_t* data;
    } const cases[] = {{-1, 1, pixel.data()},
                       {1, -1, pixel.data()},
                       {65536, 1, pixel.data()},
                       {1, 65536, pixel.data()},
                       {1, 1, nullptr}};
    for (const auto& c : cases) {
        const WriteResult result = WriteTgaFile(folder.File("x.tga"), c.width, c.height, c.data, "");
        EXPECT_FALSE(result) << c.width << "x" << c.height;
        EXPECT_FALSE(result.Reason.empty());
    }
    EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
