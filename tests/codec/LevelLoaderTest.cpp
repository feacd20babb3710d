// One level read and decoded from the records of a directory: the pixels of
// a full load, and each failure reported for what it is.
#include "codec/LevelLoader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/unTextureLoader.h"
#include "tests/codec/fixtures/LoadedTexture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using ruvo_test::LoadPath;
using ruvo_test::TexturePtr;

TEST(LevelLoader, EveryLevelOfEverySampleIsTheFullLoadsLevel) {
    for (const auto& entry : fs::directory_iterator(RUVO_SAMPLES_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".paa" && ext != ".pac") continue;
        const std::string path = entry.path().string();
        const TexturePtr full = LoadPath(path, 0);
        TextureDirectory directory;
        unTextureLoader loader;
        ASSERT_TRUE(loader.LoadDirectory(path, directory));
        ASSERT_EQ(directory.LevelCount, full->MipCount) << path;
        for (int32_t i = 0; i < directory.LevelCount; ++i) {
            unMipmap level;
            ASSERT_EQ(LoadLevel(path, directory, i, level), LevelLoad::Loaded) << path << " level " << i;
            const unMipmap& expected = *full->Mipmaps[i];
            ASSERT_EQ(level.Width, expected.Width);
            ASSERT_EQ(level.Height, expected.Height);
            EXPECT_EQ(0, std::memcmp(level.Data.get(), expected.Data.get(),
                                     size_t(expected.Width) * size_t(expected.Height) * 4))
                << path << " level " << i;
        }
    }
}

TEST(LevelLoader, AFileGoneOrCutShortSinceItsRecordsWereReadIsReported) {
    TemporaryFolder dir;
    const fs::path sample = fs::path(RUVO_SAMPLES_DIR) / "spiral_argb8888.paa";
    const std::string path = dir.File("t.paa");
    fs::copy_file(sample, path);
    TextureDirectory directory;
    unTextureLoader loader;
    ASSERT_TRUE(loader.LoadDirectory(path, directory));
    ASSERT_GT(directory.LevelCount, 0);

    unMipmap level;
    level.Width = 7;
    fs::resize_file(path, directory.Levels[0].DataPosition + 1);
    EXPECT_EQ(LoadLevel(path, directory, 0, level), LevelLoad::NotReadable);
    EXPECT_EQ(level.Width, 7) << "left as it was";
    EXPECT_EQ(level.Data, nullptr);

    fs::remove(path);
    EXPECT_EQ(LoadLevel(path, directory, 0, level), LevelLoad::CannotOpen);
    EXPECT_FALSE(fs::exists(path)) << "a missing file is never created";
}

}  // namespace
