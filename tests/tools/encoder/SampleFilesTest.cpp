#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "codec/TexturePtr.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "tests/tools/encoder/TextureTestFiles.h"
#include "tools/samples/SampleCatalogue.h"

namespace fs = std::filesystem;

namespace {

struct ExpectedSample {
    std::string file;
    uint16_t type;
    int32_t size;
    int levels;
    bool offsets;
    uint32_t alphaFlag;
};

// What samples/README.md promises about each file.
const ExpectedSample Expected[] = {
    {"rings_dxt5.paa", TextureType::DXT5, 256, 7, false, 0},
    {"checker_dxt1_offsets.pac", TextureType::DXT1, 128, 6, true, 0},
    {"flower_dxt1_alpha.paa", TextureType::DXT1, 128, 1, false, 1},
    {"stripes_argb1555.pac", TextureType::ARGB1555, 128, 1, false, 1},
    {"colourfield_argb4444.paa", TextureType::ARGB4444, 128, 1, false, 1},
    {"glow_ia88.pac", TextureType::IA88, 128, 1, false, 1},
    {"spiral_argb8888.paa", TextureType::ARGB8888, 128, 5, false, 1},
    {"glass_palette.pac", TextureType::Palette, 128, 3, false, 0},
    {"rings_dxt5_lzo.paa", TextureType::DXT5, 256, 9, true, 1},
    {"checker_dxt1_lzo.paa", TextureType::DXT1, 128, 6, false, 0},
};

std::string SamplePath(const std::string& name) { return std::string(RUVO_SAMPLES_DIR) + "/" + name; }

TexturePtr LoadSample(const std::string& name) {
    const std::string path = SamplePath(name);
    // The loader creates a missing file, so never hand it one.
    if (!fs::is_regular_file(path)) return nullptr;
    unTextureLoader loader;
    return TexturePtr(loader.Load(path, 0));
}

TEST(SampleFiles, EachLoadsWithItsFormatAndLevels) {
    for (const ExpectedSample& e : Expected) {
        SCOPED_TRACE(e.file);
        const auto texture = LoadSample(e.file);
        ASSERT_TRUE(texture) << "missing or unreadable";
        EXPECT_EQ(texture->Type, e.type);
        ASSERT_EQ(texture->MipCount, e.levels);
        EXPECT_EQ(texture->HasOffsets, e.offsets ? 1 : 0);
        EXPECT_EQ(texture->AlphaFlag, e.alphaFlag);
        for (int i = 0; i < e.levels; ++i) {
            ASSERT_TRUE(texture->Mipmaps[i] && texture->Mipmaps[i]->Data);
            EXPECT_EQ(texture->Mipmaps[i]->Width, e.size >> i);
            EXPECT_EQ(texture->Mipmaps[i]->Height, e.size >> i);
        }
        // The viewer's mode reads the same top level.
        unTextureLoader loader;
        const TexturePtr top(loader.Load(SamplePath(e.file), 1));
        ASSERT_TRUE(top);
        ASSERT_EQ(top->MipCount, 1);
        EXPECT_EQ(encoder_tests::LevelPixels(*top, 0), encoder_tests::LevelPixels(*texture, 0));
    }
}

TEST(SampleFiles, CoverEveryFormatAndBothExtensions) {
    std::set<uint16_t> types;
    std::set<std::string> extensions;
    for (const ExpectedSample& e : Expected) {
        types.insert(e.type);
        extensions.insert(fs::path(e.file).extension().string());
    }
    EXPECT_EQ(types.size(), 7u);
    EXPECT_EQ(extensions, (std::set<std::string>{".paa", ".pac"}));
}

TEST(SampleFiles, AlphaCutoutAndPaletteKeyShowTransparency) {
    const auto flower = LoadSample("flower_dxt1_alpha.paa");
    ASSERT_TRUE(flower);
    size_t clear = 0, solid = 0;
    const std::vector<uint8_t> px = encoder_tests::LevelPixels(*flower, 0);
    for (size_t i = 3; i < px.size(); i += 4) {
        ASSERT_TRUE(px[i] == 0 || px[i] == 255);
        (px[i] ? solid : clear)++;
    }
    EXPECT_GT(clear, 1000u);
    EXPECT_GT(solid, 1000u);

    const auto glass = LoadSample("glass_palette.pac");
    ASSERT_TRUE(glass);
    bool hasKey = false;
    for (int e = 0; e < glass->PaletteSize; ++e) {
        const uint8_t* entry = &glass->Palette[size_t(3 * e)];
        hasKey |= entry[0] == 255 && entry[1] == 0 && entry[2] == 255;
    }
    EXPECT_TRUE(hasKey);
    const std::vector<uint8_t> glassPx = encoder_tests::LevelPixels(*glass, 0);
    EXPECT_TRUE(std::find(glassPx.begin() + 3, glassPx.end(), 0) != glassPx.end());
}

TEST(SampleFiles, FolderHoldsExactlyTheCatalogue) {
    std::set<std::string> expected, catalogue, present;
    for (const ExpectedSample& e : Expected) expected.insert(e.file);
    for (const auto& s : sample_pictures::SampleTextures()) catalogue.insert(s.FileName);
    uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(RUVO_SAMPLES_DIR)) {
        total += entry.file_size();
        const std::string ext = entry.path().extension().string();
        if (ext == ".paa" || ext == ".pac") present.insert(entry.path().filename().string());
    }
    EXPECT_EQ(catalogue, expected);
    EXPECT_EQ(present, expected);
    EXPECT_LT(total, uintmax_t(2) << 20);  // the samples stay a small part of the repository
}

TEST(SampleFiles, RegeneratingGivesTheCommittedBytes) {
    TemporaryFolder folder;
    const std::vector<std::string> written = sample_pictures::WriteSamples(folder.Path());
    ASSERT_EQ(written.size(), sample_pictures::SampleTextures().size());
    for (const std::string& path : written) {
        const std::string name = fs::path(path).filename().string();
        const std::vector<uint8_t> committed = encoder_tests::ReadBytes(SamplePath(name));
        const std::vector<uint8_t> fresh = encoder_tests::ReadBytes(path);
        EXPECT_EQ(fresh.size(), committed.size()) << name;
        EXPECT_TRUE(fresh == committed) << name << " differs from the committed file; run make_samples";
    }
}

}  // namespace
