// Moving through the model's file list: where each move lands, when it
// declines, the wrapping at both ends, the direction of travel each sets,
// and what the model reports to its listener after a step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/TextureModel.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

using Paths = std::vector<std::string>;

TextureModelSettings WithoutPreload() {
    TextureModelSettings settings;
    settings.Preload = false;
    return settings;
}

Paths Listing(int count) {
    Paths paths;
    for (int i = 0; i < count; ++i) paths.push_back("/textures/" + std::string(1, char('a' + i)) + ".paa");
    return paths;
}

struct MoveCase {
    const char* name;
    int files;
    int32_t start;
    Travel startTravel;
    bool (*move)(TextureModel&);
    bool moves;
    int32_t index;
    Travel travel;
};

bool Next(TextureModel& m) { return m.Next(); }
bool Previous(TextureModel& m) { return m.Previous(); }
bool First(TextureModel& m) { return m.First(); }
bool Last(TextureModel& m) { return m.Last(); }
bool GoToSecond(TextureModel& m) { return m.GoTo(1); }
bool GoToBeforeFirst(TextureModel& m) { return m.GoTo(-1); }
bool GoToPastLast(TextureModel& m) { return m.GoTo(3); }

constexpr Travel F = Travel::Forward;
constexpr Travel B = Travel::Backward;
constexpr bool Moves = true;
constexpr bool Declines = false;

// A move that declines leaves the position and the travel as they were.
const MoveCase MoveCases[] = {
    {"NextOnEmptyList", 0, 0, B, Next, Declines, 0, B},
    {"PreviousOnEmptyList", 0, 0, F, Previous, Declines, 0, F},
    {"FirstOnEmptyList", 0, 0, B, First, Declines, 0, B},
    {"LastOnEmptyList", 0, 0, F, Last, Declines, 0, F},
    {"GoToOnEmptyList", 0, 0, B, GoToSecond, Declines, 0, B},
    {"NextMovesOn", 3, 0, B, Next, Moves, 1, F},
    {"NextWrapsToFirst", 3, 2, B, Next, Moves, 0, F},
    {"NextStepsToTheOnlyFileAgain", 1, 0, B, Next, Moves, 0, F},
    {"PreviousMovesBack", 3, 2, F, Previous, Moves, 1, B},
    {"PreviousWrapsToLast", 3, 0, F, Previous, Moves, 2, B},
    {"PreviousStepsToTheOnlyFileAgain", 1, 0, F, Previous, Moves, 0, B},
    {"FirstJumps", 3, 2, B, First, Moves, 0, F},
    {"FirstOnFirstDeclines", 3, 0, B, First, Declines, 0, B},
    {"FirstOnTheOnlyFileDeclines", 1, 0, B, First, Declines, 0, B},
    {"LastJumps", 3, 0, F, Last, Moves, 2, B},
    {"LastOnLastDeclines", 3, 2, F, Last, Declines, 2, F},
    {"LastOnTheOnlyFileDeclines", 1, 0, F, Last, Declines, 0, F},
    {"GoToMoves", 3, 0, B, GoToSecond, Moves, 1, F},
    {"GoToWherever", 3, 1, B, GoToSecond, Moves, 1, F},
    {"GoToBeforeFirstDeclines", 3, 2, B, GoToBeforeFirst, Declines, 2, B},
    {"GoToPastLastDeclines", 3, 0, B, GoToPastLast, Declines, 0, B},
};

// FileIndex is a plain field: a position outside the list moves back into it.
const MoveCase FromOutsideCases[] = {
    {"NextFromPastTheEndGoesToFirst", 3, 7, B, Next, Moves, 0, F},
    {"NextFromBeforeTheStartGoesToFirst", 3, -5, B, Next, Moves, 0, F},
    {"PreviousFromPastTheEndGoesToLast", 3, 9, F, Previous, Moves, 2, B},
    {"PreviousFromBeforeTheStartGoesToLast", 3, -5, F, Previous, Moves, 2, B},
    {"FirstFromPastTheEnd", 3, 7, B, First, Moves, 0, F},
    {"LastFromBeforeTheStart", 3, -5, F, Last, Moves, 2, B},
};

class TextureModelMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(TextureModelMoveTest, LandsAndSetsTheTravel) {
    const MoveCase& c = GetParam();
    TextureModel model(WithoutPreload());
    model.FileList = Listing(c.files);
    model.FileIndex = c.start;
    model.SetTravel(c.startTravel);

    EXPECT_EQ(c.move(model), c.moves);
    EXPECT_EQ(model.FileIndex, c.index);
    EXPECT_EQ(model.TravelDirection(), c.travel);
    EXPECT_EQ(model.FileList, Listing(c.files));
}

const auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Moves, TextureModelMoveTest, ::testing::ValuesIn(MoveCases), CaseName);
INSTANTIATE_TEST_SUITE_P(FromOutside, TextureModelMoveTest, ::testing::ValuesIn(FromOutsideCases), CaseName);

TEST(TextureModelOpenFolderTest, TakesTheListingAtTheNamedFile) {
    TextureModel model(WithoutPreload());
    model.SetTravel(Travel::Backward);
    EXPECT_TRUE(model.OpenFolder(Listing(3), "/textures/c.paa"));
    EXPECT_EQ(model.FileList, Listing(3));
    EXPECT_EQ(model.FileIndex, 2);
    EXPECT_EQ(model.TravelDirection(), Travel::Forward);

    // A name the listing does not hold (a picture among textures, say)
    // starts from the first entry.
    model.SetTravel(Travel::Backward);
    EXPECT_TRUE(model.OpenFolder(Listing(3), "/textures/c.dds"));
    EXPECT_EQ(model.FileIndex, 0);
    EXPECT_EQ(model.TravelDirection(), Travel::Forward);
    EXPECT_TRUE(model.OpenFolder(Listing(2)));
    EXPECT_EQ(model.FileIndex, 0);
}

TEST(TextureModelOpenFolderTest, EmptyListingLeavesNothingToShow) {
    TextureModel model(WithoutPreload());
    ASSERT_TRUE(model.OpenFolder(Listing(3), "/textures/b.paa"));
    EXPECT_FALSE(model.OpenFolder({}, "/textures/b.paa"));
    EXPECT_TRUE(model.FileList.empty());
    EXPECT_EQ(model.FileIndex, 0);
    EXPECT_FALSE(model.Next());
}

// Every step tells the listener how it turned out, whether the texture was
// read at the step or handed over from the neighbours preloaded.
class TextureModelListenerTest : public ::testing::TestWithParam<bool> {};

TEST_P(TextureModelListenerTest, ReportsNowShowingOrFailedAfterEachStep) {
    TemporaryFolder folder;
    const Paths files{folder.File("good.paa"), folder.File("missing.paa"), folder.File("short.paa"),
                      folder.File("other.paa")};
    WriteCoordinateTexture(files[0], 8, 8);
    WriteTruncatedTexture(files[2]);
    WriteCoordinateTexture(files[3], 4, 4);

    TextureModelSettings settings;
    settings.Preload = GetParam();
    TextureModel model(settings);
    ASSERT_TRUE(model.OpenFolder(files, files[0]));
    struct Report {
        bool Showing;
        std::string Path;
        bool Opened;
    };
    std::vector<Report> reports;
    TextureModelListener listener;
    listener.NowShowing = [&](const ShownTextureFacts& f) { reports.push_back({true, f.Path, f.Opened}); };
    listener.Failed = [&](const ShownTextureFacts& f) { reports.push_back({false, f.Path, f.Opened}); };
    model.SetListener(std::move(listener));

    TexturePtr shown;
    for (int step = 0; step < 4; ++step) {
        if (step > 0) {
            ASSERT_TRUE(model.Next());
        }
        model.GiveBack(std::move(shown));
        shown = model.Take(model.FileList[size_t(model.FileIndex)]).Texture;
        model.WaitUntilIdle();
    }

    ASSERT_EQ(reports.size(), 4u);
    const bool showing[] = {true, false, false, true};
    const bool opened[] = {true, false, true, true};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reports[i].Showing, showing[i]) << files[i];
        EXPECT_EQ(reports[i].Path, files[i]);
        EXPECT_EQ(reports[i].Opened, opened[i]) << files[i];
    }
    if (GetParam()) {
        EXPECT_GE(model.Counts().CacheHits, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Preload, TextureModelListenerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Preloading" : "ReadAtTheStep"; });

}  // namespace
