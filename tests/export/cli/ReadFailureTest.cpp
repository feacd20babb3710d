// A texture that changes while its level is read, or whose reads fail
// while it holds still, made deterministic: this binary's own pread()
// (every read of a level's stored bytes goes through it) does to the file
// named in Watched what Trouble says, at the first read of it. The
// thumbnail and the export say what happened and write nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>

#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/LzoTextures.h"
#include "tests/support/TemporaryFolder.h"

namespace {

enum class Trouble {
    None,
    Grow,  // a byte is appended: the read goes on, the file has changed
    Cut,   // the file is cut to its first 100 bytes: the read comes up short
    Fail,  // every read fails with EIO; the file stays as it is
};

std::mutex WatchLock;
std::string Watched;
ino_t WatchedInode = 0;
std::atomic<Trouble> Armed{Trouble::None};
std::atomic<bool> Struck{false};

void Watch(const std::string& path, Trouble trouble) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    std::lock_guard<std::mutex> lock(WatchLock);
    Watched = path;
    WatchedInode = info.st_ino;
    Struck = false;
    Armed = trouble;
}

void Unwatch() { Armed = Trouble::None; }

bool IsWatched(int fd) {
    struct stat info {};
    return Armed != Trouble::None && ::fstat(fd, &info) == 0 && info.st_ino == WatchedInode;
}

}  // namespace

// Takes the place of the C library's pread() for the whole test binary;
// reads of any other file go straight through.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    using Read = ssize_t (*)(int, void*, size_t, off_t);
    static const Read next = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "pread"));
    if (IsWatched(fd)) {
        const Trouble trouble = Armed;
        if (trouble == Trouble::Fail) {
            Struck = true;
            errno = EIO;
            return -1;
        }
        if (!Struck.exchange(true)) {
            std::lock_guard<std::mutex> lock(WatchLock);
            if (trouble == Trouble::Grow) {
                const int appended = ::open(Watched.c_str(), O_WRONLY | O_APPEND);
                if (appended >= 0) {
                    const char byte = 0;
                    if (::write(appended, &byte, 1) != 1) {}
                    ::close(appended);
                }
            } else {
                std::error_code ignored;
                std::filesystem::resize_file(Watched, 100, ignored);
            }
        }
    }
    return next(fd, buffer, count, offset);
}

namespace {

using namespace export_test;

const struct {
    Trouble trouble;
    const char* name;
    const char* reason;
} Troubles[] = {
    {Trouble::Grow, "grows", "changed while reading"},
    {Trouble::Cut, "is cut short", "changed while reading"},
    {Trouble::Fail, "fails to read", "cannot read"},
};

// 512 x 512 DXT5 plain (its bands read from the file) and as an LZO stream
// (read whole, once).
std::vector<std::pair<std::string, Bytes>> Textures() {
    const Bytes blocks = RandomBlocks(true, 512, 512, 1);
    return {{"plain", DxtTexture(true, {{512, 512, blocks, false}})},
            {"lzo", DxtTexture(true, {{512, 512, LzoStream(blocks), true}})}};
}

TEST(ReadFailure, TheThumbnailSaysWhatHappenedAndWritesNothing) {
    TemporaryFolder folder;
    for (const auto& [kind, bytes] : Textures())
        for (const auto& t : Troubles) {
            SCOPED_TRACE(kind + std::string(" file ") + t.name);
            const std::string texture = folder.Write("t.paa", bytes);
            const std::string output = folder.File("t.png");
            Watch(texture, t.trouble);
            const RunOutcome run = RunInProcess({"thumbnail", "-s", "64", texture, output});
            Unwatch();
            EXPECT_TRUE(Struck) << "the level was read";
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, texture + ": " + t.reason + "\n");
            EXPECT_EQ(folder.Names(), std::vector<std::string>{"t.paa"});
        }
}

TEST(ReadFailure, TheExportSaysWhatHappenedAndKeepsTheOldFile) {
    TemporaryFolder folder;
    const Bytes old = {1, 2, 3};
    for (const auto& [kind, bytes] : Textures())
        for (const char* format : {"tga", "bmp", "png"})
            for (const auto& t : Troubles) {
                SCOPED_TRACE(kind + std::string(" file ") + t.name + ", " + format);
                const std::string texture = folder.Write("t.paa", bytes);
                const std::string output = folder.Write(std::string("t.") + format, old);
                Watch(texture, t.trouble);
                const RunOutcome run = RunInProcess({"export", "-f", format, texture});
                Unwatch();
                EXPECT_TRUE(Struck) << "the level was read";
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(run.err, texture + ": " + t.reason + "\n");
                EXPECT_EQ(ReadBytes(output), old);
                std::vector<std::string> names = {"t." + std::string(format), "t.paa"};
                std::sort(names.begin(), names.end());
                EXPECT_EQ(folder.Names(), names) << "no temporary left";
                std::filesystem::remove(output);
            }
}

}  // namespace
