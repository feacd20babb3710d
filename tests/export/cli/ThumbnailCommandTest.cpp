// ruvoruraz-cli thumbnail: the size of what it writes, its pixels, and
// that a failure leaves nothing behind.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <sstream>

#include "export/cli/TextureConverter.h"
#include "library/ThumbnailMaker.h"
#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;

// The PNG at path holds exactly the thumbnail MakeThumbnail makes, alpha
// included.
void ExpectPngIsThumbnailOf(const std::string& png, const std::string& texture, int32_t size) {
    Thumbnail expected;
    ASSERT_EQ(MakeThumbnail(texture, size, expected), ThumbnailFailure::None);
    const QImage image(QString::fromStdString(png), "PNG");
    ASSERT_FALSE(image.isNull()) << png;
    ASSERT_EQ(image.size(), QSize(expected.Width, expected.Height)) << png;
    EXPECT_TRUE(image.hasAlphaChannel());
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < expected.Height; ++y)
        for (int x = 0; x < expected.Width; ++x) {
            const uint8_t* p = expected.Bgra.data() + (size_t(y) * expected.Width + x) * 4;
            ASSERT_EQ(argb.pixel(x, y), qRgba(p[2], p[1], p[0], p[3])) << png << " at " << x << "," << y;
        }
}

TEST(ThumbnailCommand, WritesAPngOfTheLargerSideAtMostTheSize) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> levels;
        const char* size;  // nullptr: the default
        int width, height;
    } cases[] = {
        {"wide", {{300, 20}}, nullptr, 256, 17},  // 20 * 256 / 300 = 17.07
        {"tall", {{20, 300}}, "256", 17, 256},
        {"tiny", {{3, 2}}, "256", 3, 2},                                  // never enlarged
        {"sliver", {{1000, 2}}, "64", 64, 1},                             // keeps one row
        {"exact", {{128, 64}}, "128", 128, 64},                           // already that size
        {"levels", {{400, 200}, {200, 100}, {100, 50}}, "120", 120, 60},  // from the 200 x 100 level
        {"large", {{64, 32}, {32, 16}}, "1000", 64, 32},                  // none that big: the largest
    };
    TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string texture = folder.Write(std::string(c.name) + ".paa", ArgbLevelsTexture(c.levels));
        const std::string png = folder.File(std::string(c.name) + ".png");
        std::vector<std::string> args = {"thumbnail"};
        if (c.size) args.insert(args.end(), {"-s", c.size});
        args.insert(args.end(), {texture, png});
        const RunOutcome run = RunInProcess(args);
        EXPECT_EQ(run.exitCode, ConverterExit::Success);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        const QImage image(QString::fromStdString(png), "PNG");
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        ExpectPngIsThumbnailOf(png, texture, c.size ? std::stoi(c.size) : 256);
    }
}

TEST(ThumbnailCommand, AFailureWritesNothingAndLeavesAnOldOutputAsItWas) {
    TemporaryFolder folder;
    const std::string notATexture = folder.Write(
        "shot.paa", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R', 0, 0,
                     0,    1,   0,   0,   0,    1,    8,    6,    0, 0, 0, 0,    0,   0,   0,   0,   0, 0});
    const std::string levelless = folder.Write("nolevel.paa", TextureWithoutLevel());
    const std::string empty = folder.Write("empty.paa", {});
    fs::create_directory(folder.File("folder.paa"));
    // Never waited on for a writer.
    const HangGuard guard;
    ASSERT_EQ(::mkfifo(folder.File("pipe.paa").c_str(), 0600), 0);
    const struct {
        std::string input;
        std::string reason;
    } cases[] = {
        {notATexture, "unknown format"},
        {levelless, "no readable level"},
        {empty, "unknown format"},
        {folder.File("folder.paa"), "cannot open"},
        {folder.File("missing.paa"), "cannot open"},
        {folder.File("pipe.paa"), "not a regular file"},
    };
    const Bytes old = {1, 2, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const RunOutcome fresh = RunInProcess({"thumbnail", c.input, folder.File("new.png")});
        EXPECT_EQ(fresh.exitCode, ConverterExit::SomeFailed);
        EXPECT_EQ(fresh.out, "");
        EXPECT_EQ(fresh.err, c.input + ": " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(folder.File("new.png")));

        folder.Write("old.png", old);
        const RunOutcome over = RunInProcess({"thumbnail", "-s", "128", c.input, folder.File("old.png")});
        EXPECT_EQ(over.exitCode, ConverterExit::SomeFailed);
        EXPECT_EQ(ReadBytes(folder.File("old.png")), old);
    }
    // Nothing created at the missing input, no temporary left anywhere.
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"empty.paa", "folder.paa", "nolevel.paa", "old.png", "pipe.paa", "shot.paa"}));
}

TEST(ThumbnailCommand, NeverWritesATextureName) {
    TemporaryFolder folder;
    const std::string texture = folder.Write("a.paa", ArgbLevelsTexture({{8, 8}}));
    const Bytes textureBytes = ReadBytes(texture);
    const std::string other = folder.Write("b.PAC", ArgbLevelsTexture({{4, 4}}));
    const Bytes otherBytes = ReadBytes(other);
    // A texture saved under a .png name is read, and never replaced by its thumbnail.
    const std::string pngNamed = folder.Write("t.png", ArgbLevelsTexture({{4, 4}}));
    const Bytes pngNamedBytes = ReadBytes(pngNamed);
    const struct {
        std::string input, output, reason;
    } cases[] = {
        {texture, folder.File("out.paa"), "cannot create " + folder.File("out.paa") + ": Is a texture file name"},
        {texture, other, "cannot overwrite " + other + ": Is a texture file name"},
        {texture, texture, "cannot overwrite " + texture + ": Is a texture file name"},
        {pngNamed, pngNamed, "cannot overwrite " + pngNamed + ": Is the texture being exported"},
        {texture, folder.File("nowhere/a.png"),
         "cannot create " + folder.File("nowhere/a.png") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        const RunOutcome run = RunInProcess({"thumbnail", c.input, c.output});
        EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed) << c.output;
        EXPECT_EQ(run.err, c.input + ": " + c.reason + "\n");
    }
    EXPECT_EQ(ReadBytes(texture), textureBytes);
    EXPECT_EQ(ReadBytes(other), otherBytes);
    EXPECT_EQ(ReadBytes(pngNamed), pngNamedBytes);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.paa", "b.PAC", "t.png"}));
}

TEST(ThumbnailCommand, BadSizesAndArgumentsAreUsageErrors) {
    TemporaryFolder folder;
    const std::string texture = folder.Write("a.paa", ArgbLevelsTexture({{8, 8}}));
    const std::string png = folder.File("a.png");
    const std::vector<std::string> cases[] = {
        {"thumbnail", "-s", "0", texture, png},
        {"thumbnail", "-s", "-5", texture, png},
        {"thumbnail", "-s", "+5", texture, png},
        {"thumbnail", "-s", "12px", texture, png},
        {"thumbnail", "-s", "1.5", texture, png},
        {"thumbnail", "-s", "", texture, png},
        {"thumbnail", "-s", "99999999999", texture, png},
        {"thumbnail", texture, png, "-s"},
        {"thumbnail", texture},
        {"thumbnail", texture, png, png},
        {"thumbnail", "-j", "2", texture, png},
        {"thumbnail", "--format", "tga", texture, png},
        {"info", "-s", "64", texture},
    };
    for (const auto& args : cases) {
        const RunOutcome run = RunInProcess(args);
        EXPECT_EQ(run.exitCode, ConverterExit::BadUsage) << args.size();
        EXPECT_NE(run.err.find("Usage: ruvoruraz-cli"), std::string::npos);
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.paa"});
}

}  // namespace
