// The PNG writer that needs no Qt: read back by Qt's PNG reader (libpng,
// which checks every chunk's CRC), pixel for pixel, alpha straight.
#include "export/PngWriter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "tests/export/fixtures/FileContents.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;

Bytes Encoded(int32_t width, int32_t height, const Bytes& bgra) {
    Bytes png;
    EXPECT_TRUE(EncodePng(width, height, bgra.data(), [&](const void* data, size_t size) {
        png.insert(png.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }));
    return png;
}

uint32_t BigEndian(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST(PngWriter, QtReadsBackEveryPixelWithItsStraightAlpha) {
    std::mt19937 random(7);
    const struct { int width, height; } cases[] = {{1, 1}, {3, 2}, {7, 5}, {300, 1}, {1, 300}, {600, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Bytes bgra(size_t(c.width) * c.height * 4);
        for (uint8_t& byte : bgra) byte = uint8_t(random());
        bgra[3] = 0;  // a transparent pixel keeps its colour
        const Bytes png = Encoded(c.width, c.height, bgra);
        QImage image;
        ASSERT_TRUE(image.loadFromData(png.data(), int(png.size()), "PNG"));
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        ASSERT_EQ(image.format(), QImage::Format_ARGB32);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* p = bgra.data() + (size_t(y) * c.width + x) * 4;
                ASSERT_EQ(image.pixel(x, y), qRgba(p[2], p[1], p[0], p[3])) << x << "," << y;
            }
    }
}

// Signature, IHDR of 8-bit RGBA, IDAT chunks of at most 256 KiB, IEND.
TEST(PngWriter, ChunksAreLaidOutAsTheFormatHasThem) {
    std::mt19937 random(11);
    Bytes bgra(600 * 500 * 4);  // about 1.2 MB that does not compress
    for (uint8_t& byte : bgra) byte = uint8_t(random());
    const Bytes png = Encoded(600, 500, bgra);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    std::vector<std::string> types;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndian(png, at);
        types.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
        if (types.back() == "IHDR") {
            ASSERT_EQ(length, 13u);
            EXPECT_EQ(BigEndian(png, at + 8), 600u);
            EXPECT_EQ(BigEndian(png, at + 12), 500u);
            EXPECT_EQ(Bytes(png.begin() + at + 16, png.begin() + at + 21), (Bytes{8, 6, 0, 0, 0}));
        }
        if (types.back() == "IDAT") {
            EXPECT_LE(length, 256u * 1024u);
        }
        at += 12 + length;
        if (types.back() == "IEND") {
            EXPECT_EQ(at, png.size()) << "nothing after IEND";
        }
    }
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    EXPECT_GE(types.size() - 2, 5u) << "1.2 MB in chunks of 256 KiB";
    for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT");
}

TEST(PngWriter, WritesAtomicallyAndRefusesWhatAnExportRefuses) {
    TemporaryFolder folder;
    const Bytes bgra = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(WritePngFile(folder.File("a.png"), 2, 1, bgra.data(), folder.File("a.paa")));
    EXPECT_EQ(ReadBytes(folder.File("a.png")), Encoded(2, 1, bgra));

    const Bytes old = {9, 9, 9};
    folder.Write("old.png", old);
    const struct {
        std::string path;
        int32_t width, height;
        std::string reason;
    } cases[] = {
        {folder.File("old.png"), 0, 1, "Empty picture"},
        {folder.File("old.png"), 2, 0, "Empty picture"},
        {folder.File("t.PAC"), 2, 1, "Is a texture file name"},
        {folder.File("old.png"), 2, 1, "Is the texture being exported"},
    };
    for (const auto& c : cases) {
        const WriteResult result = WritePngFile(c.path, c.width, c.height, bgra.data(), folder.File("old.png"));
        EXPECT_FALSE(result) << c.reason;
        EXPECT_EQ(result.Reason, c.reason);
    }
    EXPECT_EQ(ReadBytes(folder.File("old.png")), old);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.png", "old.png"}));
}

}  // namespace
