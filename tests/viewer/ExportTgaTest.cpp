// The TGA export through the real window (key 3): the bytes written, the four
// status texts, and the files that must survive a refused or failed export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The format written out by hand: 18-byte header, then the rows bottom up.
Bytes ExpectedTga(int width, int height, const Bytes& bgra) {
    Bytes file = {0,
                  0,
                  2,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  uint8_t(width & 0xFF),
                  uint8_t(width >> 8),
                  uint8_t(height & 0xFF),
                  uint8_t(height >> 8),
                  32,
                  0};
    const size_t rowBytes = size_t(width) * 4;
    for (int row = height - 1; row >= 0; --row)
        file.insert(file.end(), bgra.begin() + row * rowBytes, bgra.begin() + (row + 1) * rowBytes);
    return file;
}

void Put(Bytes& out, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// An ARGB 8-8-8-8 texture whose one level is found through an offsets block:
// levels read one after another end at the first side under 2, so a 1 x 1
// level is only reachable this way.
void WriteArgb8888ByOffset(const std::string& path, int width, int height, const Bytes& bgra) {
    Bytes file = {0x88, 0x88, 'G', 'G', 'A', 'T', 'S', 'F', 'F', 'O'};
    Put(file, 4, 4);                          // one offset
    Put(file, uint32_t(file.size() + 4), 4);  // the level follows at once
    const Bytes stored = LiteralLzss(bgra);
    Put(file, width, 2);
    Put(file, height, 2);
    Put(file, uint32_t(stored.size()), 3);
    file.insert(file.end(), stored.begin(), stored.end());
    file.resize(std::max<size_t>(file.size(), 32), 0);  // shorter files are not read at all
    WriteBytes(path, file);
}

struct TgaSizeCase {
    int width;
    int height;
    Bytes sizeField;  // bytes 12 to 15
};

class TgaBytesTest : public ShownWindowTest, public ::testing::WithParamInterface<TgaSizeCase> {};

TEST_P(TgaBytesTest, KeyThreeWritesTheTopLevelBottomUp) {
    const auto& c = GetParam();
    const Bytes level = PatternLevel(c.width, c.height);
    WriteArgb8888ByOffset(folder.File("level.paa"), c.width, c.height, level);
    Open(folder.File("level.paa"));
    Press(Qt::Key_3);

    const Bytes file = ReadBytes(folder.File("level.tga"));
    ASSERT_EQ(file.size(), 18 + size_t(c.width) * c.height * 4);
    EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 16), c.sizeField);
    const size_t bottomLeft = size_t(c.height - 1) * c.width * 4;
    EXPECT_EQ(Bytes(file.begin() + 18, file.begin() + 22),
              Bytes(level.begin() + bottomLeft, level.begin() + bottomLeft + 4));
    const size_t topRight = size_t(c.width - 1) * 4;
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), Bytes(level.begin() + topRight, level.begin() + topRight + 4));
    EXPECT_TRUE(file == ExpectedTga(c.width, c.height, level));
    EXPECT_EQ(StatusText(), "to TGA:Saved as " + folder.File("level.tga"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TgaBytesTest,
                         ::testing::Values(TgaSizeCase{1, 1, {0x01, 0x00, 0x01, 0x00}},
                                           TgaSizeCase{256, 128, {0x00, 0x01, 0x80, 0x00}}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

constexpr int Width = 3;
constexpr int Height = 2;

struct Scene {
    std::string texture;  // the texture's path
    std::string target;   // its export path
    Bytes textureBytes;
    Bytes exported;  // what a successful export writes
};

struct TgaStatusCase {
    const char* name;
    const char* textureName;
    const char* targetName;
    std::function<void(const Scene&, TRuvOruraz&)> prepare;
    const char* prefix;
    std::function<void(const Scene&)> check;
};

const TgaStatusCase TgaStatusCases[] = {
    {"NewFile", "a.b.paa", "a.b.tga", [](const Scene&, TRuvOruraz&) {}, "to TGA:Saved as ",
     [](const Scene& s) { EXPECT_EQ(ReadBytes(s.target), s.exported); }},
    {"LongerFileReplacedWhole", "a.paa", "a.tga",
     [](const Scene& s, TRuvOruraz&) { WriteBytes(s.target, Bytes(100000, 0x5A)); }, "to TGA:Overwrited as ",
     [](const Scene& s) { EXPECT_EQ(ReadBytes(s.target), s.exported); }},
    {"SecondExportOfTheSameTexture", "a.paa", "a.tga", [](const Scene&, TRuvOruraz& w) { w.inTGA1Click(); },
     "to TGA:Overwrited as ", [](const Scene& s) { EXPECT_EQ(ReadBytes(s.target), s.exported); }},
    {"ReadOnlyFileLeftIntact", "a.paa", "a.tga",
     [](const Scene& s, TRuvOruraz&) {
         WriteBytes(s.target, {'o', 'l', 'd'});
         chmod(s.target.c_str(), 0444);
     },
     "to TGA:Can`t open file ",
     [](const Scene& s) {
         EXPECT_EQ(ReadBytes(s.target), (Bytes{'o', 'l', 'd'}));
         struct stat info {};
         ASSERT_EQ(stat(s.target.c_str(), &info), 0);
         EXPECT_EQ(info.st_mode & 0777, 0444u);
     }},
    {"TheTextureItselfIsNeverOverwritten", "x.tga", "x.tga", [](const Scene&, TRuvOruraz&) {},
     "to TGA:Can`t open file ", [](const Scene& s) { EXPECT_EQ(ReadBytes(s.texture), s.textureBytes); }},
    {"FolderAtThePath", "a.paa", "a.tga",
     [](const Scene& s, TRuvOruraz&) { std::filesystem::create_directory(s.target); }, "to TGA:Can`t create file ",
     [](const Scene& s) {
         EXPECT_TRUE(std::filesystem::is_directory(s.target));
         EXPECT_TRUE(std::filesystem::is_empty(s.target));
     }},
    {"FolderGoneSinceLoading", "a.paa", "a.tga",
     [](const Scene& s, TRuvOruraz&) { std::filesystem::remove_all(std::filesystem::path(s.texture).parent_path()); },
     "to TGA:Can`t create file ", [](const Scene& s) { EXPECT_FALSE(std::filesystem::exists(s.target)); }},
};

class TgaStatusTest : public ShownWindowTest, public ::testing::WithParamInterface<TgaStatusCase> {};

TEST_P(TgaStatusTest, PanelTwoNamesTheOutcomeAndThePath) {
    const auto& c = GetParam();
    const std::string textures = folder.File("textures/");
    std::filesystem::create_directory(textures);
    const Bytes level = PatternLevel(Width, Height);
    Scene scene;
    scene.texture = textures + c.textureName;
    WriteArgb8888(scene.texture, Width, Height, level);
    scene.textureBytes = ReadBytes(scene.texture);
    scene.target = textures + c.targetName;
    scene.exported = ExpectedTga(Width, Height, level);
    Open(scene.texture);
    c.prepare(scene, window);

    Press(Qt::Key_3);

    EXPECT_EQ(StatusText(), c.prefix + scene.target);
    c.check(scene);
    if (std::filesystem::exists(textures)) {
        for (const std::string& name : FolderNames(textures))
            EXPECT_TRUE(textures + name == scene.texture || textures + name == scene.target) << "left behind: " << name;
    }
    EXPECT_TRUE(Dialogs().Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TgaStatusTest, ::testing::ValuesIn(TgaStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An export replaces the name it was given: a link a.tga -> b.paa is replaced
// as a link, never written through onto the other texture.
class TgaLinkTest : public ShownWindowTest {};

TEST_F(TgaLinkTest, ALinkToAnotherTextureIsReplacedNotWrittenThrough) {
    const Bytes level = PatternLevel(Width, Height);
    WriteArgb8888(folder.File("a.paa"), Width, Height, level);
    WriteArgb8888(folder.File("b.paa"), 2, 2, PatternLevel(2, 2));
    const Bytes other = ReadBytes(folder.File("b.paa"));
    std::filesystem::create_symlink("b.paa", folder.File("a.tga"));
    Open(folder.File("a.paa"));

    Press(Qt::Key_3);

    EXPECT_EQ(StatusText(), "to TGA:Overwrited as " + folder.File("a.tga"));
    EXPECT_EQ(ReadBytes(folder.File("b.paa")), other);
    EXPECT_FALSE(std::filesystem::is_symlink(folder.File("a.tga")));
    EXPECT_EQ(ReadBytes(folder.File("a.tga")), ExpectedTga(Width, Height, level));
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"a.paa", "a.tga", "b.paa"}));
}

struct FailedWriteCase {
    const char* name;
    bool fileBefore;
    const char* prefix;
};

class TgaFailedWriteTest : public ShownWindowTest, public ::testing::WithParamInterface<FailedWriteCase> {};

// A write that fails part way (a full disk, here a file-size limit) must not
// leave a shortened file in place of the old one, nor a temporary beside it.
TEST_P(TgaFailedWriteTest, ReportsFailureAndKeepsTheOldFile) {
    const auto& c = GetParam();
    WriteArgb8888(folder.File("big.paa"), 256, 128, PatternLevel(256, 128));
    Open(folder.File("big.paa"));
    const std::string target = folder.File("big.tga");
    const Bytes old = {'o', 'l', 'd', ' ', 't', 'g', 'a'};
    if (c.fileBefore) WriteBytes(target, old);
    {
        const FileSizeLimit limit(4096);
        Press(Qt::Key_3);
    }
    EXPECT_EQ(StatusText(), c.prefix + target);
    if (c.fileBefore) {
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"big.paa", "big.tga"}));
    } else {
        EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"big.paa"}));
    }
}

INSTANTIATE_TEST_SUITE_P(UnderAFileSizeLimit, TgaFailedWriteTest,
                         ::testing::Values(FailedWriteCase{"OverAnExistingFile", true, "to TGA:Can`t open file "},
                                           FailedWriteCase{"WithoutAFileBefore", false, "to TGA:Can`t create file "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
