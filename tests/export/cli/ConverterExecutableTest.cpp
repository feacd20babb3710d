// The real ruvoruraz-cli binary: exit status, streams, and its own handling
// of a file-size limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;

struct ProcessOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs the converter with stdout and stderr in files of `folder`, optionally
// under a file-size limit, with SIGXFSZ at its default so that only the
// program's own handling keeps it alive, and under a limit of its address
// space.
ProcessOutcome RunCli(const TemporaryFolder& folder, std::vector<std::string> args,
                      std::optional<rlim_t> fileSizeLimit = std::nullopt,
                      std::optional<rlim_t> addressSpaceLimit = std::nullopt) {
    const std::string outPath = folder.File("stdout.txt"), errPath = folder.File("stderr.txt");
    args.insert(args.begin(), RUVO_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(100);
        std::signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit) {
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(101);
        }
        if (addressSpaceLimit) {
            const rlimit limit{*addressSpaceLimit, *addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(103);
        }
        ::execv(argv[0], argv.data());
        ::_exit(102);
    }
    ProcessOutcome outcome;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadText(outPath);
    outcome.err = ReadText(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return outcome;
}

TEST(ConverterExecutable, ExitStatusZeroOneTwo) {
    TemporaryFolder folder;
    const std::string texture = folder.Write("a.paa", Argb8888Texture(3, 2, DistinctBgra(3, 2)));

    const ProcessOutcome ok = RunCli(folder, {"export", texture});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out, folder.File("a.tga") + "\n");
    EXPECT_EQ(ok.err, "");
    EXPECT_EQ(ReadBytes(folder.File("a.tga")), ExpectedTga(3, 2, DistinctBgra(3, 2)));

    const ProcessOutcome failed = RunCli(folder, {"info", folder.File("missing.paa")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, folder.File("missing.paa") + ": cannot open\n");

    const ProcessOutcome usage = RunCli(folder, {"export"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_NE(usage.err.find("Usage: ruvoruraz-cli"), std::string::npos);

    const ProcessOutcome version = RunCli(folder, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("ruvoruraz-cli ", 0), 0u);
}

TEST(ConverterExecutable, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
    TemporaryFolder folder;
    const std::string texture = folder.Write("a.paa", Argb8888Texture(64, 64, DistinctBgra(64, 64)));
    const Bytes old(300, 0xEE);
    folder.Write("a.tga", old);
    // Room for the old file and the streams, not for the 16 KiB output.
    const ProcessOutcome run = RunCli(folder, {"export", texture}, 4096);
    EXPECT_EQ(run.exitCode, 1) << "killed by a signal when above 128";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, texture + ": cannot overwrite " + folder.File("a.tga") + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(ReadBytes(folder.File("a.tga")), old);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.paa", "a.tga"}));
}

// AddressSanitizer and ThreadSanitizer reserve terabytes of address space
// at start, so a program built with them cannot run under an address-space
// limit at all. The tests that need a limit skip in those builds (every
// build that has a sanitizer), whatever RUVO_REQUIRE_ALL_TESTS says: the
// plain build runs them.
bool CanLimitAddressSpace() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#endif
#endif
    return true;
}

constexpr rlim_t SmallAddressSpace = rlim_t(512) << 20;

// Every level is counted from its record: 16 levels of 1 GiB each once
// decoded cost nothing to count, and the count does not shrink when memory
// is short.
TEST(ConverterExecutable, InfoCountsLevelsWithoutDecodingThemWhateverTheMemory) {
    TemporaryFolder folder;
    const std::string texture = folder.Write("huge.paa", HugeLevelsTexture(16));
    const std::string expected = texture + "\tA8R8G8B8\t16384x16384\t16\t0\n";
    const ProcessOutcome plain = RunCli(folder, {"info", texture});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, expected);
    if (!CanLimitAddressSpace()) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    const ProcessOutcome limited = RunCli(folder, {"info", texture}, std::nullopt, SmallAddressSpace);
    EXPECT_EQ(limited.exitCode, 0) << limited.err;
    EXPECT_EQ(limited.out, expected);
}

// The one level an export writes cannot be decoded in 512 MiB: that is
// reported as such, and nothing is written.
TEST(ConverterExecutable, ALevelTooLargeForMemoryFailsAsOutOfMemory) {
    if (!CanLimitAddressSpace()) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    TemporaryFolder folder;
    const std::string texture = folder.Write("huge.paa", HugeLevelsTexture(1));
    const ProcessOutcome run = RunCli(folder, {"export", texture}, std::nullopt, SmallAddressSpace);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, texture + ": out of memory\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"huge.paa"});
}

}  // namespace
