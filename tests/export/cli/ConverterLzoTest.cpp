// LZO-compressed DXT levels in the converter: exported exactly as the same
// blocks stored plain; a broken stream is no readable level, whatever the
// command, with nothing written, and with --mip all the levels before it
// are written first.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/LzoTextures.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;

TEST(ConverterLzo, ALevelsStreamExportsAsItsBlocksStoredPlain) {
    TemporaryFolder folder;
    fs::create_directories(folder.File("lzo"));
    fs::create_directories(folder.File("plain"));
    for (const bool dxt5 : {false, true})
        for (const bool best : {false, true}) {
            const std::string kind = std::string(dxt5 ? "dxt5" : "dxt1") + (best ? "_999" : "_1");
            SCOPED_TRACE(kind);
            // 64 x 40 and its 2 x 2 level, stored as one whole block.
            const Bytes top = RandomBlocks(dxt5, 64, 40, 3), small = RandomBlocks(dxt5, 4, 4, 4);
            const std::string lzo = folder.Write(
                "lzo/" + kind + ".paa",
                DxtTexture(dxt5, {{64, 40, LzoStream(top, best), true}, {2, 2, LzoStream(small, best), true}}));
            const std::string plain =
                folder.Write("plain/" + kind + ".paa", DxtTexture(dxt5, {{64, 40, top, false}, {2, 2, small, false}}));
            for (const char* format : {"tga", "bmp", "png"}) {
                const RunOutcome fromLzo = RunInProcess({"export", "-f", format, "--mip", "all", lzo});
                const RunOutcome fromPlain = RunInProcess({"export", "-f", format, "--mip", "all", plain});
                ASSERT_EQ(fromLzo.exitCode, 0) << fromLzo.err;
                ASSERT_EQ(fromPlain.exitCode, 0) << fromPlain.err;
                for (const char* level : {"_mip0.", "_mip1."}) {
                    const std::string name = kind + level + format;
                    EXPECT_EQ(ReadBytes(folder.File("lzo/" + name)), ReadBytes(folder.File("plain/" + name))) << name;
                }
            }
        }
}

TEST(ConverterLzo, ABrokenStreamIsNoReadableLevelAndNothingIsWritten) {
    TemporaryFolder folder;
    for (const bool dxt5 : {false, true})
        for (const BrokenStream how :
             {BrokenStream::CutShort, BrokenStream::Garbage, BrokenStream::TooLong, BrokenStream::TooShort}) {
            SCOPED_TRACE(std::string(dxt5 ? "DXT5, " : "DXT1, ") + NameOf(how));
            const Bytes blocks = RandomBlocks(dxt5, 64, 64, 5);
            const std::string texture =
                folder.Write("broken.paa", DxtTexture(dxt5, {{64, 64, BrokenLzo(blocks, how), true}}));
            const std::vector<std::string> commands[] = {
                {"export", texture},
                {"export", "-f", "bmp", texture},
                {"export", "-f", "png", texture},
                {"export", "--mip", "all", texture},
                {"thumbnail", "-s", "16", texture, folder.File("thumb.png")},
            };
            for (const auto& args : commands) {
                const RunOutcome run = RunInProcess(args);
                EXPECT_EQ(run.exitCode, 1) << args[0] << " " << args[1];
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(run.err, texture + ": no readable level\n") << args[0] << " " << args[1];
            }
            EXPECT_EQ(folder.Names(), std::vector<std::string>{"broken.paa"});
        }
}

TEST(ConverterLzo, MipAllWritesTheLevelsBeforeABrokenOne) {
    TemporaryFolder folder;
    const Bytes broken = BrokenLzo(RandomBlocks(true, 16, 16, 6), BrokenStream::Garbage);
    const std::string texture =
        folder.Write("t.paa", DxtTexture(true, {{64, 64, LzoStream(RandomBlocks(true, 64, 64, 7)), true},
                                                {32, 32, RandomBlocks(true, 32, 32, 8), false},
                                                {16, 16, broken, true},
                                                {8, 8, LzoStream(RandomBlocks(true, 8, 8, 9)), true}}));
    const RunOutcome run = RunInProcess({"export", "--mip", "all", texture});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, folder.File("t_mip0.tga\n") + folder.File("t_mip1.tga\n"));
    EXPECT_EQ(run.err, texture + ": no readable level\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"t.paa", "t_mip0.tga", "t_mip1.tga"}));
    // The records alone are fine: info counts all four.
    EXPECT_EQ(RunInProcess({"info", texture}).out, texture + "\tDXT5\t64x64\t4\t0\n");
}

}  // namespace
