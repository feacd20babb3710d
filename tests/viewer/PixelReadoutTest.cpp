// The readout of the texel under the pointer, through real mouse moves on the
// image control: its coordinates in the level shown and its stored B, G, R
// and A, at any zoom and view; gone once the pointer leaves the picture;
// Ctrl+Shift+C copies it as text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"

namespace {

class PixelReadoutTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        std::vector<uint8_t> top = PatternLevel(6, 4);
        const std::vector<uint8_t> second = {10, 20, 30, 255, 200, 100, 0, 128, 0, 0, 255, 0, 100, 100, 100, 64};
        WriteArgb8888Levels(folder.File("a.paa"), {{6, 4, top}, {2, 2, second}});
        Open(folder.File("a.paa"));
    }

    void PointAt(QPoint point) { QTest::mouseMove(window.Img, point); }
    QString Readout() const { return window.PanelText(StatusPanel::Readout); }
    bool ReadoutVisible() const { return window.StatusBar->PanelShown(StatusPanel::Readout); }
};

TEST_F(PixelReadoutTest, ShowsTheStoredValuesOfTheTexelUnderThePointer) {
    EXPECT_EQ(Readout(), "");
    EXPECT_FALSE(ReadoutVisible());
    const QString timings = window.PanelText(StatusPanel::Timings);

    // PatternLevel at (4, 2): blue 4, green 2, red 4 * 3 + 2 * 5 + 1, alpha 4 * 7 + 2 * 11 + 2.
    PointAt(QPoint(4, 2));
    EXPECT_EQ(Readout(), "(4, 2) B=4 G=2 R=23 A=52");
    EXPECT_TRUE(ReadoutVisible());
    // The three panels keep their texts.
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "6x4 A8R8G8B8 ");
    EXPECT_EQ(window.PanelText(StatusPanel::Position), "1/1");
    EXPECT_EQ(window.PanelText(StatusPanel::Timings), timings);

    // Stored values, not the composed ones, whatever the view.
    Press(Qt::Key_G);
    Press(Qt::Key_C);
    EXPECT_EQ(Readout(), "(4, 2) B=4 G=2 R=23 A=52");
}

TEST_F(PixelReadoutTest, CountsTexelsOfTheLevelShownAtItsZoom) {
    Press(Qt::Key_PageDown);
    for (int i = 0; i < 10; ++i) Press(Qt::Key_Equal);  // 2.000000000000001: 4 x 4 picture pixels
    PointAt(QPoint(3, 1));
    EXPECT_EQ(Readout(), "(1, 0) B=200 G=100 R=0 A=128");
    PointAt(QPoint(0, 3));
    EXPECT_EQ(Readout(), "(0, 1) B=0 G=0 R=255 A=0");

    // Keys change the picture under a pointer that stays put.
    Press(Qt::Key_PageUp);
    EXPECT_EQ(Readout(), "(0, 1) B=0 G=1 R=6 A=13");
}

TEST_F(PixelReadoutTest, LeavingThePictureClearsItAndControlShiftCCopiesIt) {
    PointAt(QPoint(1, 0));
    const QString readout = Readout();
    ASSERT_EQ(readout, "(1, 0) B=1 G=0 R=4 A=9");
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), readout);
    // Not the picture: Ctrl+C alone is Copy.
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

    QTest::mouseMove(window.ScrollBox->viewport(), QPoint(300, 200));
    EXPECT_EQ(Readout(), "");
    EXPECT_FALSE(ReadoutVisible());
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "earlier");
}

}  // namespace
