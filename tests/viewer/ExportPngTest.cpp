// The PNG export through the real window (key 5): the top level with its
// alpha, read back with Qt; the TGA export's status texts with "to PNG:";
// and the files that must survive a refused or failed export.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int Width = 5;
constexpr int Height = 3;

class ExportPngTest : public ShownWindowTest {};

TEST_F(ExportPngTest, KeyFiveWritesTheTopLevelWithItsAlpha) {
    const Bytes top = PatternLevel(Width, Height);
    WriteArgb8888Levels(folder.File("a.b.paa"), {{Width, Height, top}, {2, 2, Bytes(16, 9)}});
    Open(folder.File("a.b.paa"));
    // What is on show plays no part: the top level is written.
    Press(Qt::Key_PageDown);
    Press(Qt::Key_G);
    Press(Qt::Key_Equal);

    Press(Qt::Key_5);

    const std::string target = folder.File("a.b.png");
    EXPECT_EQ(StatusText(), "to PNG:Saved as " + target);
    const QImage png(QString::fromStdString(target), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_TRUE(png.hasAlphaChannel());
    ASSERT_EQ(png.size(), QSize(Width, Height));
    const QImage pixels = png.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const uint8_t* p = &top[(size_t(y) * Width + x) * 4];
            EXPECT_EQ(pixels.pixel(x, y), qRgba(p[2], p[1], p[0], p[3])) << x << "," << y;
        }
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"a.b.paa", "a.b.png"}));
    EXPECT_TRUE(Dialogs().Messages.empty());
}

struct PngOutcomeCase {
    const char* name;
    const char* textureName;
    const char* targetName;
    std::function<void(const std::string& target)> prepare;
    const char* prefix;
    std::function<void(const std::string& texture, const Bytes& textureBytes, const std::string& target)> check;
};

const PngOutcomeCase PngOutcomeCases[] = {
    {"OverAnOlderFile", "a.paa", "a.png", [](const std::string& t) { WriteBytes(t, Bytes(100000, 0x5A)); },
     "to PNG:Overwrited as ",
     [](const std::string&, const Bytes&, const std::string& t) {
         EXPECT_EQ(QImage(QString::fromStdString(t), "PNG").size(), QSize(Width, Height));
     }},
    {"TheTextureItselfIsNeverOverwritten", "x.png", "x.png", [](const std::string&) {}, "to PNG:Can`t open file ",
     [](const std::string& texture, const Bytes& bytes, const std::string&) { EXPECT_EQ(ReadBytes(texture), bytes); }},
    {"FolderAtThePath", "a.paa", "a.png", [](const std::string& t) { std::filesystem::create_directory(t); },
     "to PNG:Can`t create file ",
     [](const std::string&, const Bytes&, const std::string& t) { EXPECT_TRUE(std::filesystem::is_empty(t)); }},
};

class PngOutcomeTest : public ShownWindowTest, public ::testing::WithParamInterface<PngOutcomeCase> {};

TEST_P(PngOutcomeTest, PanelTwoNamesTheOutcomeAndThePath) {
    const auto& c = GetParam();
    const std::string texture = folder.File(c.textureName);
    const std::string target = folder.File(c.targetName);
    WriteArgb8888(texture, Width, Height, PatternLevel(Width, Height));
    const Bytes textureBytes = ReadBytes(texture);
    Open(texture);
    c.prepare(target);

    Press(Qt::Key_5);

    EXPECT_EQ(StatusText(), c.prefix + target);
    c.check(texture, textureBytes, target);
    for (const std::string& name : FolderNames(folder.Path()))
        EXPECT_TRUE(folder.File(name) == texture || folder.File(name) == target) << "left behind: " << name;
}

INSTANTIATE_TEST_SUITE_P(Outcomes, PngOutcomeTest, ::testing::ValuesIn(PngOutcomeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that fails part way must leave the old file whole and no temporary.
TEST_F(ExportPngTest, AWriteThatFailsPartWayKeepsTheOldFile) {
    std::vector<uint8_t> noisy = PatternLevel(256, 128);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = uint8_t(noisy[i] * 31 + i * 17 + (i >> 5));
    WriteArgb8888(folder.File("big.paa"), 256, 128, noisy);
    Open(folder.File("big.paa"));
    const std::string target = folder.File("big.png");
    const Bytes old = {'o', 'l', 'd'};
    WriteBytes(target, old);
    {
        const FileSizeLimit limit(4096);
        Press(Qt::Key_5);
    }
    EXPECT_EQ(StatusText(), "to PNG:Can`t open file " + target);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"big.paa", "big.png"}));
}

}  // namespace
