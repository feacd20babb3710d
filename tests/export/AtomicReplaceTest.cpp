// Replacing export files: every failure leaves the target as it was and no
// temporary behind. Driven through the TGA writer, which the viewer and the
// command line both use.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "export/AtomicFileWriter.h"
#include "export/TgaWriter.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;

const Bytes Level2x2 = DistinctBgra(2, 2);
const Bytes OldContent(500, 0xEE);

WriteResult Export2x2(const std::string& path, const std::string& texture = "") {
    return WriteTgaFile(path, 2, 2, Level2x2.data(), texture);
}

TEST(AtomicReplace, ALongerFileIsReplacedWhole) {
    TemporaryFolder folder;
    const std::string target = folder.Write("t.tga", OldContent);
    ASSERT_TRUE(Export2x2(target));
    EXPECT_EQ(ReadBytes(target), ExpectedTga(2, 2, Level2x2));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.tga"});
}

TEST(AtomicReplace, AReadOnlyFileIsLeftAlone) {
    TemporaryFolder folder;
    const std::string target = folder.Write("t.tga", OldContent);
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const WriteResult result = Export2x2(target);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Reason, "Read-only file");
    EXPECT_EQ(ReadBytes(target), OldContent);
    EXPECT_EQ(ModeOf(target), 0444u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.tga"});
}

TEST(AtomicReplace, AFolderAtThePathIsNotReplaced) {
    TemporaryFolder folder;
    fs::create_directory(folder.File("t.tga"));
    folder.Write("t.tga/inside", {1});
    const WriteResult result = Export2x2(folder.File("t.tga"));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Reason, "Is a folder");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"t.tga", "t.tga/inside"}));
}

TEST(AtomicReplace, AMissingFolderFails) {
    TemporaryFolder folder;
    const WriteResult result = Export2x2(folder.File("missing/t.tga"));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Reason, std::strerror(ENOENT));
    EXPECT_TRUE(folder.Names().empty());
}

TEST(AtomicReplace, TheTextureItselfIsNeverOverwritten) {
    TemporaryFolder folder;
    const std::string texture = folder.Write("tex.tga", OldContent);
    ASSERT_EQ(::link(texture.c_str(), folder.File("hardlink.tga").c_str()), 0);
    // The same file by the same path, by another spelling and by a hard link.
    for (const std::string& target : {texture, folder.Path() + "/./tex.tga", folder.File("hardlink.tga")}) {
        const WriteResult result = Export2x2(target, texture);
        EXPECT_FALSE(result) << target;
        EXPECT_EQ(result.Reason, "Is the texture being exported") << target;
    }
    EXPECT_EQ(ReadBytes(texture), OldContent);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"hardlink.tga", "tex.tga"}));
}

TEST(AtomicReplace, ANewFileGetsTheUmaskModeAndAReplacedOneKeepsItsMode) {
    TemporaryFolder folder;
    const mode_t previous = ::umask(027);
    const WriteResult created = Export2x2(folder.File("new.tga"));
    ::umask(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(ModeOf(folder.File("new.tga")), 0640u);

    const std::string existing = folder.Write("old.tga", OldContent);
    ASSERT_EQ(::chmod(existing.c_str(), 0604), 0);
    ASSERT_TRUE(Export2x2(existing));
    EXPECT_EQ(ModeOf(existing), 0604u);
}

TEST(AtomicReplace, ASymbolicLinkIsWrittenThrough) {
    TemporaryFolder folder;
    const std::string real = folder.Write("real.tga", OldContent);
    fs::create_symlink(real, folder.File("link.tga"));
    ASSERT_TRUE(Export2x2(folder.File("link.tga")));
    EXPECT_TRUE(fs::is_symlink(folder.File("link.tga")));
    EXPECT_EQ(ReadBytes(real), ExpectedTga(2, 2, Level2x2));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.tga", "real.tga"}));
}

TEST(AtomicReplace, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TemporaryFolder folder;
    const std::string target = folder.Write("t.tga", OldContent);
    const Bytes level = DistinctBgra(64, 64);  // 16 KiB, far above the limit
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit lets the first bytes through, so the writer sees a short
        // write and then EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        const WriteResult result = WriteTgaFile(target, 64, 64, level.data(), "");
        ::_exit(result ? 1 : result.Reason == std::strerror(EFBIG) ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 2: other reason, 3: no limit";
    EXPECT_EQ(ReadBytes(target), OldContent);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.tga"});
}

TEST(AtomicFileWriter, NothingChangesUntilCommit) {
    TemporaryFolder folder;
    const std::string target = folder.Write("t.bin", OldContent);
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(target, ""));
        writer.Write("new", 3);
        EXPECT_EQ(ReadBytes(target), OldContent);
        EXPECT_EQ(folder.Names().size(), 2u);  // the target and the temporary
    }
    EXPECT_EQ(ReadBytes(target), OldContent);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.bin"});
}

TEST(AtomicFileWriter, AFixedModeIsGivenToNewAndReplacedFilesAlike) {
    TemporaryFolder folder;
    const std::string replaced = folder.Write("old.png", OldContent);
    ASSERT_EQ(::chmod(replaced.c_str(), 0644), 0);
    for (const std::string& target : {folder.File("new.png"), replaced}) {
        AtomicFileWriter writer;
        writer.SetFileMode(0600);
        writer.SetSynced(false);
        ASSERT_TRUE(writer.Open(target, ""));
        writer.Write("png", 3);
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(ModeOf(target), 0600u) << target;
        EXPECT_EQ(ReadBytes(target), (Bytes{'p', 'n', 'g'})) << target;
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new.png", "old.png"}));
}

}  // namespace
