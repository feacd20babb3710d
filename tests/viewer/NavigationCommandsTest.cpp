// The navigation commands against a stand-in window: which choice of the
// grid is opened, and that nothing moves or opens while a scan runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "library/TextureModel.h"
#include "viewer/NavigationCommands.h"
#include "viewer/NavigationWindow.h"

namespace {

using Paths = std::vector<std::string>;

// Records what the commands ask of the window.
class StandInWindow : public NavigationWindow {
public:
    explicit StandInWindow(const TextureModel& model) : model_(model) {}

    bool ScanInProgress() const override { return Scanning; }
    std::optional<std::string> ChooseFileToOpen() override {
        ++Dialogs;
        return Chosen;
    }
    void OpenFile(const std::string& path) override { Opened.push_back(path); }
    void ShowPosition() override { Shown.push_back(model_.FileList[size_t(model_.FileIndex)]); }
    bool ShowsFile(const std::string& path) const override { return path == OnShow; }

    bool Scanning = false;
    std::optional<std::string> Chosen;
    std::string OnShow;  // the file loaded and on show
    int Dialogs = 0;
    Paths Opened;
    Paths Shown;  // the position at each ShowPosition

private:
    const TextureModel& model_;
};

TextureModelSettings WithoutPreload() {
    TextureModelSettings settings;
    settings.Preload = false;
    return settings;
}

struct ListedCase {
    const char* name;
    bool scanning;
    const char* onShow;
    int32_t index;
    const char* path;
    const char* shown;  // null: nothing is shown and the position stays
};

// The list is a, b, c at a; the grid's list may be older than the model's.
const ListedCase ListedCases[] = {
    {"AnotherFileIsShown", false, "/t/a.paa", 1, "/t/b.paa", "/t/b.paa"},
    {"ARowThatNamesAnotherFileIsRefused", false, "/t/a.paa", 1, "/t/c.paa", nullptr},
    {"PastTheEndIsRefused", false, "/t/a.paa", 3, "/t/c.paa", nullptr},
    {"BeforeTheStartIsRefused", false, "/t/a.paa", -1, "/t/a.paa", nullptr},
    {"TheFileOnShowIsNotLoadedAgain", false, "/t/a.paa", 0, "/t/a.paa", nullptr},
    {"TheFileThatFailedToLoadIsTriedAgain", false, "", 0, "/t/a.paa", "/t/a.paa"},
    {"NothingOpensDuringAScan", true, "/t/a.paa", 1, "/t/b.paa", nullptr},
};

class OpenListedTest : public ::testing::TestWithParam<ListedCase> {};

TEST_P(OpenListedTest, ShowsOnlyAListedFileNotOnShow) {
    const ListedCase& c = GetParam();
    TextureModel model(WithoutPreload());
    model.OpenFolder({"/t/a.paa", "/t/b.paa", "/t/c.paa"});
    StandInWindow window(model);
    window.Scanning = c.scanning;
    window.OnShow = c.onShow;
    NavigationCommands(model, window).OpenListed(c.index, c.path);
    if (c.shown) {
        EXPECT_EQ(window.Shown, Paths{c.shown});
    } else {
        EXPECT_TRUE(window.Shown.empty());
        EXPECT_EQ(model.FileIndex, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenListedTest, ::testing::ValuesIn(ListedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavigationCommandsTest, DuringAScanNoCommandMovesOrAsks) {
    TextureModel model(WithoutPreload());
    model.OpenFolder({"/t/a.paa", "/t/b.paa", "/t/c.paa"}, "/t/b.paa");
    StandInWindow window(model);
    window.Scanning = true;
    window.Chosen = "/t/c.paa";
    NavigationCommands commands(model, window);
    for (void (NavigationCommands::*command)() :
         {&NavigationCommands::Open, &NavigationCommands::Next, &NavigationCommands::Previous,
          &NavigationCommands::First, &NavigationCommands::Last})
        (commands.*command)();
    EXPECT_EQ(window.Dialogs, 0);
    EXPECT_TRUE(window.Opened.empty());
    EXPECT_TRUE(window.Shown.empty());
    EXPECT_EQ(model.FileIndex, 1);

    // Once it has ended, each shows where the model moved to.
    window.Scanning = false;
    commands.Next();
    commands.First();
    commands.Previous();
    commands.Last();
    EXPECT_EQ(window.Shown, (Paths{"/t/c.paa", "/t/a.paa", "/t/c.paa"}));
}

TEST(NavigationCommandsTest, OpenOpensTheChosenFileOnly) {
    TextureModel model(WithoutPreload());
    StandInWindow window(model);
    NavigationCommands commands(model, window);
    commands.Open();
    EXPECT_EQ(window.Dialogs, 1);
    EXPECT_TRUE(window.Opened.empty());
    window.Chosen = "/t/b.paa";
    commands.Open();
    EXPECT_EQ(window.Opened, Paths{"/t/b.paa"});
}

}  // namespace
