// The one folder scan: which names count as textures, the order of a flat and
// of a recursive walk, links, unreadable folders, and the progress reports.
#include "library/FolderScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

class FolderScanTest : public ::testing::Test {
protected:
    std::string Root() const { return folder.Path() + '/'; }
    std::string At(const std::string& relative) const { return Root() + relative; }
    void Touch(const std::string& relative) { WriteSolidDxt1(At(relative), 4, 4); }
    void Folder(const std::string& relative) { fs::create_directories(At(relative)); }

    TemporaryFolder folder;
};

TEST_F(FolderScanTest, FlatScanListsTexturesOnlyInByteOrderAndAppends) {
    for (const char* name : {"a.paa", "B.PAC", "c.Paa", "d.paa.bak", "e.bmp", ".hidden.paa"}) Touch(name);
    Folder("f.paa");
    Touch("f.paa/inner.paa");
    Paths list{"kept"};
    ScanTextureFolder(Root(), false, list);
    EXPECT_EQ(list, (Paths{"kept", At(".hidden.paa"), At("B.PAC"), At("a.paa"), At("c.Paa")}));
}

TEST_F(FolderScanTest, RecursiveScanPutsEachSubfolderWhereItComes) {
    Touch("a.paa");
    Folder("a_dir/deeper");
    Touch("a_dir/z.paa");
    Touch("a_dir/deeper/y.pac");
    Touch("b.pac");
    Folder("sub");
    Touch("sub/c.paa");

    Paths deep;
    ScanTextureFolder(Root(), true, deep);
    EXPECT_EQ(deep, (Paths{At("a.paa"), At("a_dir/deeper/y.pac"), At("a_dir/z.paa"), At("b.pac"), At("sub/c.paa")}));

    // A folder named without its trailing '/' gives the same paths.
    Paths joined;
    ScanTextureFolder(folder.Path(), true, joined);
    EXPECT_EQ(joined, deep);
}

TEST_F(FolderScanTest, LinksToFoldersAreNeverFollowedSoACycleEnds) {
    Touch("a.paa");
    Folder("sub");
    Touch("sub/b.paa");
    fs::create_directory_symlink(folder.Path(), At("sub/loop"));
    fs::create_symlink(At("a.paa"), At("sub/link.paa"));
    Paths list;
    ScanTextureFolder(Root(), true, list);
    // A link to a file is listed like the file.
    EXPECT_EQ(list, (Paths{At("a.paa"), At("sub/b.paa"), At("sub/link.paa")}));
}

TEST_F(FolderScanTest, ProgressOncePerFolderAfterItsSubfoldersAndUnreadableFoldersReported) {
    Folder("a");
    Folder("b");
    Folder("c");
    Touch("a/x.paa");
    Touch("b/y.paa");
    Touch("b/z.pac");
    Touch("top.paa");

    std::vector<std::pair<int, int>> progress;
    Paths unreadable;
    FolderScanReport report;
    report.FolderDone = [&](int folders, int textures) { progress.emplace_back(folders, textures); };
    report.FolderUnreadable = [&](const std::string& path) { unreadable.push_back(path); };
    Paths list{"earlier"};
    ScanTextureFolder(Root(), true, list, report);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 3}, {4, 4}}));
    EXPECT_TRUE(unreadable.empty());

    // A folder that cannot be listed still counts as scanned.
    progress.clear();
    ScanTextureFolder(At("none"), true, list, report);
    EXPECT_EQ(unreadable, Paths{At("none")});
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(FolderScanTest, FolderOfTheTreeThatCannotBeListedIsReportedWhereItComes) {
    Folder("a");
    Folder("b");
    Touch("a/x.paa");
    Touch("b/y.paa");
    Touch("c.paa");
    // Gone after its parent was listed: a folder of the tree that cannot be read.
    std::vector<std::pair<std::string, size_t>> unreadable;
    Paths list;
    FolderScanReport report;
    report.FolderDone = [&](int folders, int) {
        if (folders == 1) fs::remove_all(At("b"));
    };
    report.FolderUnreadable = [&](const std::string& path) { unreadable.emplace_back(path, list.size()); };
    ScanTextureFolder(folder.Path(), true, list, report);
    EXPECT_EQ(list, (Paths{At("a/x.paa"), At("c.paa")}));
    EXPECT_EQ(unreadable, (std::vector<std::pair<std::string, size_t>>{{At("b"), 1}}));
}

}  // namespace
