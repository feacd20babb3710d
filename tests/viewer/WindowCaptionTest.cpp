// The caption shows the file name as it is. Qt reads "[*]" in a window title
// as the place of the modified marker and drops it from what the window
// system shows; a file name holding it must still appear whole.
#include <gtest/gtest.h>

#include <QWindow>

#include "platform/qt/ApplicationTitle.h"
#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"

namespace {

// What the window system is given as the title: what the user sees.
QString ShownTitle(const QWidget& window) { return window.windowHandle() ? window.windowHandle()->title() : QString(); }

class WindowCaptionTest : public ShownWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowCaptionTest, ShowsTheFileNameAsItIsAlsoWhenZoomed) {
    const std::string name = GetParam();
    WriteCoordinateTexture(folder.File(name), 10, 10);
    Open(folder.File(name));
    const QString caption = "Vorel RuvOruraz [" + QString::fromStdString(name) + "]";
    EXPECT_EQ(ShownTitle(window), caption);
    EXPECT_EQ(ApplicationTitle(), caption);

    window.SizeIn1Click();
    EXPECT_EQ(ShownTitle(window), "Vorel RuvOruraz [" + QString::fromStdString(name) + "(11x11)]");

    window.LoadCurrentFile();
    EXPECT_EQ(ShownTitle(window), caption);
}

INSTANTIATE_TEST_SUITE_P(Names, WindowCaptionTest,
                         ::testing::Values("x[*]y.paa", "[*][*].paa", "a[*.paa", "[*]]", "plain.paa"));

TEST_F(WindowCaptionTest, AFailedLoadShowsTheBareCaption) {
    WriteTruncatedTexture(folder.File("x[*].paa"));
    window.FileName = folder.File("x[*].paa");
    window.LoadCurrentFile();
    EXPECT_EQ(ShownTitle(window), "Vorel RuvOruraz");
    EXPECT_EQ(ApplicationTitle(), "Vorel RuvOruraz");
}

}  // namespace
