// The real ruvoruraz-cli binary: exit status, streams, and its own handling
// of a file-size limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/PngRows.h"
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

// A palette texture whose one level claims 16384 x 16384 pixels and whose
// LZSS stream of about `stored` bytes expands as far as any can: every item
// a reference of 18 bytes. Its rows reach 9 pixels for each stored byte,
// which an export must decode at once (36 bytes of BGRA each).
Bytes FarReachingPaletteTexture(uint32_t stored) {
    ruvo_test::ByteBuilder stream;
    while (stream.Size() + 17 <= stored) {
        stream.U8(0);
        for (int i = 0; i < 8; ++i) stream.U8(0xEE).U8(0xFF);
    }
    ruvo_test::ByteBuilder file;
    file.U16(1).U8(10).U8(20).U8(30).U32(0).Level(16384, 16384, stream.Data()).U16(0);
    return file.Data();
}

constexpr rlim_t TinyAddressSpace = rlim_t(96) << 20;

// The rows an export must decode at once, the 180 MB that an LZSS stream of
// 5 MiB can reach, cannot be had in 96 MiB: that is reported as such, and
// nothing is written.
TEST(ConverterExecutable, ALevelTooLargeForMemoryFailsAsOutOfMemory) {
    if (!CanLimitAddressSpace()) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    TemporaryFolder folder;
    const std::string texture = folder.Write("huge.paa", FarReachingPaletteTexture(5 << 20));
    const ProcessOutcome run = RunCli(folder, {"export", texture}, std::nullopt, TinyAddressSpace);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, texture + ": out of memory\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"huge.paa"});
}

// One level of width x height of the given type and stored bytes, through
// a sequential record.
Bytes ClaimedLevelTexture(uint16_t type, uint16_t width, uint16_t height, const Bytes& stored) {
    ruvo_test::ByteBuilder file;
    if (type == 0x4747) file.U16(2).U8(10).U8(20).U8(30).U8(40).U8(50).U8(60).U32(0);
    else file.U16(type).U16(0);
    file.Level(width, height, stored).U16(0).PadTo(32);
    return file.Data();
}

// Files of a few dozen bytes whose level claims 16384 x 2048 pixels (128 MiB
// decoded) are exported in bands, within 96 MiB of address space, and
// thumbnailed: each exported row is what the rules give (0 past the few
// pixels a stream holds, 0 throughout for a DXT level whose size fits no
// rule).
TEST(ConverterExecutable, ATinyFileClaimingAHugeLevelIsExportedWithinLittleMemory) {
    if (!CanLimitAddressSpace()) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    const Bytes literals = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* name;
        uint16_t type;
        Bytes stored;
    } cases[] = {
        {"dxt5_wrong_size", 0xFF05, Bytes(100, 0x5A)},
        {"argb8888_two_pixels", 0x8888, literals},
        {"palette_eight_pixels", 0x4747, {0xFF, 0, 1, 1, 0, 1, 1, 0, 0}},
    };
    TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string texture =
            folder.Write(std::string(c.name) + ".paa", ClaimedLevelTexture(c.type, 16384, 2048, c.stored));
        ASSERT_LT(ReadBytes(texture).size(), 2048u);
        // Row 0 as a full load of the same stream in two rows gives it.
        const std::string twin = folder.Write("twin.paa", ClaimedLevelTexture(c.type, 16384, 2, c.stored));
        unTextureLoader loader;
        const TexturePtr row(loader.Load(twin, 1));
        ASSERT_TRUE(row && row->Mipmaps[0]);
        const uint8_t* first = row->Mipmaps[0]->Data.get();

        const ProcessOutcome run = RunCli(folder, {"export", "-f", "png", texture}, std::nullopt, TinyAddressSpace);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Bytes firstRow(size_t(16384) * 4);
        for (size_t i = 0; i < firstRow.size(); i += 4) {
            firstRow[i] = first[i + 2];
            firstRow[i + 1] = first[i + 1];
            firstRow[i + 2] = first[i];
            firstRow[i + 3] = first[i + 3];
        }
        const Bytes zeroRow(firstRow.size(), 0);
        size_t wrongRows = 0;
        const PngRowsRead read =
            ReadPngRows(folder.File(std::string(c.name) + ".png"), [&](int y, const uint8_t* rgba) {
                if (!std::equal(rgba, rgba + firstRow.size(), (y == 0 ? firstRow : zeroRow).begin())) ++wrongRows;
            });
        ASSERT_TRUE(read.Ok) << read.Error;
        EXPECT_EQ(read.Width, 16384);
        EXPECT_EQ(read.Height, 2048);
        EXPECT_EQ(wrongRows, 0u);

        const ProcessOutcome thumbnail =
            RunCli(folder, {"thumbnail", texture, folder.File("thumbnail.png")}, std::nullopt, TinyAddressSpace);
        EXPECT_EQ(thumbnail.exitCode, 0) << thumbnail.err;
    }
}

}  // namespace
