#include "platform/FileServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder holding files, a hidden file, a subfolder and three kinds of
// symbolic link; removed again afterwards.
class FileServicesTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.paa", "a.PAC", ".hidden.paa", "B.txt"}) std::ofstream(root / name) << "x";
        fs::create_directory(root / "sub");
        std::ofstream(root / "sub" / "inner.paa") << "x";
        fs::create_directory_symlink(root / "sub", root / "linkdir");
        fs::create_symlink(root / "b.paa", root / "linkfile");
        fs::create_symlink(root / "missing", root / "dangling");
    }

    std::string Path(const char* name) const { return folder.File(name); }

    TemporaryFolder folder;
    const fs::path root = folder.Path();
};

struct ExpectedEntry {
    std::string name;
    bool isFolder;
    bool isLinkToFolder;
};

void ExpectEntries(const std::vector<FolderEntry>& entries) {
    const ExpectedEntry expected[] = {
        {".hidden.paa", false, false}, {"B.txt", false, false},  {"a.PAC", false, false},    {"b.paa", false, false},
        {"dangling", false, false},    {"linkdir", false, true}, {"linkfile", false, false}, {"sub", true, false},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Name, expected[i].name) << i;
        EXPECT_EQ(entries[i].IsFolder, expected[i].isFolder) << expected[i].name;
        EXPECT_EQ(entries[i].IsLinkToFolder, expected[i].isLinkToFolder) << expected[i].name;
    }
}

TEST_F(FileServicesTest, ListsEveryEntryInByteOrderWithItsKind) {
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(root.string(), entries));
    ExpectEntries(entries);
}

TEST_F(FileServicesTest, AcceptsAFolderPathWithATrailingSeparator) {
    std::vector<FolderEntry> entries{{"stale", true, true}};
    ASSERT_TRUE(ListFolder(root.string() + "/", entries));
    ExpectEntries(entries);
}

TEST_F(FileServicesTest, ReportsAFolderThatCannotBeOpened) {
    for (const std::string& dir : {Path("missing"), Path("b.paa"), Path("dangling"), std::string()}) {
        std::vector<FolderEntry> entries{{"stale", false, false}};
        EXPECT_FALSE(ListFolder(dir, entries)) << dir;
        EXPECT_TRUE(entries.empty()) << dir;
    }
}

TEST_F(FileServicesTest, FileExistsOnlyForRegularFiles) {
    EXPECT_TRUE(FileExists(Path("b.paa")));
    EXPECT_TRUE(FileExists(Path(".hidden.paa")));
    EXPECT_TRUE(FileExists(Path("linkfile")));
    EXPECT_TRUE(FileExists(Path("sub/inner.paa")));
    EXPECT_FALSE(FileExists(Path("sub")));
    EXPECT_FALSE(FileExists(Path("linkdir")));
    EXPECT_FALSE(FileExists(Path("dangling")));
    EXPECT_FALSE(FileExists(Path("missing")));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FileServicesTest, FolderExistsForFoldersAndLinksToThem) {
    const struct {
        std::string path;
        bool folder;
    } cases[] = {
        {Path("sub"), true},       {Path("sub") + "/", true}, {Path("linkdir"), true},  {Path("b.paa"), false},
        {Path("linkfile"), false}, {Path("dangling"), false}, {Path("missing"), false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderExists(c.path), c.folder) << c.path;
}

}  // namespace

namespace {

// Folders made below a root, never through a link or a file in the way.
TEST(CreateFoldersInside, MakesEachFolderAndRefusesLinksAndFiles) {
    TemporaryFolder dir;
    const std::string root = dir.File("root");
    std::filesystem::create_directories(root + "/have");
    std::filesystem::create_directories(dir.File("elsewhere"));
    std::filesystem::create_directory_symlink(dir.File("elsewhere"), root + "/link");
    dir.Write("root/file", {1});
    EXPECT_TRUE(CreateFoldersInside(root, "have/new/deeper/"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/have/new/deeper"));
    EXPECT_TRUE(CreateFoldersInside(root, "./a//b"));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/a/b"));
    EXPECT_FALSE(CreateFoldersInside(root, "link/inside"));
    EXPECT_FALSE(CreateFoldersInside(root, "file/inside"));
    EXPECT_FALSE(CreateFoldersInside(root, "a/../../up"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("elsewhere")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("up")));
}

}  // namespace
