#include "shell/ProgramIcon.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(ProgramIcon, EverySizeDecodesFromPngWithTransparentCornersAndAnOpaqueTile) {
    ASSERT_FALSE(ProgramIconSizes().empty());
    EXPECT_EQ(ProgramIconSizes().front(), 16);
    EXPECT_EQ(ProgramIconSizes().back(), 256);
    for (int size : ProgramIconSizes()) {
        SCOPED_TRACE(size);
        QImage decoded = QImage::fromData(ProgramIconPng(size), "PNG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), QSize(size, size));
        EXPECT_TRUE(decoded.hasAlphaChannel());
        EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(decoded.pixel(size - 1, size - 1)), 0);
        EXPECT_EQ(qAlpha(decoded.pixel(size / 2, size / 8)), 255);
        EXPECT_EQ(decoded, PaintProgramIcon(size).convertToFormat(decoded.format()));
    }
}

TEST(ProgramIcon, PaintingIsRepeatableSoAssociatingTwiceRewritesTheSameBytes) {
    EXPECT_EQ(ProgramIconPng(48), ProgramIconPng(48));
}

}  // namespace
