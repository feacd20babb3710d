// Ctrl+C puts the picture on show, composed and zoomed as on the screen, on
// the clipboard; while no texture is on show it leaves the clipboard as it is.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/RowImageView.h"

namespace {

constexpr int Width = 5;
constexpr int Height = 3;

QImage ClipboardImage() { return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32); }

QImage ShownImage(const TRuvOruraz& window) { return window.Img->Picture().convertToFormat(QImage::Format_RGB32); }

struct CopyCase {
    const char* name;
    std::vector<Qt::Key> keys;  // pressed after loading
    QSize shown;
};

class CopyTest : public ShownWindowTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTest, TheClipboardGetsThePictureOnShow) {
    const auto& c = GetParam();
    WriteArgb8888(folder.File("a.paa"), Width, Height, PatternLevel(Width, Height));
    Open(folder.File("a.paa"));
    for (Qt::Key key : c.keys) Press(key);
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    const QString statusBefore = window.PanelText(2);

    Press(Qt::Key_C, Qt::ControlModifier);

    const QImage copied = ClipboardImage();
    EXPECT_EQ(copied.size(), c.shown);
    EXPECT_EQ(copied, ShownImage(window));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    EXPECT_EQ(window.PanelText(2), statusBefore);
}

const std::vector<Qt::Key> TenSizeInSteps(10, Qt::Key_Equal);

INSTANTIATE_TEST_SUITE_P(Display, CopyTest,
                         ::testing::Values(CopyCase{"AsLoaded", {}, {Width, Height}},
                                           CopyCase{"ZoomedToTwice", TenSizeInSteps, {2 * Width, 2 * Height}},
                                           CopyCase{"ShowRgbOff", {Qt::Key_Z}, {Width, Height}}),
                         [](const auto& info) { return std::string(info.param.name); });

class CopyCommandTest : public ShownWindowTest {};

TEST_F(CopyCommandTest, AfterAFailedLoadNothingIsCopied) {
    WriteArgb8888(folder.File("a.paa"), Width, Height, PatternLevel(Width, Height));
    WriteTruncatedTexture(folder.File("b.paa"));
    Open(folder.File("a.paa"));
    window.OpenFile(folder.File("b.paa"));
    ASSERT_FALSE(window.Loaded);
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));

    Press(Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(QGuiApplication::clipboard()->text(), "earlier");
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(CopyCommandTest, BeforeAnyPictureTheClipboardKeepsItsContent) {
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "earlier");
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_TRUE(Dialogs().Messages.empty());
}

}  // namespace
