// The folder browser's path arithmetic and the label's elision, without a window.
#include <gtest/gtest.h>

#include <QString>

#include "browser/FolderPathElision.h"
#include "browser/FolderPaths.h"
#include "tests/support/ViewerTestSupport.h"

namespace {

using Paths = std::vector<std::string>;

TEST(BrowserFolderPathsTest, FoldersAreNormalisedAgainstTheCurrentOne) {
    const struct {
        const char* path;
        const char* base;
        const char* folder;
    } cases[] = {
        {"/a/b/", "/x", "/a/b"}, {"//a//b", "/x", "/a/b"},
        {"a", "/x", "/x/a"},     {"../a", "/x/y", "/x/a"},
        {"/..", "/x", "/"},      {"/a/./b/../c", "/", "/a/c"},
        {"", "/x", "/x"},        {"/", "/x", "/"},
        {"..", "/", "/"},        {"/.hidden/...", "/", "/.hidden/..."},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalisedFolder(c.path, c.base), c.folder) << c.path << " in " << c.base;
}

TEST(BrowserFolderPathsTest, LevelsCaptionsChildrenAndTheFolderToScan) {
    EXPECT_EQ(FolderLevels("/"), (Paths{"/"}));
    EXPECT_EQ(FolderLevels("/home/user/tex"), (Paths{"/", "/home", "/home/user", "/home/user/tex"}));

    EXPECT_EQ(FolderCaption("/"), "/");
    EXPECT_EQ(FolderCaption("/home/user"), "user");

    EXPECT_EQ(ChildFolder("/", "bin"), "/bin");
    EXPECT_EQ(ChildFolder("/home", "user"), "/home/user");

    // The root keeps its one slash; every other folder gets one.
    EXPECT_EQ(FolderToScan("/"), "/");
    EXPECT_EQ(FolderToScan("/home/user"), "/home/user/");
}

// Widths in characters, so each case reads plainly.
int CharacterCount(const QString& text) { return static_cast<int>(text.size()); }

TEST(BrowserFolderPathsTest, FirstFoldersGiveWayToAnEllipsisUntilThePathFits) {
    const struct {
        const char* path;
        int maxWidth;
        const char* shown;
    } cases[] = {
        {"/alpha/beta/gamma", 17, "/alpha/beta/gamma"},
        {"/alpha/beta/gamma", 16, "/.../beta/gamma"},
        {"/alpha/beta/gamma", 15, "/.../beta/gamma"},
        {"/alpha/beta/gamma", 14, "/.../gamma"},
        {"/alpha/beta/gamma", 10, "/.../gamma"},
        // Not even the last folder fits: its name is cut short.
        {"/alpha/beta/gamma", 9, "/.../g..."},
        {"/alpha/beta/gamma", 3, "/.../..."},
        {"/longname", 6, "/lo..."},
        {"/", 0, "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElideFolderPath(QString::fromUtf8(c.path), c.maxWidth, CharacterCount), c.shown)
            << c.path << " in " << c.maxWidth;
}

TEST(BrowserFolderPathsTest, ACutNameNeverSplitsACharacterOutsideTheBasicPlane) {
    // U+1F5C0 (a folder symbol) is two UTF-16 units; cutting one unit at a
    // time would stop at "ab" and half a symbol, which also fits in 11.
    const QString path = QStringLiteral("/abcdef/ab\U0001F5C0\U0001F5C0\U0001F5C0");
    EXPECT_EQ(ElideFolderPath(path, 11, CharacterCount), "/.../ab...");
}

}  // namespace
