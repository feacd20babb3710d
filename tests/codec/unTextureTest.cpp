/*
 * Checks that a new texture object is in one cleared state and that ResetTexture and InitTexture
 * bring a filled one back to it. ExpectCleared spells that state out field by field, and Fill
 * first gives those fields something to clear. ResetTexture is also run twice in a row, so its
 * second call meets pointers that are already null.
 */
#include "codec/unTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

void ExpectCleared(const unTexture& t) {
    EXPECT_EQ(t.Type, 0);
    EXPECT_EQ(t.AvgColor, 0u);
    EXPECT_EQ(t.AlphaFlag, 0u);
    EXPECT_EQ(t.MaxColor, 0u);
    EXPECT_EQ(t.Swizzle, 0u);
    for (int i = 0; i < MaxMipmaps; ++i) EXPECT_EQ(t.MipOffsets[i], 0u) << "position " << i;
    EXPECT_EQ(t.HasOffsets, 0);
    EXPECT_EQ(t.PaletteSize, 0);
    EXPECT_FALSE(t.Palette);
    // The cleared count is -1, not 0, so code that compares or loops on it must allow for a
    // negative value.
    EXPECT_EQ(t.MipCount, -1);
    for (int i = 0; i < MaxMipmaps; ++i) EXPECT_FALSE(t.Mipmaps[i]) << "level " << i;
}

// A texture holding what a load leaves: header values, a palette and levels.
void Fill(unTexture& t) {
    t.Type = 0x4747;
    t.AvgColor = 1;
    t.AlphaFlag = 2;
    t.MaxColor = 3;
    t.Swizzle = 4;
    t.HasOffsets = 1;
    // Starting at 100 makes the position at index 0 nonzero too, so a slot left uncleared fails
    // the check.
    for (int i = 0; i < MaxMipmaps; ++i) t.MipOffsets[i] = uint32_t(100 + i);
    t.PaletteSize = 2;
    t.Palette.reset(new uint8_t[6]{1, 2, 3, 4, 5, 6});
    t.MipCount = 3;
    // Three levels to match MipCount; the later slots stay null.
    for (int i = 0; i < 3; ++i) {
        t.Mipmaps[i] = std::make_unique<unMipmap>();
        t.Mipmaps[i]->Width = 2;
        t.Mipmaps[i]->Height = 2;
        if (i != 1) t.Mipmaps[i]->Data.reset(new uint8_t[16]());  // level 1 keeps a null Data
    }
}

TEST(unTexture, NewTextureIsCleared) {
    unTexture t;
    ExpectCleared(t);
    for (int i = 0; i < MaxMipmaps; ++i) EXPECT_EQ(t.MipOffsets[i], 0u);
}

TEST(unMipmap, NewLevelHasNoSize) {
    unMipmap m;
    EXPECT_EQ(m.Width, -1);
    EXPECT_EQ(m.Height, -1);
    EXPECT_FALSE(m.Data);
}

TEST(ResetTexture, OnANewTextureChangesNothing) {
    unTexture t;
    ResetTexture(t);
    ExpectCleared(t);
    ResetTexture(t);
    ExpectCleared(t);
}

TEST(ResetTexture, ReleasesLevelsAndPaletteTwiceSafely) {
    // Level 1 has null Data; under ASan a double release or leak would show.
    unTexture t;
    Fill(t);
    ResetTexture(t);
    ExpectCleared(t);
    ResetTexture(t);
    ExpectCleared(t);
}

TEST(InitTexture, ClearsAFilledTextureIncludingPositions) {
    unTexture t;
    Fill(t);
    InitTexture(t);
    ExpectCleared(t);
    for (int i = 0; i < MaxMipmaps; ++i) EXPECT_EQ(t.MipOffsets[i], 0u);
}

}  // namespace
