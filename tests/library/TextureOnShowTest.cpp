// The texture the model holds on show: what goes back into the cache when
// it leaves the show, what is released instead, the level and facts read
// from it, and an emptied texture that stays on show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/TextureTypes.h"
#include "library/TextureModel.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

using Paths = std::vector<std::string>;

class TextureOnShowTest : public ::testing::Test {
protected:
    TextureOnShowTest() {
        for (const char* name : {"a.paa", "b.paa", "c.paa"}) {
            list.push_back(folder.File(name));
            WriteCoordinateTexture(list.back(), 8, 4);
        }
        model.FileList = list;
    }

    TemporaryFolder folder;
    Paths list;
    TextureModel model;
};

// A texture from elsewhere (a picture's) takes the place of the file's on
// show: the file's goes back to be kept as a neighbour, the other is never
// kept, and a step back to the file is served from the cache.
TEST_F(TextureOnShowTest, FilesTextureGoesBackWhenReplacedAndOthersAreReleased) {
    model.Show(model.Take(list[0]).Texture);
    model.WaitUntilIdle();
    ASSERT_NE(model.LevelOnShow(0), nullptr);
    EXPECT_EQ(model.CachedPaths(), (Paths{list[1], list[2]}));

    TexturePtr made(new unTexture());
    made->Mipmaps[0].reset(new unMipmap());
    const unMipmap* madeLevel = made->Mipmaps[0].get();
    model.Show(std::move(made));
    EXPECT_EQ(model.LevelOnShow(0), madeLevel);
    EXPECT_EQ(model.CachedPaths(), (Paths{list[1], list[2], list[0]}));

    model.GiveBackShown();
    EXPECT_FALSE(model.HasShown());
    EXPECT_EQ(model.CachedPaths(), (Paths{list[1], list[2], list[0]}));
    model.Show(model.Take(list[0]).Texture);
    EXPECT_EQ(model.Counts().CacheHits, 1u);
    EXPECT_EQ(model.Counts().CallerLoads, 1u);
}

// Only the levels the texture holds are lent; nothing past either end.
TEST_F(TextureOnShowTest, LevelOnShowIsTheHeldLevelAndNothingElse) {
    EXPECT_EQ(model.LevelOnShow(0), nullptr);
    model.Show(model.Take(list[0]).Texture);
    const unMipmap* top = model.LevelOnShow(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Width, 8);
    EXPECT_EQ(top->Height, 4);
    for (int32_t index : {-1, 1, MaxMipmaps - 1, MaxMipmaps, INT32_MAX, INT32_MIN})
        EXPECT_EQ(model.LevelOnShow(index), nullptr) << index;
}

// A texture whose first level could not be read stays on show emptied: no
// level, no type, and a palette of no colours, until the next step.
TEST_F(TextureOnShowTest, ResetTextureStaysOnShowEmpty) {
    const std::string palette = folder.File("palette.paa");
    WritePaletteTexture(palette, 7, 4, 4);
    model.Show(model.Take(palette).Texture);
    EXPECT_EQ(model.TypeOnShow(), TextureType::Palette);
    EXPECT_EQ(model.FormatLabel(TextureType::Palette), "Palette (7 colors) ");
    EXPECT_EQ(model.FormatLabel(TextureType::DXT5), "DXT5 ");

    model.ResetShown();
    EXPECT_TRUE(model.HasShown());
    EXPECT_EQ(model.LevelOnShow(0), nullptr);
    EXPECT_EQ(model.TypeOnShow(), TextureType::None);
    EXPECT_EQ(model.FormatLabel(TextureType::Palette), "Palette (0 colors) ");
    // Emptied, it no longer stands for its file.
    model.GiveBackShown();
    model.WaitUntilIdle();
    EXPECT_FALSE(model.HasShown());
    for (const std::string& path : model.CachedPaths()) EXPECT_NE(path, palette);
}

}  // namespace
