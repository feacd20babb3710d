#include "platform/FileServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder holding files, a hidden file, a subfolder and three kinds of
// symbolic link; removed again afterwards.
class FileServicesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ruvo-folder-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        for (const char* name : {"b.paa", "a.PAC", ".hidden.paa", "B.txt"}) std::ofstream(root_ / name) << "x";
        fs::create_directory(root_ / "sub");
        std::ofstream(root_ / "sub" / "inner.paa") << "x";
        fs::create_directory_symlink(root_ / "sub", root_ / "linkdir");
        fs::create_symlink(root_ / "b.paa", root_ / "linkfile");
        fs::create_symlink(root_ / "missing", root_ / "dangling");
    }

    void TearDown() override { fs::remove_all(root_); }

    std::string Path(const char* name) const { return (root_ / name).string(); }

    fs::path root_;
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
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].isFolder, expected[i].isFolder) << expected[i].name;
        EXPECT_EQ(entries[i].isLinkToFolder, expected[i].isLinkToFolder) << expected[i].name;
    }
}

TEST_F(FileServicesTest, ListsEveryEntryInByteOrderWithItsKind) {
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(root_.string(), entries));
    ExpectEntries(entries);
}

TEST_F(FileServicesTest, AcceptsAFolderPathWithATrailingSeparator) {
    std::vector<FolderEntry> entries{{"stale", true, true}};
    ASSERT_TRUE(ListFolder(root_.string() + "/", entries));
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
    EXPECT_TRUE(FolderExists(Path("sub")));
    EXPECT_TRUE(FolderExists(Path("sub") + "/"));
    EXPECT_TRUE(FolderExists(Path("linkdir")));
    EXPECT_FALSE(FolderExists(Path("b.paa")));
    EXPECT_FALSE(FolderExists(Path("linkfile")));
    EXPECT_FALSE(FolderExists(Path("dangling")));
    EXPECT_FALSE(FolderExists(Path("missing")));
    EXPECT_FALSE(FolderExists(""));
}

}  // namespace
