// The BMP export through the real window (key 2): the level's own colours
// whatever the screen shows, the status texts, and a file that cannot be
// written reported in the exception box by the application's event loop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>
#include <functional>

#include "platform/qt/ApplicationTitle.h"
#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/RowImageView.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int Width = 5;
constexpr int Height = 3;

uint32_t Little32(const Bytes& file, size_t offset) {
    return file[offset] | file[offset + 1] << 8 | file[offset + 2] << 16 | uint32_t(file[offset + 3]) << 24;
}

// Every pixel of the BMP read back by Qt equals the level's colour; alpha
// (which PatternLevel varies, down to 2) plays no part.
void ExpectLevelColours(const std::string& path, const Bytes& level) {
    const Bytes file = ReadBytes(path);
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Little32(file, 2), file.size()) << "the file is exactly one bitmap";
    const int bitsPerPixel = file[28] | file[29] << 8;
    EXPECT_TRUE(bitsPerPixel == 24 || bitsPerPixel == 32) << bitsPerPixel;

    const QImage picture(QString::fromStdString(path), "BMP");
    ASSERT_EQ(picture.size(), QSize(Width, Height));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const uint8_t* p = &level[(size_t(y) * Width + x) * 4];
            EXPECT_EQ(picture.pixel(x, y), qRgb(p[2], p[1], p[0])) << x << "," << y;
        }
}

struct DisplayCase {
    const char* name;
    std::vector<Qt::Key> keys;  // pressed before the export
    QSize shown;
};

class BmpColourTest : public ShownWindowTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(BmpColourTest, HoldsTheLevelColoursAtFullSize) {
    const auto& c = GetParam();
    const Bytes level = PatternLevel(Width, Height);
    WriteArgb8888(folder.File("a.b.paa"), Width, Height, level);
    Open(folder.File("a.b.paa"));
    for (Qt::Key key : c.keys) Press(key);
    ASSERT_EQ(window.Img->Picture().size(), c.shown);

    Press(Qt::Key_2);

    ExpectLevelColours(folder.File("a.b.bmp"), level);
    EXPECT_EQ(StatusText(), "to BMP:Saved as " + folder.File("a.b.bmp"));
}

const std::vector<Qt::Key> TenSizeInSteps(10, Qt::Key_Equal);

INSTANTIATE_TEST_SUITE_P(WhateverTheScreenShows, BmpColourTest,
                         ::testing::Values(DisplayCase{"BlendedOverWhite", {}, {Width, Height}},
                                           DisplayCase{"ShowRgbOff", {Qt::Key_Z}, {Width, Height}},
                                           DisplayCase{"ShowAlphaOff", {Qt::Key_A}, {Width, Height}},
                                           DisplayCase{"ZoomedToTwice", TenSizeInSteps, {2 * Width, 2 * Height}}),
                         [](const auto& info) { return std::string(info.param.name); });

class BmpStatusTest : public ShownWindowTest {};

TEST_F(BmpStatusTest, ALongerFileIsReplacedWholeAndReportedAsOverwritten) {
    const Bytes level = PatternLevel(Width, Height);
    WriteArgb8888(folder.File("a.paa"), Width, Height, level);
    Open(folder.File("a.paa"));
    WriteBytes(folder.File("a.bmp"), Bytes(100000, 0x5A));

    Press(Qt::Key_2);
    EXPECT_EQ(StatusText(), "to BMP:Overwrited as " + folder.File("a.bmp"));
    ExpectLevelColours(folder.File("a.bmp"), level);

    const Bytes first = ReadBytes(folder.File("a.bmp"));
    window.SetPanelText(2, QStringLiteral("before"));
    Press(Qt::Key_2);
    EXPECT_EQ(StatusText(), "to BMP:Overwrited as " + folder.File("a.bmp"));
    EXPECT_EQ(ReadBytes(folder.File("a.bmp")), first);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"a.bmp", "a.paa"}));
}

struct BmpFailureCase {
    const char* name;
    const char* textureName;
    const char* targetName;
    std::function<void(const std::string& target)> prepare;
    std::function<void(const std::string& target, const Bytes& textureBefore)> check;
};

const BmpFailureCase BmpFailureCases[] = {
    {"ReadOnlyFile", "a.paa", "a.bmp",
     [](const std::string& target) {
         WriteBytes(target, {'o', 'l', 'd'});
         chmod(target.c_str(), 0444);
     },
     [](const std::string& target, const Bytes&) {
         EXPECT_EQ(ReadBytes(target), (Bytes{'o', 'l', 'd'}));
     }},
    {"FolderAtThePath", "a.paa", "a.bmp", [](const std::string& target) { std::filesystem::create_directory(target); },
     [](const std::string& target, const Bytes&) { EXPECT_TRUE(std::filesystem::is_empty(target)); }},
    {"TheTextureItself", "x.bmp", "x.bmp", [](const std::string&) {},
     [](const std::string& target, const Bytes& textureBefore) { EXPECT_EQ(ReadBytes(target), textureBefore); }},
    {"FolderGoneSinceLoading", "a.paa", "a.bmp",
     [](const std::string& target) { std::filesystem::remove_all(std::filesystem::path(target).parent_path()); },
     [](const std::string& target, const Bytes&) { EXPECT_FALSE(std::filesystem::exists(target)); }},
};

class BmpFailureTest : public ShownWindowTest, public ::testing::WithParamInterface<BmpFailureCase> {};

// The key goes through the application object like a real one, so the
// exception reaches its event-loop handler and nothing else catches it.
TEST_P(BmpFailureTest, TheExceptionBoxNamesTheFileAndTheStatusBarStays) {
    const auto& c = GetParam();
    const std::string textures = folder.File("textures/");
    std::filesystem::create_directory(textures);
    const std::string texture = textures + c.textureName;
    const std::string target = textures + c.targetName;
    WriteArgb8888(texture, Width, Height, PatternLevel(Width, Height));
    const Bytes textureBefore = ReadBytes(texture);
    Open(texture);
    c.prepare(target);
    const std::string statusBefore = StatusText();

    Press(Qt::Key_2);

    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    EXPECT_EQ(Dialogs().Messages[0].kind, MessageBoxKind::Exception);
    EXPECT_EQ(Dialogs().Messages[0].title, window.windowTitle());
    EXPECT_TRUE(Dialogs().Messages[0].text.contains(QString::fromStdString(target)))
        << Dialogs().Messages[0].text.toStdString();
    EXPECT_EQ(StatusText(), statusBefore);
    c.check(target, textureBefore);
    if (std::filesystem::exists(textures)) {
        for (const std::string& name : FolderNames(textures))
            EXPECT_TRUE(textures + name == texture || textures + name == target) << "left behind: " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Refused, BmpFailureTest, ::testing::ValuesIn(BmpFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
