// Levels with a side of 0, which an "SFFO" block can place: the zoom still
// names the size in the caption, and neither the BMP export nor Copy fails
// or silently empties the clipboard: each says that there is nothing to take.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/RowImageView.h"

namespace {

struct EmptyCase {
    const char* name;
    int width;
    int height;
    const char* size;  // as panel 0 and the caption write it
};

class EmptyLevelTest : public ShownWindowTest, public ::testing::WithParamInterface<EmptyCase> {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        WriteOffsetLevelTexture(folder.File("e.paa"), GetParam().width, GetParam().height);
        Open(folder.File("e.paa"));
    }
};

TEST_P(EmptyLevelTest, ShowsItsSizeAndZoomStepsNameItInTheCaption) {
    const EmptyCase& c = GetParam();
    EXPECT_EQ(window.PanelText(0), QString(c.size) + " A8R8G8B8 ");
    EXPECT_EQ(window.Img->size(), QSize(c.width, c.height));
    EXPECT_TRUE(window.Img->Picture().isNull());

    Press(Qt::Key_Equal);
    EXPECT_EQ(window.Zoom, 1.1);
    EXPECT_EQ(window.windowTitle(), QString("Vorel RuvOruraz [e.paa(") + c.size + ")]");
    // A side of 0 is below 2 at every zoom, so Size Out is refused as always.
    Press(Qt::Key_Minus);
    EXPECT_EQ(window.Zoom, 1.1);
    EXPECT_EQ(window.windowTitle(), QString("Vorel RuvOruraz [e.paa(") + c.size + ")]");
}

TEST_P(EmptyLevelTest, BmpExportSaysThereIsNothingToSave) {
    Press(Qt::Key_2);
    EXPECT_EQ(StatusText(), "to BMP:Empty level, nothing saved");
    EXPECT_TRUE(Dialogs().Messages.empty());
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"e.paa"}));
}

TEST_P(EmptyLevelTest, CopySaysThereIsNothingToCopyAndKeepsTheClipboard) {
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "earlier");
    EXPECT_EQ(StatusText(), "Copy:Empty picture, nothing copied");
    EXPECT_TRUE(Dialogs().Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Sides, EmptyLevelTest,
                         ::testing::Values(EmptyCase{"NoColumns", 0, 5, "0x5"}, EmptyCase{"NoRows", 5, 0, "5x0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
