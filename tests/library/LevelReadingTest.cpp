// The further levels of the texture on show, read on demand through the
// model: byte for byte what a full load decodes, for every sample with a mip
// chain (offsets block, palette, LZSS and DXT in bands included); nothing
// from a file that changed since the texture was taken, nor for a level that
// does not exist or a texture given back.
#include "library/TextureModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "codec/unTextureLoader.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

namespace fs = std::filesystem;

TextureModelSettings Settings(bool preload) {
    TextureModelSettings settings;
    settings.Preload = preload;
    return settings;
}

TEST(ModelReadLevel, EveryFurtherLevelIsWhatAFullLoadDecodes) {
    const struct {
        const char* name;
        int levels;
    } samples[] = {
        {"rings_dxt5.paa", 7}, {"checker_dxt1_offsets.pac", 6}, {"spiral_argb8888.paa", 5}, {"glass_palette.pac", 3}};
    for (const bool preload : {false, true})
        for (const auto& sample : samples) {
            SCOPED_TRACE(testing::Message() << sample.name << " preload " << preload);
            const std::string path = std::string(RUVO_SAMPLES_DIR) + "/" + sample.name;
            TextureModel model(Settings(preload));
            model.FileList = {path};
            TakenTexture taken = model.Take(path);
            ASSERT_EQ(taken.Levels.size(), size_t(sample.levels));

            unTextureLoader loader;
            const TexturePtr full(loader.Load(path, 0));
            ASSERT_EQ(full->MipCount, sample.levels);
            for (int i = 1; i < sample.levels; ++i) {
                LevelReadFailure failure = LevelReadFailure::OutOfMemory;
                const std::unique_ptr<unMipmap> level = model.ReadLevel(i, failure);
                ASSERT_TRUE(level) << "level " << i << ": " << LevelReadFailureText(failure);
                EXPECT_EQ(failure, LevelReadFailure::None);
                const unMipmap& expected = *full->Mipmaps[i];
                ASSERT_EQ(level->Width, expected.Width);
                ASSERT_EQ(level->Height, expected.Height);
                EXPECT_EQ(std::memcmp(level->Data.get(), expected.Data.get(),
                                      size_t(expected.Width) * size_t(expected.Height) * 4),
                          0)
                    << "level " << i;
            }
            for (const int outside : {0, -1, sample.levels}) {
                LevelReadFailure failure = LevelReadFailure::None;
                EXPECT_FALSE(model.ReadLevel(outside, failure)) << outside;
                EXPECT_EQ(failure, LevelReadFailure::NoSuchLevel);
            }
            // Once given back, the texture's levels are no longer the model's to read.
            model.GiveBack(std::move(taken.Texture));
            LevelReadFailure failure = LevelReadFailure::None;
            EXPECT_FALSE(model.ReadLevel(1, failure));
            EXPECT_EQ(failure, LevelReadFailure::NoSuchLevel);
        }
}

TEST(ModelReadLevel, AFileChangedSinceTheTextureWasTakenIsNotRead) {
    TemporaryFolder folder;
    const std::string path = folder.File("two.paa");
    const std::vector<uint8_t> top(4 * 4 * 4, 1), second(2 * 2 * 4, 2);
    WriteArgb8888Levels(path, {{4, 4, top}, {2, 2, second}});
    TextureModel model(Settings(false));
    TakenTexture taken = model.Take(path);
    ASSERT_EQ(taken.Levels.size(), 2u);

    // Same size, another modification time: the stored bytes may differ.
    const auto time = fs::last_write_time(path);
    WriteArgb8888Levels(path, {{4, 4, top}, {2, 2, std::vector<uint8_t>(16, 3)}});
    fs::last_write_time(path, time + std::chrono::seconds(1));
    LevelReadFailure failure = LevelReadFailure::None;
    EXPECT_FALSE(model.ReadLevel(1, failure));
    EXPECT_EQ(failure, LevelReadFailure::FileChanged);

    fs::remove(path);
    EXPECT_FALSE(model.ReadLevel(1, failure));
    EXPECT_EQ(failure, LevelReadFailure::FileChanged);
}

}  // namespace
