// -j N: every line, the exit status and every file written are those of -j 1,
// whatever the order the workers finish in.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "export/cli/TextureConverter.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;

struct RunOutcome {
    int exitCode;
    std::string out;
    std::string err;
    std::vector<std::pair<std::string, Bytes>> files;  // by name relative to the folder
};

// Good textures of several sizes and levels, broken ones, two that write one
// output, a texture named like another's output (read before or after that
// output is written), and two folders whose textures meet in --out.
std::vector<std::string> MakeTree(const TemporaryFolder& folder) {
    for (int i = 0; i < 12; ++i)
        folder.Write("tree/g" + std::to_string(i) + ".paa",
                     ArgbLevelsTexture({{16 + 8 * i, 8 + i}, {8 + 4 * i, 4}, {4, 2}}));
    folder.Write("tree/sub/deep.pac", ArgbLevelsTexture({{40, 40}}));
    folder.Write("tree/nolevel.paa", TextureWithoutLevel());
    folder.Write("tree/empty.paa", {});
    folder.Write("tree/garbage.pac", Bytes(64, 0xAB));
    fs::create_symlink("nowhere.paa", folder.File("tree/dangling.paa"));
    folder.Write("tree/dup.paa", ArgbLevelsTexture({{6, 6}}));
    folder.Write("tree/dup.PAC", ArgbLevelsTexture({{5, 5}}));
    folder.Write("tree/sub/x.paa", ArgbLevelsTexture({{3, 2}}));
    folder.Write("other/x.paa", ArgbLevelsTexture({{2, 3}}));
    // Read before t.paa writes over it, and read after.
    folder.Write("named/t.tga", ArgbLevelsTexture({{4, 4}}));
    folder.Write("named/t.paa", ArgbLevelsTexture({{6, 2}}));
    folder.Write("named/u.paa", ArgbLevelsTexture({{6, 2}}));
    folder.Write("named/u.tga", ArgbLevelsTexture({{4, 4}}));
    fs::create_directory(folder.File("out"));
    return {folder.File("tree"),        folder.File("named/t.tga"), folder.File("named/t.paa"),
            folder.File("named/u.paa"), folder.File("named/u.tga"), folder.File("other"),
            folder.File("tree/g3.paa")};
}

RunOutcome RunIn(const TemporaryFolder& folder, std::vector<std::string> args) {
    std::ostringstream out, err;
    RunOutcome outcome;
    outcome.exitCode = RunConverter(args, out, err, false);
    outcome.out = out.str();
    outcome.err = err.str();
    for (const std::string& name : folder.Names())
        if (fs::is_regular_file(fs::symlink_status(folder.File(name))))
            outcome.files.emplace_back(name, ReadBytes(folder.File(name)));
    return outcome;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(ConverterParallel, EveryLineExitStatusAndFileAreThoseOfOneJob) {
    const std::vector<std::vector<std::string>> modes = {
        {"export"},
        {"export", "--mip", "all"},
        {"export", "--mip", "1"},
        {"export", "--format", "png"},
        {"export", "--format", "bmp", "--mip", "all", "--out", "OUT"},
        {"info"},
        {"info", "--json"},
    };
    for (const auto& mode : modes) {
        TemporaryFolder one;
        std::vector<std::string> oneArgs = mode;
        for (std::string& arg : oneArgs) arg = Replaced(arg, "OUT", one.File("out"));
        for (const std::string& path : MakeTree(one)) oneArgs.push_back(path);
        oneArgs.push_back("-j1");
        const RunOutcome reference = RunIn(one, oneArgs);
        EXPECT_EQ(reference.exitCode, ConverterExit::SomeFailed) << mode[0];
        EXPECT_FALSE(reference.out.empty());

        for (const char* jobs : {"2", "3", "8", "64"}) {
            SCOPED_TRACE(mode.back() + " with -j " + jobs);
            TemporaryFolder many;
            std::vector<std::string> args = {"-j", jobs};
            for (const std::string& arg : mode) args.push_back(Replaced(arg, "OUT", many.File("out")));
            for (const std::string& path : MakeTree(many)) args.push_back(path);
            const RunOutcome run = RunIn(many, args);
            EXPECT_EQ(run.exitCode, reference.exitCode);
            EXPECT_EQ(run.out, Replaced(reference.out, one.Path(), many.Path()));
            EXPECT_EQ(run.err, Replaced(reference.err, one.Path(), many.Path()));
            EXPECT_TRUE(run.files == reference.files) << "files written differ";
        }
    }
}

// The cases the groups exist for, spelled out for -j 1 and -j 4 alike.
TEST(ConverterParallel, TexturesThatMeetRunInScanOrder) {
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        TemporaryFolder folder;
        const std::vector<std::string> paths = MakeTree(folder);
        std::ostringstream out, err;
        RunConverter({"export", "-j", jobs, paths[0], paths[1], paths[2], paths[3], paths[4]}, out, err, false);
        const std::string tree = folder.File("tree/"), named = folder.File("named/");
        const std::string errors = err.str();
        EXPECT_NE(errors.find(tree + "dup.paa: cannot write " + tree + "dup.tga: already written from " + tree +
                              "dup.PAC in this run\n"),
                  std::string::npos)
            << errors;
        // t.tga is read first and refused as its own output; t.paa then replaces it.
        EXPECT_NE(errors.find(named + "t.tga: cannot overwrite " + named + "t.tga: Is the texture being exported\n"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(ReadBytes(named + "t.tga"), ExpectedTga(6, 2, LevelBgra(6, 2, 0)));
        // u.paa writes u.tga first, which then reads as a texture without a level.
        EXPECT_NE(errors.find(named + "u.tga: no readable level\n"), std::string::npos) << errors;
        EXPECT_EQ(ReadBytes(named + "u.tga"), ExpectedTga(6, 2, LevelBgra(6, 2, 0)));
    }
}

TEST(ConverterParallel, BadJobCountsAreUsageErrors) {
    TemporaryFolder folder;
    const std::string texture = folder.Write("a.paa", ArgbLevelsTexture({{2, 2}}));
    const std::vector<std::string> cases[] = {
        {"export", "-j", "0", texture},   {"export", "-j", "-1", texture}, {"export", "-j", "1025", texture},
        {"export", "-j", "two", texture}, {"export", "--jobs=", texture},  {"info", texture, "-j"},
        {"export", "-j2x", texture},
    };
    for (const auto& args : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunConverter(args, out, err, false), ConverterExit::BadUsage) << args[1] << args[2];
        EXPECT_EQ(out.str(), "");
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunConverter({"info", "--jobs=1024", "-j4", texture}, out, err, false), ConverterExit::Success)
        << err.str();
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.paa"});
}

}  // namespace
