// Textures as the game's later tools write them, in the real window: the LZO
// sample shows exactly the pixels of its plain twin, PageDown steps through
// every level down to the 1 x 1 whole-block one, and a top level whose LZO
// stream is broken fails to load with the texts of any failed load.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"

namespace {

std::string Sample(const char* name) { return std::string(RUVO_SAMPLES_DIR) + "/" + name; }

std::vector<uint8_t> LevelBytes(const unMipmap& level) {
    const uint8_t* data = level.Data.get();
    return {data, data + size_t(level.Width) * size_t(level.Height) * 4};
}

class LzoTexturesTest : public ShownWindowTest {};

TEST_F(LzoTexturesTest, TheLzoSampleShowsExactlyThePixelsOfItsPlainTwin) {
    Open(Sample("rings_dxt5.paa"));
    const std::vector<uint8_t> plain = LevelBytes(*window.ShownLevel());
    const QImage plainPicture = window.Img->Picture();
    Open(Sample("rings_dxt5_lzo.paa"));
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "256x256 DXT5 ");
    EXPECT_EQ(LevelBytes(*window.ShownLevel()), plain);
    EXPECT_EQ(window.Img->Picture(), plainPicture);
}

TEST_F(LzoTexturesTest, PageDownShowsEveryLevelDownToTheWholeBlockOne) {
    const std::string path = Sample("rings_dxt5_lzo.paa");
    Open(path);
    unTextureLoader loader;
    const TexturePtr full(loader.Load(path, 0));
    ASSERT_EQ(full->MipCount, 9);
    ASSERT_EQ(window.Levels.size(), 9u);
    for (int level = 1; level < 9; ++level) {
        Press(Qt::Key_PageDown);
        ASSERT_EQ(window.LevelShown, level);
        const int side = 256 >> level;
        EXPECT_EQ(window.Img->PictureSize(), QSize(side, side));
        EXPECT_EQ(window.PanelText(StatusPanel::Size),
                  QStringLiteral("%1x%1 DXT5 (level %2 of 9)").arg(side).arg(level));
        EXPECT_EQ(LevelBytes(*window.ShownLevel()), LevelBytes(*full->Mipmaps[level])) << "level " << level;
    }
    // The 1 x 1 level is the last: PageDown does nothing more.
    Press(Qt::Key_PageDown);
    EXPECT_EQ(window.LevelShown, 8);
    EXPECT_TRUE(Dialogs().Messages.empty());
}

TEST_F(LzoTexturesTest, ATopLevelWhoseStreamIsBrokenFailsToLoad) {
    // A DXT5 4 x 4 level needs 16 bytes: the literal streams give another
    // count, or are no LZO1X stream to the end.
    const std::vector<uint8_t> block(16, 0x77);
    std::vector<uint8_t> cutShort = LiteralLzo(block), trailing = LiteralLzo(block);
    cutShort.resize(cutShort.size() - 1);
    trailing.push_back(0);
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
    } cases[] = {{"cut short", cutShort},
                 {"bytes after the end marker", trailing},
                 {"too few bytes", LiteralLzo(std::vector<uint8_t>(8, 0x77))},
                 {"too many bytes", LiteralLzo(std::vector<uint8_t>(24, 0x77))},
                 {"no stream at all", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Sample("rings_dxt5_lzo.paa"));
        const std::string path = folder.File("broken.paa");
        WriteStoredLevels(path, 0xFF05, {{0x8000 | 4, 4, c.stream}});
        window.OpenFile(path);

        EXPECT_FALSE(window.Loaded);
        ASSERT_EQ(Dialogs().Messages.size(), 1u);
        EXPECT_EQ(Dialogs().Messages[0].kind, MessageBoxKind::Error);
        EXPECT_EQ(Dialogs().Messages[0].title, "Error");
        EXPECT_EQ(Dialogs().Messages[0].text,
                  QStringLiteral("Error on opening :") + QFile::decodeName(path.c_str()) + ": broken LZO stream");
        EXPECT_EQ(window.PanelText(StatusPanel::Position), "Error on Opening");
        EXPECT_EQ(window.PanelText(StatusPanel::Size), "");
        EXPECT_EQ(window.PanelText(StatusPanel::Timings), "");
        EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz");
        EXPECT_TRUE(window.Img->Picture().isNull());
        Dialogs().Clear();
    }
}

// The same sound literal stream is the plain block: the reading is the
// stream's, not an accident of the bytes.
TEST_F(LzoTexturesTest, ASoundStreamShowsTheBlockItHolds) {
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    const std::string plain = folder.File("plain.paa"), packed = folder.File("packed.paa");
    WriteStoredLevels(plain, 0xFF01, {{4, 4, block}});
    WriteStoredLevels(packed, 0xFF01, {{0x8000 | 4, 4, LiteralLzo(block)}});
    Open(plain);
    const std::vector<uint8_t> expected = LevelBytes(*window.ShownLevel());
    Open(packed);
    EXPECT_EQ(LevelBytes(*window.ShownLevel()), expected);
    // Not zeros by chance: opaque red as the decoder widens 0xF800.
    EXPECT_EQ(expected[0], 0);
    EXPECT_EQ(expected[1], 0);
    EXPECT_GT(expected[2], 250);
    EXPECT_EQ(expected[3], 255);
}

}  // namespace
