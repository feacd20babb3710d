// export --mip: which levels are written, under which names, with which
// pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <sstream>

#include "codec/LevelLoader.h"
#include "codec/unTextureLoader.h"
#include "export/cli/TextureConverter.h"
#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;

// Level `index` of the texture as LoadLevel decodes it, written out as the
// TGA bytes the export must produce.
Bytes TgaOfLevel(const std::string& texture, int32_t index) {
    unTextureLoader loader;
    loader.CreateMissing = false;
    TextureDirectory directory;
    if (!loader.LoadDirectory(texture, directory) || index >= directory.LevelCount) return {};
    unMipmap level;
    if (LoadLevel(texture, directory, index, level) != LevelLoad::Loaded) return {};
    const Bytes bgra(level.Data.get(), level.Data.get() + size_t(level.Width) * level.Height * 4);
    return ExpectedTga(level.Width, level.Height, bgra);
}

const std::vector<std::pair<int, int>> ThreeLevels = {{8, 4}, {4, 2}, {2, 2}};

TEST(ConverterLevels, MipAllWritesEveryLevelAsNameMipKInScanOrder) {
    TemporaryFolder folder;
    const std::string made = folder.Write("tree/made.paa", ArgbLevelsTexture(ThreeLevels));
    const std::string rings = folder.File("tree/rings.paa");
    const std::string spiral = folder.File("tree/sub/spiral.paa");
    fs::create_directories(folder.File("tree/sub"));
    fs::copy_file(RUVO_SAMPLES_DIR "/rings_dxt5.paa", rings);
    fs::copy_file(RUVO_SAMPLES_DIR "/spiral_argb8888.paa", spiral);

    const RunOutcome run = RunInProcess({"export", "--mip", "all", folder.File("tree")});
    EXPECT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(run.err, "");
    std::string expectedOut;
    const struct {
        std::string texture;
        int levels;
    } textures[] = {{made, 3}, {rings, 7}, {spiral, 5}};
    std::vector<std::string> names;
    for (const auto& t : textures) {
        const std::string stem = t.texture.substr(0, t.texture.size() - 4);
        names.push_back(t.texture.substr(folder.Path().size() + 1));
        for (int k = 0; k < t.levels; ++k) {
            const std::string output = stem + "_mip" + std::to_string(k) + ".tga";
            expectedOut += output + "\n";
            names.push_back(output.substr(folder.Path().size() + 1));
            const Bytes expected = TgaOfLevel(t.texture, k);
            ASSERT_FALSE(expected.empty()) << output;
            EXPECT_EQ(ReadBytes(output), expected) << output;
        }
    }
    EXPECT_EQ(run.out, expectedOut);
    names.push_back("tree");
    names.push_back("tree/sub");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder.Names(), names);

    // The made texture's levels are known apart from the codec.
    for (int k = 0; k < 3; ++k) {
        const auto [w, h] = ThreeLevels[k];
        EXPECT_EQ(ReadBytes(folder.File("tree/made_mip" + std::to_string(k) + ".tga")),
                  ExpectedTga(w, h, LevelBgra(w, h, k)))
            << k;
    }
}

TEST(ConverterLevels, MipAllInPngKeepsEachLevelsPixelsAndAlpha) {
    TemporaryFolder folder;
    const std::string made = folder.Write("made.pac", ArgbLevelsTexture(ThreeLevels));
    fs::create_directory(folder.File("out"));
    const RunOutcome run = RunInProcess({"export", "--mip=all", "-f", "png", "-o", folder.File("out"), made});
    EXPECT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    for (int k = 0; k < 3; ++k) {
        const auto [w, h] = ThreeLevels[k];
        const QImage png(QString::fromStdString(folder.File("out/made_mip" + std::to_string(k) + ".png")), "PNG");
        ASSERT_EQ(png.size(), QSize(w, h)) << k;
        const Bytes bgra = LevelBgra(w, h, k);
        for (int i = 0; i < w * h; ++i)
            EXPECT_EQ(png.pixel(i % w, i / w), qRgba(bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4], bgra[i * 4 + 3]))
                << k << " pixel " << i;
    }
}

TEST(ConverterLevels, MipNWritesThatLevelOrFailsWhenTheTextureHasNone) {
    TemporaryFolder folder;
    const std::string three = folder.Write("three.paa", ArgbLevelsTexture(ThreeLevels));
    const std::string one = folder.Write("one.paa", ArgbLevelsTexture({{4, 4}}));
    const struct {
        const char* level;
        std::string out, err;
        int exitCode;
    } cases[] = {
        {"0", folder.File("three_mip0.tga\n") + folder.File("one_mip0.tga\n"), "", ConverterExit::Success},
        {"2", folder.File("three_mip2.tga\n"), one + ": no level 2 (1 level)\n", ConverterExit::SomeFailed},
        {"3", "", three + ": no level 3 (3 levels)\n" + one + ": no level 3 (1 level)\n", ConverterExit::SomeFailed},
        {"2147483647", "", three + ": no level 2147483647 (3 levels)\n" + one + ": no level 2147483647 (1 level)\n",
         ConverterExit::SomeFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const RunOutcome run = RunInProcess({"export", "--mip", c.level, three, one});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(ReadBytes(folder.File("three_mip2.tga")), ExpectedTga(2, 2, LevelBgra(2, 2, 2)));
    EXPECT_EQ(ReadBytes(folder.File("three_mip0.tga")), ExpectedTga(8, 4, LevelBgra(8, 4, 0)));
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"one.paa", "one_mip0.tga", "three.paa", "three_mip0.tga", "three_mip2.tga"}));
}

TEST(ConverterLevels, BadLevelArgumentsAreUsageErrors) {
    TemporaryFolder folder;
    const std::string texture = folder.Write("a.paa", ArgbLevelsTexture(ThreeLevels));
    const std::vector<std::string> cases[] = {
        {"export", "--mip", "-1", texture}, {"export", "--mip", "ALL", texture},
        {"export", "--mip", "1a", texture}, {"export", "--mip", "2147483648", texture},
        {"export", texture, "--mip"},       {"info", "--mip", "1", texture},
        {"export", "--mip=", texture},
    };
    for (const auto& args : cases) {
        const RunOutcome run = RunInProcess(args);
        EXPECT_EQ(run.exitCode, ConverterExit::BadUsage) << args[1] << " " << args[2];
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.paa"});
}

}  // namespace
