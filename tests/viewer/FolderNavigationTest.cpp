// The folder scan, OpenFile, the open dialog and the four navigation commands.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTimer>
#include <filesystem>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"
#include "viewer/OpenDialogFilters.h"

namespace {

using Paths = std::vector<std::string>;

class FolderNavigationTest : public ::testing::Test {
protected:
    void SetUp() override { Dialogs().Clear(); }

    void Touch(const std::string& name) { WriteSolidDxt1(folder.File(name), 4, 4); }

    TemporaryFolder folder;
    TRuvOruraz window;
};

TEST_F(FolderNavigationTest, FlatScanListsTexturesOnly) {
    for (const char* name : {"a.paa", "B.PAC", "c.Paa", "d.paa.bak", "e.bmp", ".hidden.paa"}) Touch(name);
    std::filesystem::create_directory(folder.File("f.paa"));
    Touch("f.paa/inner.paa");
    Paths list{"kept"};
    window.ScanFolder(folder.Path() + '/', list, false);
    EXPECT_EQ(list, (Paths{"kept", folder.File(".hidden.paa"), folder.File("B.PAC"), folder.File("a.paa"),
                           folder.File("c.Paa")}));
}

TEST_F(FolderNavigationTest, RecursiveScanIsDepthFirstInPlace) {
    Touch("a.paa");
    std::filesystem::create_directory(folder.File("sub"));
    Touch("sub/c.paa");
    Touch("b.pac");
    // Each folder in byte order: a.paa, b.pac, sub.
    std::filesystem::create_directory(folder.File("a_dir"));
    Touch("a_dir/z.paa");

    Paths deep;
    window.ScanFolder(folder.Path() + '/', deep, true);
    EXPECT_EQ(deep, (Paths{folder.File("a.paa"), folder.File("a_dir/z.paa"), folder.File("b.pac"),
                           folder.File("sub/c.paa")}));
    Paths flat;
    window.ScanFolder(folder.Path() + '/', flat, false);
    EXPECT_EQ(flat, (Paths{folder.File("a.paa"), folder.File("b.pac")}));
}

TEST_F(FolderNavigationTest, LinksToFoldersAreNotFollowedSoACycleEnds) {
    Touch("a.paa");
    std::filesystem::create_directory(folder.File("sub"));
    Touch("sub/b.paa");
    std::filesystem::create_directory_symlink(folder.Path(), folder.File("sub/loop"));
    Paths list;
    window.ScanFolder(folder.Path() + '/', list, true);
    EXPECT_EQ(list, (Paths{folder.File("a.paa"), folder.File("sub/b.paa")}));
}

TEST_F(FolderNavigationTest, MissingFolderContributesNothing) {
    Paths list;
    window.ScanFolder(folder.File("none/"), list, true);
    EXPECT_TRUE(list.empty());
}

TEST_F(FolderNavigationTest, OpenFileListsTheFolderAndFindsThePosition) {
    for (const char* name : {"a.paa", "b.paa", "c.paa"}) Touch(name);
    window.OpenFile(folder.File("b.paa"));
    EXPECT_EQ(window.FileName, folder.File("b.paa"));
    EXPECT_EQ(window.DirPath, folder.Path() + '/');
    EXPECT_EQ(window.FileList.size(), 3u);
    EXPECT_EQ(window.FileIndex, 1);
    EXPECT_EQ(window.PanelText(1), "2/3");
    EXPECT_TRUE(window.Loaded);
}

TEST_F(FolderNavigationTest, NameInOtherLetterCaseIsNotFound) {
    for (const char* name : {"a.paa", "b.paa"}) Touch(name);
    Touch("B.PAA");
    window.OpenFile(folder.File("b.paa"));
    EXPECT_EQ(window.FileIndex, 2);
    std::filesystem::remove(folder.File("B.PAA"));
    window.OpenFile(folder.File("a.paa"));
    EXPECT_EQ(window.FileIndex, 0);
}

// Each navigation step, and whether it loaded: a file deleted after the scan
// shows a failure box only when it is loaded again, and is not created anew.
struct StepCase {
    const char* name;
    int files;
    int startIndex;
    void (TRuvOruraz::*command)();
    int expectedIndex;
    bool loads;
};

const StepCase StepCases[] = {
    {"NextWrapsToFirst", 3, 2, &TRuvOruraz::nextFile1Click, 0, true},
    {"NextMovesOn", 3, 0, &TRuvOruraz::nextFile1Click, 1, true},
    {"PrevWrapsToLast", 3, 0, &TRuvOruraz::prevFile1Click, 2, true},
    {"PrevMovesBack", 3, 2, &TRuvOruraz::prevFile1Click, 1, true},
    {"FirstJumps", 3, 2, &TRuvOruraz::FirstFile1Click, 0, true},
    {"FirstOnFirstDoesNothing", 3, 0, &TRuvOruraz::FirstFile1Click, 0, false},
    {"LastJumps", 3, 0, &TRuvOruraz::LastFile1Click, 2, true},
    {"LastOnLastDoesNothing", 3, 2, &TRuvOruraz::LastFile1Click, 2, false},
    {"NextReloadsTheOnlyFile", 1, 0, &TRuvOruraz::nextFile1Click, 0, true},
    {"PrevReloadsTheOnlyFile", 1, 0, &TRuvOruraz::prevFile1Click, 0, true},
    {"FirstOnTheOnlyFileDoesNothing", 1, 0, &TRuvOruraz::FirstFile1Click, 0, false},
    {"LastOnTheOnlyFileDoesNothing", 1, 0, &TRuvOruraz::LastFile1Click, 0, false},
};

class NavigationStepTest : public FolderNavigationTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(NavigationStepTest, MovesAndLoadsAsDocumented) {
    const StepCase& step = GetParam();
    for (int i = 0; i < step.files; ++i) Touch(std::string(1, char('a' + i)) + ".paa");
    window.OpenFile(folder.File(std::string(1, char('a' + step.startIndex)) + ".paa"));
    ASSERT_EQ(window.FileIndex, step.startIndex);
    for (const std::string& path : window.FileList) std::filesystem::remove(path);

    (window.*step.command)();
    EXPECT_EQ(window.FileIndex, step.expectedIndex);
    EXPECT_EQ(window.FileName, window.FileList[step.expectedIndex]);
    ASSERT_EQ(Dialogs().Messages.size(), step.loads ? 1u : 0u);
    if (step.loads) {
        EXPECT_EQ(Dialogs().Messages[0].text, "Wrong format :" + QString::fromStdString(window.FileName));
        EXPECT_EQ(window.PanelText(1), "Wrong Format");
    }
    for (const std::string& path : window.FileList) EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Steps, NavigationStepTest, ::testing::ValuesIn(StepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderNavigationTest, FolderWithoutTexturesStillLoadsTheFileAndNavigationDoesNothing) {
    WriteSolidDxt1(folder.File("only.dds"), 4, 4);
    window.OpenFile(folder.File("only.dds"));
    EXPECT_TRUE(window.Loaded);
    EXPECT_TRUE(window.FileList.empty());
    EXPECT_EQ(window.FileIndex, 0);
    EXPECT_EQ(window.PanelText(1), "1/0");
    for (auto command : {&TRuvOruraz::nextFile1Click, &TRuvOruraz::prevFile1Click, &TRuvOruraz::FirstFile1Click,
                         &TRuvOruraz::LastFile1Click}) {
        (window.*command)();
        EXPECT_EQ(window.FileName, folder.File("only.dds"));
        EXPECT_EQ(window.FileIndex, 0);
    }
}

TEST_F(FolderNavigationTest, FileOutsideTheListStartsFromTheFirstEntry) {
    for (const char* name : {"a.paa", "b.paa", "c.paa"}) Touch(name);
    WriteSolidDxt1(folder.File("picture.bmp"), 4, 4);
    window.OpenFile(folder.File("picture.bmp"));
    EXPECT_EQ(window.FileIndex, 0);
    window.FirstFile1Click();
    EXPECT_EQ(window.FileName, folder.File("picture.bmp"));
    window.nextFile1Click();
    EXPECT_EQ(window.FileName, folder.File("b.paa"));
    window.OpenFile(folder.File("picture.bmp"));
    window.prevFile1Click();
    EXPECT_EQ(window.FileName, folder.File("c.paa"));
}

TEST_F(FolderNavigationTest, FailedLoadKeepsThePositionForTheNextStep) {
    Touch("a.paa");
    WriteTruncatedTexture(folder.File("b.paa"));
    Touch("c.paa");
    window.OpenFile(folder.File("a.paa"));
    window.nextFile1Click();
    EXPECT_FALSE(window.Loaded);
    EXPECT_EQ(window.FileIndex, 1);
    EXPECT_EQ(window.PanelText(1), "Error on Opening");
    window.nextFile1Click();
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(window.FileName, folder.File("c.paa"));
    EXPECT_EQ(window.PanelText(1), "3/3");
}

TEST_F(FolderNavigationTest, OpenDialogOffersSixFiltersAndKeepsTheChosenOne) {
    Touch("a.paa");
    Touch("b.paa");
    window.Open1Click();  // cancelled: nothing changes
    EXPECT_EQ(Dialogs().FileDialogRuns, 1);
    EXPECT_FALSE(window.Loaded);
    EXPECT_EQ(Dialogs().LastNameFilters, OpenDialogFilters());
    EXPECT_EQ(Dialogs().LastSelectedFilter, "Textures (*.paa,*.pac)");
    EXPECT_TRUE(window.OpenDialog->testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(window.OpenDialog->fileMode(), QFileDialog::ExistingFile);

    window.OpenDialog->selectNameFilter(OpenDialogFilters().at(3));
    Dialogs().FileAnswers.push_back(QString::fromStdString(folder.File("b.paa")));
    window.Open1Click();
    EXPECT_EQ(Dialogs().LastSelectedFilter, "TGA(*.tga)");
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(window.FileName, folder.File("b.paa"));
    EXPECT_EQ(window.FileIndex, 1);
}

TEST(OpenDialogFiltersTest, LabelsAndPatterns) {
    EXPECT_EQ(OpenDialogFilters(), (QStringList{
                                       "Textures (*.paa,*.pac) (*.paa *.pac)",
                                       "BMP (*.bmp) (*.bmp)",
                                       "JPEG (*.jpg,*.jpeg) (*.jpg *.jpeg)",
                                       "TGA(*.tga) (*.tga)",
                                       "All format (*.paa *.pac *.bmp *.jpg *.jpeg *.tga)",
                                       "All files (*)",
                                   }));
    QStringList labels;
    for (const QString& filter : OpenDialogFilters()) labels << OpenDialogFilterLabel(filter);
    EXPECT_EQ(labels, (QStringList{"Textures (*.paa,*.pac)", "BMP (*.bmp)", "JPEG (*.jpg,*.jpeg)", "TGA(*.tga)",
                                   "All format", "All files"}));
}

TEST_F(FolderNavigationTest, CommandsWaitWhileAScanLetsEventsThrough) {
    for (const char* name : {"a.paa", "b.paa", "c.paa"}) Touch(name);
    window.OpenFile(folder.File("b.paa"));
    Dialogs().FileAnswers.push_back(QString::fromStdString(folder.File("a.paa")));

    bool ranDuringScan = false;
    QTimer::singleShot(0, &window, [&] {
        ranDuringScan = window.ScanInProgress();
        window.nextFile1Click();
        window.LastFile1Click();
        window.Open1Click();
        window.OpenFile(folder.File("a.paa"));
    });
    window.OpenFile(folder.File("c.paa"));

    EXPECT_TRUE(ranDuringScan);
    EXPECT_FALSE(window.ScanInProgress());
    EXPECT_EQ(Dialogs().FileDialogRuns, 0);
    EXPECT_EQ(window.FileName, folder.File("c.paa"));
    EXPECT_EQ(window.FileIndex, 2);
    EXPECT_EQ(window.FileList.size(), 3u);
}

}  // namespace
