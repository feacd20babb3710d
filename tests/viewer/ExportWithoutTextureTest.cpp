// The exports do nothing while no texture is on show: not before the first
// one, and not after a file that failed to load.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"

namespace {

struct ExportKeyCase {
    const char* name;
    Qt::Key key;
    const char* ext;
};

class ExportWithoutTextureTest : public ShownWindowTest, public ::testing::WithParamInterface<ExportKeyCase> {};

TEST_P(ExportWithoutTextureTest, WritesAndReportsNothing) {
    const auto& c = GetParam();
    Press(c.key);
    EXPECT_EQ(StatusText(), "");

    WriteTruncatedTexture(folder.File("bad.paa"));
    window.OpenFile(folder.File("bad.paa"));
    ASSERT_FALSE(window.Loaded);
    Dialogs().Clear();
    window.SetPanelText(2, QStringLiteral("before"));
    Press(c.key);

    EXPECT_EQ(StatusText(), "before");
    EXPECT_FALSE(std::filesystem::exists(folder.File(std::string("bad") + c.ext)));
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"bad.paa"}));
    EXPECT_TRUE(Dialogs().Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, ExportWithoutTextureTest,
                         ::testing::Values(ExportKeyCase{"Tga", Qt::Key_3, ".tga"},
                                           ExportKeyCase{"Bmp", Qt::Key_2, ".bmp"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
