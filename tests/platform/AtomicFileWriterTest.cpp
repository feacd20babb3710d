// The atomic replace itself, with either kind of temporary: nothing shows
// before Commit, nothing is left behind however the write ends, and links at
// the target are replaced or followed as asked. The export's own rules are
// tested through the TGA writer (tests/export/AtomicReplaceTest.cpp).
#include "platform/AtomicFileWriter.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "tests/export/fixtures/FileContents.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;
using Link = AtomicFileWriter::LinkAtTarget;
using Temporary = AtomicFileWriter::Temporary;

const Bytes OldContent(500, 0xEE);
const Bytes NewContent = {'n', 'e', 'w'};

class AtomicFileWriterTest : public testing::TestWithParam<Temporary> {
protected:
    WriteResult Replace(const std::string& target, Link link, const Bytes& bytes = NewContent,
                        const AtomicFileWriter::KeptFile& kept = {}) {
        AtomicFileWriter writer(GetParam());
        if (WriteResult opened = writer.Open(target, link, kept); !opened) return opened;
        writer.Write(bytes.data(), bytes.size());
        return writer.Commit();
    }

    TemporaryFolder folder;
};

TEST_P(AtomicFileWriterTest, NothingShowsUntilCommitAndADroppedWriteLeavesNothing) {
    const std::string target = folder.Write("t.bin", OldContent);
    {
        AtomicFileWriter writer(GetParam());
        ASSERT_TRUE(writer.Open(target, Link::Replace));
        writer.Write(NewContent.data(), NewContent.size());
        EXPECT_EQ(ReadBytes(target), OldContent);
        // An unnamed temporary is not in the folder at all.
        const size_t expected = GetParam() == Temporary::Named ? 2 : 1;
        EXPECT_EQ(folder.Names().size(), expected);
    }
    EXPECT_EQ(ReadBytes(target), OldContent);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.bin"});
}

TEST_P(AtomicFileWriterTest, CommitReplacesTheFileKeepingItsMode) {
    const std::string target = folder.Write("t.bin", OldContent);
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    ASSERT_TRUE(Replace(target, Link::Replace));
    EXPECT_EQ(ReadBytes(target), NewContent);
    EXPECT_EQ(ModeOf(target), 0604u);

    const mode_t previous = ::umask(027);
    const WriteResult created = Replace(folder.File("new.bin"), Link::Replace);
    ::umask(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(ModeOf(folder.File("new.bin")), 0640u);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new.bin", "t.bin"}));
}

TEST_P(AtomicFileWriterTest, AFixedModeIsGivenToNewAndReplacedFilesAlikeWithoutSyncing) {
    const std::string replaced = folder.Write("old.png", OldContent);
    ASSERT_EQ(::chmod(replaced.c_str(), 0644), 0);
    for (const std::string& target : {folder.File("new.png"), replaced}) {
        AtomicFileWriter writer(GetParam());
        writer.SetFileMode(0600);
        writer.SetSynced(false);
        ASSERT_TRUE(writer.Open(target, Link::Replace));
        writer.Write(NewContent.data(), NewContent.size());
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(ModeOf(target), 0600u) << target;
        EXPECT_EQ(ReadBytes(target), NewContent) << target;
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new.png", "old.png"}));
}

TEST_P(AtomicFileWriterTest, ALinkIsReplacedOrFollowedAsAsked) {
    const std::string real = folder.Write("real.bin", OldContent);
    fs::create_symlink("real.bin", folder.File("replaced.bin"));
    fs::create_symlink("real.bin", folder.File("followed.bin"));

    ASSERT_TRUE(Replace(folder.File("replaced.bin"), Link::Replace));
    EXPECT_FALSE(fs::is_symlink(folder.File("replaced.bin")));
    EXPECT_EQ(ReadBytes(folder.File("replaced.bin")), NewContent);
    EXPECT_EQ(ReadBytes(real), OldContent);

    ASSERT_TRUE(Replace(folder.File("followed.bin"), Link::Follow, {'f'}));
    EXPECT_TRUE(fs::is_symlink(folder.File("followed.bin")));
    EXPECT_EQ(ReadBytes(real), Bytes{'f'});

    fs::create_symlink("missing.bin", folder.File("dangling.bin"));
    const WriteResult followed = Replace(folder.File("dangling.bin"), Link::Follow);
    EXPECT_FALSE(followed);
    EXPECT_EQ(followed.Reason, "Dangling symbolic link");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dangling.bin", "followed.bin", "real.bin", "replaced.bin"}));
}

TEST_P(AtomicFileWriterTest, TheKeptFileIsRefusedByAnyNameWithTheCallersReason) {
    const std::string kept = folder.Write("kept.bin", OldContent);
    ASSERT_EQ(::link(kept.c_str(), folder.File("hard.bin").c_str()), 0);
    fs::create_symlink("kept.bin", folder.File("soft.bin"));
    for (const auto& [name, link] : {std::pair{"kept.bin", Link::Replace}, std::pair{"./kept.bin", Link::Replace},
                                     std::pair{"hard.bin", Link::Replace}, std::pair{"soft.bin", Link::Follow}}) {
        const WriteResult result = Replace(folder.File(name), link, NewContent, {kept, "Is kept"});
        EXPECT_FALSE(result) << name;
        EXPECT_EQ(result.Reason, "Is kept") << name;
    }
    EXPECT_EQ(ReadBytes(kept), OldContent);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"hard.bin", "kept.bin", "soft.bin"}));
}

// A writer in a child process that has written part of its bytes and waits;
// the test then ends it with a signal, as Ctrl+C, a shutdown or a closed
// terminal would.
pid_t ChildWritingAndWaiting(const std::string& target, Temporary temporary, int& ready) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        AtomicFileWriter writer(temporary);
        if (!writer.Open(target, Link::Replace)) ::_exit(2);
        const Bytes chunk(1 << 20, 0x42);
        for (int i = 0; i < 3; ++i) writer.Write(chunk.data(), chunk.size());
        const char written = 'w';
        (void)!::write(pipeEnds[1], &written, 1);
        for (;;) ::pause();
    }
    ::close(pipeEnds[1]);
    ready = pipeEnds[0];
    return child;
}

TEST_P(AtomicFileWriterTest, WithoutReplacingAFileThereOrOneThatAppearsIsKept) {
    const std::string target = folder.File("t.paa");
    folder.Write("t.paa", OldContent);
    fs::create_symlink("nowhere", folder.File("dangling.paa"));
    for (const std::string& taken : {target, folder.File("dangling.paa")}) {
        AtomicFileWriter writer(GetParam());
        writer.SetReplaceExisting(false);
        const WriteResult opened = writer.Open(taken, Link::Replace);
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.Reason, "File exists");
    }
    EXPECT_EQ(ReadBytes(target), OldContent);

    // A file that appears between Open and Commit stays, and no temporary is left.
    const std::string late = folder.File("late.paa");
    AtomicFileWriter writer(GetParam());
    writer.SetReplaceExisting(false);
    ASSERT_TRUE(writer.Open(late, Link::Replace));
    writer.Write(NewContent.data(), NewContent.size());
    folder.Write("late.paa", OldContent);
    const WriteResult committed = writer.Commit();
    EXPECT_FALSE(committed);
    EXPECT_EQ(committed.Reason, "File exists");
    EXPECT_EQ(ReadBytes(late), OldContent);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dangling.paa", "late.paa", "t.paa"}));

    // A free name is written as ever.
    AtomicFileWriter fresh(GetParam());
    fresh.SetReplaceExisting(false);
    ASSERT_TRUE(fresh.Open(folder.File("new.paa"), Link::Replace));
    fresh.Write(NewContent.data(), NewContent.size());
    ASSERT_TRUE(fresh.Commit());
    EXPECT_EQ(ReadBytes(folder.File("new.paa")), NewContent);
}

TEST_P(AtomicFileWriterTest, AWriteEndedBySignalLeavesTheOldFileAndNoTemporary) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer holds back the signal re-raised from the clean-up
    // handler of a forked child, which then never ends; the plain and
    // address-sanitized builds run this. It skips under ThreadSanitizer
    // whatever RUVO_REQUIRE_ALL_TESTS says.
    GTEST_SKIP() << "signals re-raised from a handler are held back under ThreadSanitizer";
#endif
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string target = folder.Write("t.bin", OldContent);
        int ready = -1;
        const pid_t child = ChildWritingAndWaiting(target, GetParam(), ready);
        ASSERT_GT(child, 0);
        char written = 0;
        ASSERT_EQ(::read(ready, &written, 1), 1);
        ::close(ready);
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Ended by the signal itself, as without the clean-up.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(ReadBytes(target), OldContent);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.bin"});
    }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicFileWriterTest, testing::Values(Temporary::Unnamed, Temporary::Named),
                         [](const auto& info) { return info.param == Temporary::Named ? "Named" : "Unnamed"; });

}  // namespace
