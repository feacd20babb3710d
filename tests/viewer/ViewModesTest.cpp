// The Inspect menu's views in the real window, through its keys: mip levels
// (PageDown / PageUp), one channel alone (R, G, B) and the checkerboard (C),
// each picture against values worked by hand, with panel 0 naming the view.
#include <gtest/gtest.h>

#include <QScrollArea>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"

namespace {

using Bgr = std::array<uint8_t, 3>;

// Level 0: 4 x 4 of one opaque colour. Level 1: 2 x 2 of one pixel of each
// kind: opaque, half (alpha 128), clear, quarter (alpha 64).
const std::vector<uint8_t> LevelOne = {10, 20, 30, 255, 200, 100, 0, 128, 0, 0, 255, 0, 100, 100, 100, 64};

void WriteTwoLevels(const std::string& path) {
    std::vector<uint8_t> top;
    for (int i = 0; i < 16; ++i) top.insert(top.end(), {1, 2, 3, 255});
    WriteArgb8888Levels(path, {{4, 4, top}, {2, 2, LevelOne}});
}

// The four pixels of a 2 x 2 picture, row by row.
std::vector<Bgr> FourShown(const TRuvOruraz& window) {
    return {ShownPixel(window, 0, 0), ShownPixel(window, 1, 0), ShownPixel(window, 0, 1), ShownPixel(window, 1, 1)};
}

class ViewModesTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        WriteTwoLevels(folder.File("two.paa"));
        Open(folder.File("two.paa"));
    }
};

TEST_F(ViewModesTest, PageDownShowsTheNextLevelBlendedAsLevelZeroIs) {
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "4x4 A8R8G8B8 ");
    EXPECT_EQ(window.Levels.size(), 2u);

    Press(Qt::Key_PageDown);

    EXPECT_EQ(window.LevelShown, 1);
    EXPECT_EQ(window.Img->PictureSize(), QSize(2, 2));
    // Opaque as stored; c * 0.50196 + 127; white; c * 0.25098 + 191.
    EXPECT_EQ(FourShown(window), (std::vector<Bgr>{{10, 20, 30}, {227, 177, 127}, {255, 255, 255}, {216, 216, 216}}));
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "2x2 A8R8G8B8 (level 1 of 2)");
    EXPECT_EQ(window.PanelText(StatusPanel::Position), "1/1");
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [two.paa]");

    // The smallest level: PageDown does nothing.
    const QString timings = window.PanelText(StatusPanel::Timings);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(window.LevelShown, 1);
    EXPECT_EQ(window.PanelText(StatusPanel::Timings), timings);

    // Show Alpha off applies to the level shown as to level 0.
    Press(Qt::Key_A);
    EXPECT_EQ(FourShown(window), (std::vector<Bgr>{{10, 20, 30}, {200, 100, 0}, {0, 0, 255}, {100, 100, 100}}));
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "2x2 A8R8G8B8 (Draw:  Alpha= off) (level 1 of 2)");
    Press(Qt::Key_A);

    Press(Qt::Key_PageUp);
    EXPECT_EQ(window.LevelShown, 0);
    EXPECT_EQ(window.Img->PictureSize(), QSize(4, 4));
    EXPECT_EQ(ShownPixel(window, 3, 3), (Bgr{1, 2, 3}));
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "4x4 A8R8G8B8 ");
    // The largest level: PageUp does nothing.
    Press(Qt::Key_PageUp);
    EXPECT_EQ(window.LevelShown, 0);
}

TEST_F(ViewModesTest, ALevelKeepsTheZoomAndANewTextureShowsLevelZero) {
    for (int i = 0; i < 10; ++i) Press(Qt::Key_Equal);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(window.Zoom, 2.000000000000001);
    EXPECT_EQ(window.Img->PictureSize(), QSize(4, 4));
    EXPECT_EQ(ShownPixel(window, 3, 0), (Bgr{227, 177, 127}));
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [two.paa(4x4)]");

    WriteTwoLevels(folder.File("again.paa"));
    Open(folder.File("again.paa"));
    EXPECT_EQ(window.LevelShown, 0);
    EXPECT_EQ(window.Zoom, 1.0);
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "4x4 A8R8G8B8 ");
}

TEST_F(ViewModesTest, EachChannelAloneIsItsStoredValueAsGreyAndTheSameKeyReturns) {
    Press(Qt::Key_PageDown);
    const struct {
        Qt::Key key;
        const char* name;
        std::vector<Bgr> greys;
    } cases[] = {{Qt::Key_R, "Red", {{30, 30, 30}, {0, 0, 0}, {255, 255, 255}, {100, 100, 100}}},
                 {Qt::Key_G, "Green", {{20, 20, 20}, {100, 100, 100}, {0, 0, 0}, {100, 100, 100}}},
                 {Qt::Key_B, "Blue", {{10, 10, 10}, {200, 200, 200}, {0, 0, 0}, {100, 100, 100}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Press(c.key);
        EXPECT_EQ(FourShown(window), c.greys);
        EXPECT_EQ(window.PanelText(StatusPanel::Size),
                  QStringLiteral("2x2 A8R8G8B8 (") + c.name + QStringLiteral(" channel) (level 1 of 2)"));
        EXPECT_EQ(window.RedChannel1->isChecked(), c.key == Qt::Key_R);
        EXPECT_EQ(window.GreenChannel1->isChecked(), c.key == Qt::Key_G);
        EXPECT_EQ(window.BlueChannel1->isChecked(), c.key == Qt::Key_B);
    }
    // B again: every channel, blended, as before.
    Press(Qt::Key_B);
    EXPECT_EQ(window.Channel, ChannelView::All);
    EXPECT_FALSE(window.BlueChannel1->isChecked());
    EXPECT_EQ(FourShown(window), (std::vector<Bgr>{{10, 20, 30}, {227, 177, 127}, {255, 255, 255}, {216, 216, 216}}));
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "2x2 A8R8G8B8 (level 1 of 2)");

    // Show RGB off still shows alpha as grey once the channel is off again.
    Press(Qt::Key_R);
    Press(Qt::Key_Z);
    EXPECT_EQ(FourShown(window)[1], (Bgr{0, 0, 0}));
    Press(Qt::Key_R);
    EXPECT_EQ(FourShown(window), (std::vector<Bgr>{{0, 0, 0}, {127, 127, 127}, {255, 255, 255}, {191, 191, 191}}));
}

TEST_F(ViewModesTest, TheCheckerboardShowsThroughTransparentTexelsInScreenSquares) {
    // 16 x 16, clear everywhere but two half-transparent texels.
    std::vector<uint8_t> clear(16 * 16 * 4, 0);
    for (const int x : {1, 9}) {
        uint8_t* p = &clear[size_t(x) * 4];
        p[0] = 200, p[1] = 100, p[2] = 0, p[3] = 128;
    }
    WriteArgb8888(folder.File("clear.paa"), 16, 16, clear);
    Open(folder.File("clear.paa"));
    EXPECT_EQ(ShownPixel(window, 8, 0), (Bgr{255, 255, 255}));

    Press(Qt::Key_C);

    EXPECT_TRUE(window.Checkerboard1->isChecked());
    EXPECT_EQ(ShownPixel(window, 0, 0), (Bgr{238, 238, 238}));
    EXPECT_EQ(ShownPixel(window, 7, 7), (Bgr{238, 238, 238}));
    EXPECT_EQ(ShownPixel(window, 8, 0), (Bgr{204, 204, 204}));
    EXPECT_EQ(ShownPixel(window, 0, 8), (Bgr{204, 204, 204}));
    EXPECT_EQ(ShownPixel(window, 15, 15), (Bgr{238, 238, 238}));
    // c * 0.50196 + trunc(0.49804 * grey): over 238 then over 204.
    EXPECT_EQ(ShownPixel(window, 1, 0), (Bgr{218, 168, 118}));
    EXPECT_EQ(ShownPixel(window, 9, 0), (Bgr{201, 151, 101}));
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "16x16 A8R8G8B8 ");

    // The squares are screen pixels: zoomed to 1.1, picture column 8 shows
    // texel 7 and is still in the dark square.
    Press(Qt::Key_Equal);
    EXPECT_EQ(ShownPixel(window, 8, 0), (Bgr{204, 204, 204}));
    EXPECT_EQ(ShownPixel(window, 7, 0), (Bgr{238, 238, 238}));

    Press(Qt::Key_C);
    EXPECT_FALSE(window.Checkerboard1->isChecked());
    EXPECT_EQ(ShownPixel(window, 8, 0), (Bgr{255, 255, 255}));
}

TEST_F(ViewModesTest, ViewKeysWithoutATextureOnlyTurnTheirMarks) {
    TRuvOruraz empty;
    empty.show();
    empty.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&empty));
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_F, Qt::Key_G, Qt::Key_C})
        QTest::keyClick(&empty, key);
    EXPECT_EQ(empty.LevelShown, 0);
    EXPECT_EQ(empty.Zoom, 0.0);
    EXPECT_FALSE(empty.Fitted);
    EXPECT_FALSE(empty.FitToWindow1->isChecked());
    EXPECT_EQ(empty.Channel, ChannelView::Green);
    EXPECT_TRUE(empty.Checkerboard);
    EXPECT_EQ(empty.PanelText(StatusPanel::Size), "");
    EXPECT_TRUE(Dialogs().Messages.empty());
}

TEST_F(ViewModesTest, ALevelThatCannotBeReadLeavesThePictureAndSaysSo) {
    // Rewritten after it was opened: level 1 is no longer the one recorded.
    const std::string path = folder.File("two.paa");
    WriteArgb8888(path, 4, 4, std::vector<uint8_t>(64, 7));
    Press(Qt::Key_PageDown);
    EXPECT_EQ(window.LevelShown, 0);
    EXPECT_EQ(window.Img->PictureSize(), QSize(4, 4));
    EXPECT_EQ(window.PanelText(StatusPanel::Timings),
              QStringLiteral("Level 1: file changed on disk, ") + QString::fromStdString(path));
    EXPECT_TRUE(Dialogs().Messages.empty());
}

}  // namespace
