// The grid's workers within their memory budget: with a budget smaller than
// any thumbnail's need, every job runs alone and every tile still comes in,
// the same as with the default budget.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "grid/GridModel.h"
#include "library/ThumbnailCache.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/support/TemporaryCacheHome.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

std::vector<std::string> Folder(const TemporaryFolder& folder) {
    using ruvo_test::ByteBuilder;
    const auto huge = [](uint16_t type, uint16_t widthField, const std::vector<uint8_t>& stored) {
        return ByteBuilder().U16(type).U16(0).Level(widthField, 16384, stored).U16(0).PadTo(32).Data();
    };
    std::filesystem::copy_file(std::string(RUVO_SAMPLES_DIR) + "/rings_dxt5_lzo.paa", folder.File("a.paa"));
    WriteCoordinateTexture(folder.File("b.paa"), 300, 200);
    WriteSolidDxt5(folder.File("c.paa"), 512, 256);
    folder.Write("d.paa", huge(0xFF01, 16384, {}));
    folder.Write("e.paa", huge(0x8888, 16384, LiteralLzss(std::vector<uint8_t>(1000, 0x7F))));
    folder.Write("f.paa", huge(0xFF05, 0x8000 | 16384, {0x11, 0, 0}));  // an LZO stream far too short
    WriteTruncatedTexture(folder.File("g.paa"));
    std::vector<std::string> files;
    for (const char* name : {"a.paa", "b.paa", "c.paa", "d.paa", "e.paa", "f.paa", "g.paa"})
        files.push_back(folder.File(name));
    return files;
}

// Every tile of `files`, made by a model of two workers with that budget.
std::vector<QImage> Tiles(const std::vector<std::string>& files, uint64_t budget, GridModel::Counts& tally,
                          const std::string& cacheRoot) {
    GridModel model(ThumbnailCache(cacheRoot, "test"), 2, nullptr, budget);
    EXPECT_EQ(model.MemoryBudgetBytes(), budget > 0 ? budget : GridModel::DefaultMemoryBudget());
    model.SetFiles(files);
    for (int row = 0; row < int(files.size()); ++row) model.TileOf(row);
    model.WaitForTiles();
    std::vector<QImage> pictures;
    for (int row = 0; row < int(files.size()); ++row) {
        const GridModel::Tile* tile = model.TileOf(row);
        EXPECT_NE(tile, nullptr) << files[size_t(row)];
        pictures.push_back(tile ? tile->Picture : QImage());
    }
    tally = model.Tally();
    return pictures;
}

TEST(GridBudgetTest, WithABudgetBelowEveryNeedEachJobRunsAloneAndEveryTileComesIn) {
    TemporaryCacheHome home;
    TemporaryFolder folder;
    const std::vector<std::string> files = Folder(folder);
    GridModel::Counts alone, usual;
    const std::vector<QImage> tight = Tiles(files, 1, alone, home.Path() + "/tight");
    const std::vector<QImage> plenty = Tiles(files, 0, usual, home.Path() + "/usual");
    EXPECT_EQ(alone.Made, 5u);
    EXPECT_EQ(alone.Broken, 2u);
    EXPECT_EQ(usual.Made, 5u);
    EXPECT_EQ(usual.Broken, 2u);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(tight[i], plenty[i]) << files[i];
    EXPECT_EQ(tight[3].size(), QSize(128, 128));
    EXPECT_EQ(tight[3].pixel(64, 64), 0u);  // a level 0 throughout: transparent black
}

}  // namespace
