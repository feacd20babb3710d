// The picture on show: the blend over white, the two display flags, and the
// zoom steps with their limits, as the real window shows them.
#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"

namespace {

using Bgr = std::array<uint8_t, 3>;

class ComposeAndZoomTest : public ::testing::Test {
protected:
    void SetUp() override { Dialogs().Clear(); }

    void Show(const std::string& path) {
        window.FileName = path;
        window.FileIndex = 0;
        window.LoadCurrentFile();
        ASSERT_TRUE(window.Loaded);
    }

    // The source column that output column x of row 0 was taken from
    // (coordinate textures carry the column in the blue byte).
    std::vector<int> ShownColumns() const {
        std::vector<int> columns;
        for (int x = 0; x < window.Img->width(); ++x) columns.push_back(ShownPixel(window, x, 0)[0]);
        return columns;
    }

    TemporaryFolder folder;
    TRuvOruraz window;
};

struct BlendCase {
    uint8_t alpha;
    uint8_t colour;
    uint8_t shown;
};

// Worked values of the blend in extended precision.
const BlendCase BlendCases[] = {
    {255, 77, 77}, {0, 9, 255}, {128, 200, 227}, {127, 200, 226}, {51, 0, 203}, {1, 255, 254}, {64, 100, 216},
};

TEST_F(ComposeAndZoomTest, BlendOverWhiteMatchesTheWorkedValues) {
    const int width = static_cast<int>(std::size(BlendCases));
    std::vector<uint8_t> bgra;
    for (int y = 0; y < 2; ++y)
        for (const BlendCase& c : BlendCases) bgra.insert(bgra.end(), {c.colour, c.colour, c.colour, c.alpha});
    WriteArgb8888(folder.File("blend.paa"), width, 2, bgra);
    Show(folder.File("blend.paa"));
    for (int x = 0; x < width; ++x) {
        const uint8_t v = BlendCases[x].shown;
        EXPECT_EQ(ShownPixel(window, x, 1), (Bgr{v, v, v}))
            << "alpha " << int(BlendCases[x].alpha) << " colour " << int(BlendCases[x].colour);
    }
}

struct FlagPictureCase {
    bool showRGB;
    bool showAlpha;
    Bgr transparent;  // shown for B,G,R = 10,20,30 at alpha 0
    Bgr opaque;       // shown for B,G,R = 10,20,30 at alpha 255
};

const FlagPictureCase FlagPictures[] = {
    {true, true, {255, 255, 255}, {10, 20, 30}},
    {true, false, {10, 20, 30}, {10, 20, 30}},
    {false, true, {255, 255, 255}, {0, 0, 0}},
    {false, false, {0, 0, 0}, {0, 0, 0}},
};

TEST_F(ComposeAndZoomTest, DisplayFlagsChooseColoursAlphaGreyOrBlack) {
    WriteArgb8888(folder.File("f.paa"), 2, 2, {10, 20, 30, 0, 10, 20, 30, 255, 10, 20, 30, 0, 10, 20, 30, 255});
    for (const FlagPictureCase& c : FlagPictures) {
        window.ShowRGB = c.showRGB;
        window.ShowAlpha = c.showAlpha;
        Show(folder.File("f.paa"));
        EXPECT_EQ(ShownPixel(window, 0, 0), c.transparent) << c.showRGB << c.showAlpha;
        EXPECT_EQ(ShownPixel(window, 1, 0), c.opaque) << c.showRGB << c.showAlpha;
    }
}

TEST_F(ComposeAndZoomTest, FiveStepsOutSampleColumnsZeroOneThreeFive) {
    WriteCoordinateTexture(folder.File("eight.paa"), 8, 8);
    Show(folder.File("eight.paa"));
    for (int i = 0; i < 5; ++i) window.SizeOut1Click();
    EXPECT_EQ(window.Zoom, 0.5000000000000001);
    EXPECT_EQ(window.Img->size(), QSize(4, 4));
    EXPECT_EQ(ShownColumns(), (std::vector<int>{0, 1, 3, 5}));
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [eight.paa(4x4)]");
}

TEST_F(ComposeAndZoomTest, OneStepInRepeatsTheFirstColumn) {
    WriteCoordinateTexture(folder.File("ten.paa"), 10, 10);
    Show(folder.File("ten.paa"));
    window.SizeIn1Click();
    EXPECT_EQ(window.Zoom, 1.1);
    EXPECT_EQ(ShownColumns(), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ComposeAndZoomTest, ZoomedCaptionCarriesTheShownSize) {
    WriteSolidDxt1(folder.File("rock.paa"), 512, 512);
    Show(folder.File("rock.paa"));
    const QString timings = window.PanelText(2);
    window.SizeIn1Click();
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [rock.paa(563x563)]");
    EXPECT_EQ(window.Img->size(), QSize(563, 563));
    EXPECT_EQ(window.Img->Picture().size(), QSize(563, 563));
    // Zoom neither re-composes nor re-times.
    EXPECT_EQ(window.PanelText(0), "512x512 DXT1 ");
    EXPECT_EQ(window.PanelText(2), timings);

    // Back at exactly 1 the caption loses the size again.
    window.SizeOut1Click();
    EXPECT_EQ(window.Zoom, 1.0);
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [rock.paa]");
}

TEST_F(ComposeAndZoomTest, SizeInStopsBelowFourThousandNinetySixPixels) {
    WriteSolidDxt1(folder.File("big.paa"), 2048, 2048);
    Show(folder.File("big.paa"));
    for (int i = 0; i < 9; ++i) window.SizeIn1Click();
    EXPECT_EQ(window.Zoom, 1.9000000000000008);
    EXPECT_EQ(window.Img->size(), QSize(3891, 3891));
    const qint64 pictureKey = window.Img->Picture().cacheKey();
    window.SizeIn1Click();
    EXPECT_EQ(window.Zoom, 1.9000000000000008);
    EXPECT_EQ(window.Img->size(), QSize(3891, 3891));
    EXPECT_EQ(window.Img->Picture().cacheKey(), pictureKey);
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [big.paa(3891x3891)]");
}

TEST_F(ComposeAndZoomTest, SizeOutStopsAtTwoPixels) {
    WriteCoordinateTexture(folder.File("small.paa"), 16, 16);
    Show(folder.File("small.paa"));
    for (int i = 0; i < 8; ++i) window.SizeOut1Click();
    EXPECT_EQ(window.Zoom, 0.20000000000000015);
    EXPECT_EQ(window.Img->size(), QSize(3, 3));
    window.SizeOut1Click();
    EXPECT_EQ(window.Zoom, 0.20000000000000015);
    EXPECT_EQ(window.Img->size(), QSize(3, 3));
}

TEST_F(ComposeAndZoomTest, FlagToggleWhileZoomedRecomposesAtTheCurrentZoom) {
    WriteArgb8888(folder.File("z.paa"), 2, 2, {10, 20, 30, 0, 10, 20, 30, 0, 10, 20, 30, 0, 10, 20, 30, 0});
    Show(folder.File("z.paa"));
    for (int i = 0; i < 10; ++i) window.SizeIn1Click();
    EXPECT_EQ(window.Img->size(), QSize(4, 4));
    EXPECT_EQ(ShownPixel(window, 3, 3), (Bgr{255, 255, 255}));
    window.setWindowTitle("changed");

    window.ShowAlpha1Click();
    EXPECT_EQ(window.Img->size(), QSize(4, 4));
    EXPECT_EQ(ShownPixel(window, 3, 3), (Bgr{10, 20, 30}));
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [z.paa(4x4)]");
    // The rows stay at scale 1.
    EXPECT_EQ(window.RgbRows.size(), 2u);
}

TEST_F(ComposeAndZoomTest, LoadResetsZoomToOne) {
    WriteCoordinateTexture(folder.File("a.paa"), 16, 16);
    Show(folder.File("a.paa"));
    window.SizeIn1Click();
    Show(folder.File("a.paa"));
    EXPECT_EQ(window.Zoom, 1.0);
    EXPECT_EQ(window.Img->size(), QSize(16, 16));
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [a.paa]");
}

TEST_F(ComposeAndZoomTest, ZoomDoesNothingWithoutATexture) {
    const QSize before = window.Img->size();
    window.SizeIn1Click();
    window.SizeOut1Click();
    EXPECT_EQ(window.Zoom, 0.0);
    EXPECT_EQ(window.Img->size(), before);
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz");
}

}  // namespace
