// Ctrl+C copies what is shown, views included: the level after PageDown and
// the channel after G, at the zoom on show.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"

namespace {

// A 2 x 2 picture as one 32-bit image, rows top down, each pixel B, G, R.
QImage Picture(const std::vector<std::array<uint8_t, 3>>& pixels, int width) {
    QImage image(width, int(pixels.size()) / width, QImage::Format_RGB32);
    for (size_t i = 0; i < pixels.size(); ++i)
        image.setPixel(int(i) % width, int(i) / width, qRgb(pixels[i][2], pixels[i][1], pixels[i][0]));
    return image;
}

QImage Copied() { return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32); }

class CopyShownViewTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        std::vector<uint8_t> top;
        for (int i = 0; i < 16; ++i) top.insert(top.end(), {1, 2, 3, 255});
        const std::vector<uint8_t> second = {10, 20, 30, 255, 200, 100, 0, 128, 0, 0, 255, 0, 100, 100, 100, 64};
        WriteArgb8888Levels(folder.File("two.paa"), {{4, 4, top}, {2, 2, second}});
        Open(folder.File("two.paa"));
    }
};

TEST_F(CopyShownViewTest, AfterPageDownTheLevelShownIsCopied) {
    Press(Qt::Key_PageDown);
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Copied(), Picture({{10, 20, 30}, {227, 177, 127}, {255, 255, 255}, {216, 216, 216}}, 2));
}

TEST_F(CopyShownViewTest, AfterGTheGreenChannelIsCopiedAtTheZoomShown) {
    Press(Qt::Key_PageDown);
    Press(Qt::Key_G);
    for (int i = 0; i < 10; ++i) Press(Qt::Key_Equal);  // 2 x 2 texels to 4 x 4 pixels
    Press(Qt::Key_C, Qt::ControlModifier);
    const std::array<uint8_t, 3> a{20, 20, 20}, b{100, 100, 100}, c{0, 0, 0}, d{100, 100, 100};
    EXPECT_EQ(Copied(), Picture({a, a, a, b, a, a, a, b, a, a, a, b, c, c, c, d}, 4));
}

}  // namespace
