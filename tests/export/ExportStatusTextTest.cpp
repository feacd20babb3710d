#include "export/ExportStatusText.h"

#include <gtest/gtest.h>

namespace {

TEST(TgaStatusPrefix, FourOutcomes) {
    EXPECT_EQ(TgaStatusPrefix(true, true), "to TGA:Overwrited as ");
    EXPECT_EQ(TgaStatusPrefix(true, false), "to TGA:Can`t open file ");
    EXPECT_EQ(TgaStatusPrefix(false, true), "to TGA:Saved as ");
    EXPECT_EQ(TgaStatusPrefix(false, false), "to TGA:Can`t create file ");
}

TEST(BmpStatusPrefix, ByWhetherAFileWasThere) {
    EXPECT_EQ(BmpStatusPrefix(true), "to BMP:Overwrited as ");
    EXPECT_EQ(BmpStatusPrefix(false), "to BMP:Saved as ");
}

}  // namespace
