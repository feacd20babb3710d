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
// program's own handling keeps it alive.
ProcessOutcome RunCli(const TemporaryFolder& folder, std::vector<std::string> args,
                      std::optional<rlim_t> fileSizeLimit = std::nullopt) {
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

}  // namespace
