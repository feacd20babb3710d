#include "archive/TextureLocation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ArchiveBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace archive_test;

TEST(TextureLocation, ThePathIsSplitAtTheLongestArchiveThatExists) {
    TemporaryFolder folder;
    ArchivePlan plan;
    plan.Entries = {Entry("tex\\Wall.paa", Bytes{1, 2, 3}), Entry("inner.pbo\\x.paa", Bytes{4})};
    folder.Write("data/ca.PBO", ArchiveBytes(plan));
    // A folder named like an archive holding one.
    folder.Write("dir.pbo/deep.pbo", ArchiveBytes(plan));
    folder.Write("plain.paa", Bytes{9});
    const std::string root = folder.Path();
    const struct {
        std::string path, archive, inner;
    } cases[] = {
        {root + "/data/ca.PBO/tex/Wall.paa", root + "/data/ca.PBO", "tex/Wall.paa"},
        {root + "/data/ca.PBO/inner.pbo/x.paa", root + "/data/ca.PBO", "inner.pbo/x.paa"},
        {root + "/dir.pbo/deep.pbo/tex/wall.paa", root + "/dir.pbo/deep.pbo", "tex/wall.paa"},
        {root + "/plain.paa", "", ""},
        {root + "/missing.pbo/x.paa", "", ""},
        {root + "/data/ca.PBO", "", ""},
    };
    for (const auto& c : cases) {
        const TextureLocation location = LocateTexture(c.path);
        EXPECT_EQ(location.Path, c.path);
        EXPECT_EQ(location.ArchivePath, c.archive) << c.path;
        EXPECT_EQ(location.InnerPath, c.inner) << c.path;
    }
    Bytes bytes;
    EXPECT_EQ(ReadLocationBytes(LocateTexture(root + "/data/ca.PBO/TEX\\wall.PAA"), bytes), ArchiveFailure::None);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadLocationBytes(LocateTexture(root + "/data/ca.PBO/tex/other.paa"), bytes),
              ArchiveFailure::NoSuchEntry);
    EXPECT_TRUE(bytes.empty());
}

TEST(TextureLocation, ArchiveNames) {
    EXPECT_TRUE(HasArchiveExtension("a.pbo"));
    EXPECT_TRUE(HasArchiveExtension("dir/A.PbO"));
    EXPECT_TRUE(HasArchiveExtension(".pbo"));
    EXPECT_FALSE(HasArchiveExtension("a.pbox"));
    EXPECT_FALSE(HasArchiveExtension("pbo"));
    EXPECT_FALSE(HasArchiveExtension("a.paa"));
}

}  // namespace
