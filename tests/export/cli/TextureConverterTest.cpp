#include "export/cli/TextureConverter.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <sstream>

#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "export/TgaWriter.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;

const Bytes Level3x2 = DistinctBgra(3, 2);

class TextureConverterTest : public testing::Test {
protected:
    std::string AddTexture(const std::string& name, const Bytes& bgra = Level3x2, uint16_t width = 3,
                           uint16_t height = 2) {
        return folder.Write(name, Argb8888Texture(width, height, bgra));
    }

    TemporaryFolder folder;
};

TEST_F(TextureConverterTest, InfoPrintsOneTabSeparatedLinePerTexture) {
    const std::string texture = AddTexture("a.paa");
    const RunOutcome run = RunInProcess({"info", texture});
    EXPECT_EQ(run.exitCode, ConverterExit::Success);
    EXPECT_EQ(run.out, texture + "\tA8R8G8B8\t3x2\t1\t0\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(TextureConverterTest, ExportedTgaHasTheViewersBytes) {
    const std::string texture = AddTexture("a.paa");
    const RunOutcome run = RunInProcess({"export", texture});
    EXPECT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(run.out, folder.File("a.tga") + "\n");

    unTextureLoader loader;
    const TexturePtr loaded(loader.Load(texture, 1));
    ASSERT_TRUE(loaded && loaded->Mipmaps[0]);
    const unMipmap& top = *loaded->Mipmaps[0];
    ASSERT_TRUE(WriteTgaFile(folder.File("viewer.tga"), top.Width, top.Height, top.Data.get(), texture));
    EXPECT_EQ(ReadBytes(folder.File("a.tga")), ReadBytes(folder.File("viewer.tga")));
    EXPECT_EQ(ReadBytes(folder.File("a.tga")), ExpectedTga(3, 2, Level3x2));
}

TEST_F(TextureConverterTest, BmpAndPngKeepTheColoursAndPngTheAlpha) {
    const std::string texture = AddTexture("a.pac");
    ASSERT_EQ(RunInProcess({"export", "--format", "bmp", texture}).exitCode, ConverterExit::Success);
    ASSERT_EQ(RunInProcess({"export", "--format", "png", texture}).exitCode, ConverterExit::Success);
    const QImage bmp(QString::fromStdString(folder.File("a.bmp")), "BMP");
    const QImage png(QString::fromStdString(folder.File("a.png")), "PNG");
    ASSERT_EQ(bmp.size(), QSize(3, 2));
    ASSERT_EQ(png.size(), QSize(3, 2));
    for (int i = 0; i < 6; ++i) {
        const uint8_t* p = Level3x2.data() + i * 4;
        const QRgb expected = qRgba(p[2], p[1], p[0], p[3]);
        EXPECT_EQ(bmp.pixel(i % 3, i / 3), expected | 0xFF000000u) << i;
        EXPECT_EQ(png.pixel(i % 3, i / 3), expected) << i;
    }
}

TEST_F(TextureConverterTest, FailuresAreReportedPerTextureAndTheRestStillRun) {
    const std::string good = AddTexture("good.paa");
    const std::string levelless = folder.Write("nolevel.paa", TextureWithoutLevel());
    const std::string missing = folder.File("missing.paa");
    const RunOutcome run = RunInProcess({"export", missing, levelless, good});
    EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(run.err, missing + ": cannot open\n" + levelless + ": no readable level\n");
    EXPECT_EQ(run.out, folder.File("good.tga") + "\n");
    // The loader would leave an empty file at a missing path; the converter must not.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"good.paa", "good.tga", "nolevel.paa"}));
}

TEST_F(TextureConverterTest, InfoReportsTheSameLoadFailures) {
    const std::string levelless = folder.Write("nolevel.paa", TextureWithoutLevel());
    // Opening a FIFO would wait for a writer forever.
    const std::string fifo = folder.File("pipe.paa");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const RunOutcome run = RunInProcess({"info", levelless, folder.File("none.paa"), fifo});
    EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, levelless + ": no readable level\n" + folder.File("none.paa") + ": cannot open\n" + fifo +
                           ": not a regular file\n");
}

// A FIFO, named as a texture or as a picture, is refused by every command
// without waiting for a writer, and nothing is written for it.
TEST_F(TextureConverterTest, AFifoIsNotARegularFileForEveryCommand) {
    const HangGuard guard;
    const std::string texture = folder.File("pipe.paa"), picture = folder.File("picture.png");
    ASSERT_EQ(::mkfifo(texture.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(picture.c_str(), 0644), 0);
    const struct {
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {{"info", texture}, texture},
        {{"info", "--json", texture}, texture},
        {{"export", texture}, texture},
        {{"export", "--format", "png", "--mip", "all", texture}, texture},
        {{"encode", picture}, picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const RunOutcome run = RunInProcess(c.args);
        EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.input + ": not a regular file\n");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"picture.png", "pipe.paa"}));
}

// A PNG picture renamed .paa: its first word reads as a palette count above
// 256, which leaves the texture without a format; the loader would still
// read a level of 18254 x 2573 from the bytes that follow.
TEST_F(TextureConverterTest, AFileThatIsNoTextureIsAnUnknownFormatAndNothingIsWritten) {
    QImage picture(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgba(x * 37 ^ y * 11, x * y, y * 5 + x, 255 - x));
    const std::string shot = folder.File("shot.paa");
    ASSERT_TRUE(picture.save(QString::fromStdString(shot), "PNG"));
    ASSERT_GT(ReadBytes(shot).size(), 7u + 0x0A1Au) << "too small for the level the loader would read";
    const std::vector<std::string> commands[] = {{"export", shot}, {"export", "--format", "png", shot}, {"info", shot}};
    for (const auto& args : commands) {
        const RunOutcome run = RunInProcess(args);
        EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed) << args[0];
        EXPECT_EQ(run.out, "") << args[0];
        EXPECT_EQ(run.err, shot + ": unknown format\n") << args[0];
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.paa"});
}

TEST_F(TextureConverterTest, ALinkToNoFileCannotBeOpenedAndItsTargetIsNotCreated) {
    const std::string link = folder.File("dangling.paa");
    fs::create_symlink(folder.File("target.paa"), link);
    for (const char* command : {"export", "info"}) {
        const RunOutcome run = RunInProcess({command, link});
        EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed) << command;
        EXPECT_EQ(run.err, link + ": cannot open\n") << command;
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"dangling.paa"});
}

TEST_F(TextureConverterTest, AFolderStandsForItsTexturesDepthFirstByName) {
    AddTexture("tree/b.pac");
    AddTexture("tree/a.PAA");
    AddTexture("tree/sub/c.paa");
    AddTexture("tree/c.Pac");
    folder.Write("tree/d.paa.bak", {1});
    folder.Write("tree/e.bmp", {1});
    fs::create_directory(folder.File("tree/f.paa"));
    AddTexture("elsewhere/linked.paa");
    fs::create_directory_symlink(folder.File("elsewhere"), folder.File("tree/link"));

    const RunOutcome run = RunInProcess({"info", folder.File("tree") + "/"});
    EXPECT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    const std::string tree = folder.File("tree") + "/";
    const std::string tail = "\tA8R8G8B8\t3x2\t1\t0\n";
    EXPECT_EQ(run.out,
              tree + "a.PAA" + tail + tree + "b.pac" + tail + tree + "c.Pac" + tail + tree + "sub/c.paa" + tail);
}

TEST_F(TextureConverterTest, OutFolderKeepsTheNameAndALaterCollisionFails) {
    const std::string first = AddTexture("x/a.paa");
    const std::string second = AddTexture("y/a.pac", DistinctBgra(2, 2), 2, 2);
    fs::create_directory(folder.File("out"));
    const RunOutcome run = RunInProcess({"export", "--out", folder.File("out"), first, second});
    EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
    const std::string output = folder.File("out") + "/a.tga";
    EXPECT_EQ(run.out, output + "\n");
    EXPECT_EQ(run.err, second + ": cannot write " + output + ": already written from " + first + " in this run\n");
    EXPECT_EQ(ReadBytes(output), ExpectedTga(3, 2, Level3x2));
}

TEST_F(TextureConverterTest, AnOutputFromAnEarlierRunIsOverwritten) {
    const std::string texture = AddTexture("a.paa");
    folder.Write("a.tga", Bytes(1000, 0xEE));
    const RunOutcome run = RunInProcess({"export", texture});
    EXPECT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(ReadBytes(folder.File("a.tga")), ExpectedTga(3, 2, Level3x2));
}

TEST_F(TextureConverterTest, NeverOverwritesTheTextureOrAReadOnlyFile) {
    const std::string texture = AddTexture("t.tga");  // a texture saved with the export's extension
    const Bytes textureBytes = ReadBytes(texture);
    const std::string other = AddTexture("r.paa");
    const std::string readOnly = folder.Write("r.tga", {1, 2, 3});
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const RunOutcome run = RunInProcess({"export", texture, other});
    EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, texture + ": cannot overwrite " + texture + ": Is the texture being exported\n" + other +
                           ": cannot overwrite " + readOnly + ": Read-only file\n");
    EXPECT_EQ(ReadBytes(texture), textureBytes);
    EXPECT_EQ(ReadBytes(readOnly), (Bytes{1, 2, 3}));
}

// An export replaces the name it was given: a link there is replaced as a
// link and never written through onto the texture it names.
TEST_F(TextureConverterTest, ALinkAtTheOutputNameIsReplacedNotWrittenThrough) {
    const std::string texture = AddTexture("a.paa");
    const std::string other = AddTexture("b.paa", DistinctBgra(2, 2), 2, 2);
    const std::string pac = AddTexture("b.pac", DistinctBgra(2, 2), 2, 2);
    const Bytes otherBytes = ReadBytes(other);
    fs::create_symlink("b.paa", folder.File("a.tga"));
    fs::create_directory(folder.File("out"));
    fs::create_symlink("../b.pac", folder.File("out/a.png"));

    const RunOutcome beside = RunInProcess({"export", texture});
    EXPECT_EQ(beside.exitCode, ConverterExit::Success) << beside.err;
    EXPECT_EQ(beside.out, folder.File("a.tga") + "\n");
    const RunOutcome out = RunInProcess({"export", "--format", "png", "--out", folder.File("out"), texture});
    EXPECT_EQ(out.exitCode, ConverterExit::Success) << out.err;

    EXPECT_EQ(ReadBytes(other), otherBytes);
    EXPECT_EQ(ReadBytes(pac), otherBytes);
    EXPECT_FALSE(fs::is_symlink(folder.File("a.tga")));
    EXPECT_EQ(ReadBytes(folder.File("a.tga")), ExpectedTga(3, 2, Level3x2));
    EXPECT_FALSE(fs::is_symlink(folder.File("out/a.png")));
    EXPECT_EQ(QImage(QString::fromStdString(folder.File("out/a.png")), "PNG").size(), QSize(3, 2));
}

// An ARGB 8-8-8-8 texture whose one level, found through its offsets block,
// is width x height with nothing stored: the offsets path allows a side of 0.
Bytes EmptyLevelTexture(uint16_t width, uint16_t height) {
    ruvo_test::ByteBuilder file;
    file.U16(0x8888).OffsetsTag({20}).U16(0).LevelHeader(width, height, 0).PadTo(32);
    return file.Data();
}

TEST_F(TextureConverterTest, AnEmptyLevelFailsAlikeInEveryFormatAndInfoShowsItsSize) {
    for (const auto& [width, height] : {std::pair{0, 100}, std::pair{100, 0}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string texture = folder.Write("e" + size + ".paa", EmptyLevelTexture(width, height));
        for (const char* format : {"tga", "bmp", "png"}) {
            const RunOutcome run = RunInProcess({"export", "--format", format, texture});
            EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed) << format;
            EXPECT_EQ(run.out, "") << format;
            EXPECT_EQ(run.err, texture + ": empty level\n") << format;
        }
        const RunOutcome info = RunInProcess({"info", texture});
        EXPECT_EQ(info.exitCode, ConverterExit::Success) << info.err;
        EXPECT_EQ(info.out, texture + "\tA8R8G8B8\t" + size + "\t1\t0\n");
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"e0x100.paa", "e100x0.paa"}));
}

TEST_F(TextureConverterTest, AFolderWithoutTexturesIsAFailure) {
    folder.Write("empty/notes.txt", {1});
    fs::create_directory(folder.File("empty/sub"));
    const std::string good = AddTexture("good.paa");
    for (const char* command : {"export", "info"}) {
        const RunOutcome run = RunInProcess({command, folder.File("empty"), good});
        EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed) << command;
        EXPECT_EQ(run.err, folder.File("empty") + ": no textures found\n") << command;
        EXPECT_EQ(run.out.rfind(std::string(command) == "export" ? folder.File("good.tga") : good, 0), 0u) << run.out;
    }
}

// Each texture stays one line with tab-separated fields: control characters,
// blanks and the backslash in a name are escaped as ls -b writes them.
TEST_F(TextureConverterTest, NamesAreEscapedInTheTextOutput) {
    const std::string raw =
        "a\nb\tc\\d\x01"
        "e\x7f\xc3\xa9 f";
    const std::string escaped = "a\\nb\\tc\\\\d\\001e\\177\xc3\xa9\\ f";
    const std::string texture = AddTexture(raw + ".paa");
    const RunOutcome info = RunInProcess({"info", texture});
    EXPECT_EQ(info.out, folder.File(escaped + ".paa") + "\tA8R8G8B8\t3x2\t1\t0\n");
    const RunOutcome exported = RunInProcess({"export", texture});
    EXPECT_EQ(exported.out, folder.File(escaped + ".tga") + "\n");
    EXPECT_EQ(ReadBytes(folder.File(raw + ".tga")), ExpectedTga(3, 2, Level3x2));
    const RunOutcome missing = RunInProcess({"info", folder.File("m\r\n.paa")});
    EXPECT_EQ(missing.err, folder.File("m\\r\\n.paa") + ": cannot open\n");
}

TEST_F(TextureConverterTest, ProgressOnlyOnATerminalAndForMoreThanTenTextures) {
    for (int i = 0; i < 11; ++i) AddTexture("many/t" + std::to_string(i) + ".paa");
    for (int i = 0; i < 10; ++i) AddTexture("few/t" + std::to_string(i) + ".paa");
    const RunOutcome many = RunInProcess({"info", folder.File("many")}, true);
    EXPECT_EQ(many.exitCode, ConverterExit::Success);
    EXPECT_NE(many.err.find("\r1/11"), std::string::npos);
    EXPECT_NE(many.err.find("\r11/11"), std::string::npos);
    EXPECT_EQ(many.out.find('\r'), std::string::npos);
    EXPECT_EQ(RunInProcess({"info", folder.File("few")}, true).err, "");
    EXPECT_EQ(RunInProcess({"info", folder.File("many")}, false).err, "");
}

TEST_F(TextureConverterTest, BadUsageExitsWithTwoAndShowsUsage) {
    const std::string texture = AddTexture("a.paa");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"export", "--format", "gif", texture}, "unknown format 'gif'"},
        {{"export", "--out", folder.File("nowhere"), texture}, "not a folder"},
        {{"export", "--out", texture, texture}, "not a folder"},
    };
    for (const auto& c : cases) {
        const RunOutcome run = RunInProcess(c.args);
        EXPECT_EQ(run.exitCode, ConverterExit::BadUsage) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Usage: ruvoruraz-cli"), std::string::npos);
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.paa"});
}

TEST_F(TextureConverterTest, HelpAndVersionGoToStdout) {
    const RunOutcome help = RunInProcess({"--help"});
    EXPECT_EQ(help.exitCode, ConverterExit::Success);
    EXPECT_EQ(help.out.rfind("Usage: ruvoruraz-cli", 0), 0u);
    EXPECT_EQ(help.err, "");
    const RunOutcome version = RunInProcess({"--version"});
    EXPECT_EQ(version.exitCode, ConverterExit::Success);
    EXPECT_EQ(version.out.rfind("ruvoruraz-cli ", 0), 0u);
    EXPECT_NE(version.out.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos);
}

}  // namespace
