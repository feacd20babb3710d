// Thumbnails of pictures: what the plan counts on from the sides each
// format's header names, before a byte is decoded; the thumbnail is the
// decoded picture through the textures' area filter.
#include "library/PictureThumbnail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/TextureTypes.h"
#include "tests/support/PatternPicture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Big32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Headers alone, sides 3000 x 2000 (BMP, TGA, PNG) or 3000 x 2000 behind an
// APP0 and an APP1 segment (JPEG): the plan reads no further.
TEST(PictureThumbnail, ThePlanCountsOnTheSidesTheHeaderNames) {
    const Bytes png = Joined({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, Big32(13), {'I', 'H', 'D', 'R'},
                              Big32(3000), Big32(2000), {8, 6, 0, 0, 0}});
    Bytes bmp(54, 0);
    bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40;
    bmp[18] = 3000 & 0xFF, bmp[19] = 3000 >> 8;
    // A negative height: rows top down.
    const uint32_t topDown = uint32_t(-2000);
    for (int i = 0; i < 4; ++i) bmp[22 + i] = uint8_t(topDown >> (8 * i));
    Bytes tga(18, 0);
    tga[2] = 2, tga[12] = 3000 & 0xFF, tga[13] = 3000 >> 8, tga[14] = 2000 & 0xFF, tga[15] = 2000 >> 8, tga[16] = 32;
    const Bytes jpeg = Joined({{0xFF, 0xD8}, {0xFF, 0xE0, 0, 16}, Bytes(14, 'J'), {0xFF, 0xE1, 0x01, 0x02},
                               Bytes(0x100, 'E'), {0xFF, 0xFF, 0xC2, 0, 17, 8, 2000 >> 8, 2000 & 0xFF, 3000 >> 8,
                                                   3000 & 0xFF, 3}});
    TemporaryFolder folder;
    const uint64_t picture = uint64_t(3000) * 2000 * 4, thumbnail = 256 * 256 * 4;
    for (const auto& [name, bytes] : {std::pair{"a.png", png}, {"a.bmp", bmp}, {"a.tga", tga}, {"a.jpg", jpeg}}) {
        SCOPED_TRACE(name);
        PictureThumbnailPlan plan;
        ASSERT_EQ(PlanPictureThumbnail(folder.Write(name, bytes), 256, plan), ThumbnailFailure::None);
        EXPECT_GE(plan.NeedBytes(), bytes.size() + picture + thumbnail);
        EXPECT_LE(plan.NeedBytes(), bytes.size() + 2 * picture + thumbnail);
    }
    // No sides named: the largest picture a level may be.
    const Bytes cut = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16};
    PictureThumbnailPlan plan;
    ASSERT_EQ(PlanPictureThumbnail(folder.Write("cut.jpg", cut), 256, plan), ThumbnailFailure::None);
    EXPECT_GE(plan.NeedBytes(), uint64_t(MaxLevelPixels) * 4);
    Thumbnail made;
    EXPECT_EQ(MakePictureThumbnail(plan, made), ThumbnailFailure::UnknownFormat);
    EXPECT_TRUE(made.Bgra.empty());
}

TEST(PictureThumbnail, ThePictureIsScaledWithTheAreaFilter) {
    const BgraPicture picture = ruvo_test::PatternPicture(300, 20, 4, false);
    TemporaryFolder folder;
    PictureThumbnailPlan plan;
    ASSERT_EQ(PlanPictureThumbnail(folder.Write("a.tga", ruvo_test::TgaFileOf(picture)), 128, plan),
              ThumbnailFailure::None);
    Thumbnail made;
    ASSERT_EQ(MakePictureThumbnail(plan, made), ThumbnailFailure::None);
    // 20 * 128 / 300 = 8.53.
    ASSERT_EQ(made.Width, 128);
    ASSERT_EQ(made.Height, 9);
    std::vector<uint8_t> expected(128 * 9 * 4);
    AreaScale(picture.Pixels.data(), 300, 20, 128, 9, expected.data());
    EXPECT_EQ(made.Bgra, expected);
    // Made once.
    EXPECT_NE(MakePictureThumbnail(plan, made), ThumbnailFailure::None);
    EXPECT_TRUE(made.Bgra.empty());
}

TEST(PictureThumbnail, WhatCannotBeOpenedIsNamed) {
    TemporaryFolder folder;
    PictureThumbnailPlan plan;
    EXPECT_EQ(PlanPictureThumbnail(folder.File("none.png"), 128, plan), ThumbnailFailure::CannotOpen);
    EXPECT_EQ(plan.NeedBytes(), 0u);
}

}  // namespace
