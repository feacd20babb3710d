// At a device pixel ratio of 2 the picture keeps one texel per device pixel
// at zoom 1, not a blurred upscale, and the caption still counts the
// picture's own pixels. This binary's windows all run at that ratio: Qt
// reads QT_SCALE_FACTOR when the application object is made, before the
// first test.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>
#include <QWindow>
#include <cstdlib>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"

namespace {

[[maybe_unused]] const bool ScaledByTwo = ::setenv("QT_SCALE_FACTOR", "2", 1) == 0;

class HiDpiPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs().Clear();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(window.devicePixelRatioF(), 2.0);
    }

    TemporaryFolder folder;
    TRuvOruraz window;
};

TEST_F(HiDpiPictureTest, ZoomOneShowsOneTexelPerDevicePixel) {
    // Neighbouring texels differ: any smoothing or doubling would show.
    WriteCoordinateTexture(folder.File("grid.paa"), 33, 17);
    window.OpenFile(folder.File("grid.paa"));
    ASSERT_TRUE(window.Loaded);

    EXPECT_EQ(window.Img->PictureSize(), QSize(33, 17));
    EXPECT_EQ(window.Img->size(), QSize(17, 9));  // logical units, rounded up
    const QImage screen = window.ScrollBox->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(screen.width(), 33);
    ASSERT_GE(screen.height(), 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) ASSERT_EQ(screen.pixel(x, y), qRgb(0, y, x)) << x << "," << y;
    // Past the picture, the scroll box's grey.
    EXPECT_EQ(screen.pixel(33, 0), qRgb(160, 160, 164));
}

TEST_F(HiDpiPictureTest, TheCaptionAndTheReadoutCountThePicturesPixels) {
    WriteCoordinateTexture(folder.File("grid.paa"), 100, 60);
    window.OpenFile(folder.File("grid.paa"));
    QTest::keyClick(&window, Qt::Key_Equal);
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [grid.paa(110x66)]");
    EXPECT_EQ(window.Img->size(), QSize(55, 33));

    // Logical (20, 10) is device pixel (40, 20): texel trunc(40 / 1.1) = 36, 18.
    // Moved through the window's own input path (a QCursor move, which
    // QTest uses for widgets, misses the window under scaling offscreen).
    QTest::mouseMove(window.windowHandle(), window.Img->mapTo(&window, QPoint(20, 10)));
    EXPECT_EQ(window.PanelText(StatusPanel::Readout), "(36, 18) B=36 G=18 R=0 A=255");
}

}  // namespace
