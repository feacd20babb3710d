// ruvoruraz-cli encode: pictures and folders of them to textures, what it
// refuses, and -j as -j 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/TextureFromBytes.h"
#include "encoder/PictureDecoding.h"
#include "export/PngWriter.h"
#include "export/cli/TextureConverter.h"
#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;

// A picture with a distinct value in most bytes and alpha that varies.
Bytes PictureBgra(int32_t w, int32_t h, int seed) {
    Bytes bgra;
    for (int32_t i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c) bgra.push_back(uint8_t(i * 4 + c + seed * 31));
    return bgra;
}

std::string WritePng(const TemporaryFolder& folder, const std::string& name, int32_t w, int32_t h, int seed = 0) {
    const Bytes bgra = PictureBgra(w, h, seed);
    Bytes png;
    EXPECT_TRUE(EncodePng(w, h, bgra.data(), [&](const void* data, size_t size) {
        png.insert(png.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }));
    return folder.Write(name, png);
}

// An uncompressed 32-bit TGA, top row first.
std::string WriteTga(const TemporaryFolder& folder, const std::string& name, int32_t w, int32_t h, int seed = 0) {
    Bytes tga = {0,  0,   2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                 32, 0x28};
    const Bytes bgra = PictureBgra(w, h, seed);
    tga.insert(tga.end(), bgra.begin(), bgra.end());
    return folder.Write(name, tga);
}

BgraPicture ReadPicture(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    BgraPicture picture;
    std::string problem;
    EXPECT_EQ(DecodePicture(bytes.data(), bytes.size(), picture, problem), PictureStatus::Decoded) << problem;
    return picture;
}

TEST(EncodeCommand, FoldersOfPicturesBecomeTexturesBesideThem) {
    TemporaryFolder folder;
    WritePng(folder, "art/b.png", 16, 8);
    WriteTga(folder, "art/sub/a.tga", 8, 8);
    folder.Write("art/notes.txt", {'x'});
    folder.Write("art/old.paa", {1, 2, 3});  // a texture is no picture to encode
    const RunOutcome run = RunInProcess({"encode", folder.File("art")});
    EXPECT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(run.out, folder.File("art/b.paa") + "\n" + folder.File("art/sub/a.paa") + "\n");
    EXPECT_EQ(run.err, "");
    const Bytes texture = ReadBytes(folder.File("art/b.paa"));
    TextureLevels levels;
    ASSERT_TRUE(ReadTextureLevels(texture.data(), texture.size(), levels));
    EXPECT_EQ(levels.Type, 0xFF05) << "auto: DXT5 for a picture with alpha";
    EXPECT_EQ(levels.Count, 2);  // 16x8, 8x4
    EXPECT_EQ(ReadBytes(folder.File("art/old.paa")), (Bytes{1, 2, 3}));
}

TEST(EncodeCommand, Argb8888ThenPngExportGivesThePictureBack) {
    TemporaryFolder folder;
    const std::string png = WritePng(folder, "p.png", 32, 16, 1);
    const std::string tga = WriteTga(folder, "t.tga", 8, 32, 2);
    fs::create_directory(folder.File("out"));
    RunOutcome run =
        RunInProcess({"encode", "--format", "argb8888", "--ext", "pac", "--out", folder.File("out"), png, tga});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(run.out, folder.File("out/p.pac") + "\n" + folder.File("out/t.pac") + "\n");
    run = RunInProcess({"export", "--format", "png", folder.File("out")});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(ReadPicture(folder.File("out/p.png")).Pixels, PictureBgra(32, 16, 1));
    EXPECT_EQ(ReadPicture(folder.File("out/t.png")).Pixels, PictureBgra(8, 32, 2));
}

TEST(EncodeCommand, AnExistingTextureIsReplacedOnlyWithYes) {
    TemporaryFolder folder;
    const std::string png = WritePng(folder, "p.png", 8, 8);
    const std::string texture = folder.Write("p.paa", {7, 7, 7});
    RunOutcome run = RunInProcess({"encode", png});
    EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, texture + ": exists (use -y to replace)\n");
    EXPECT_EQ(ReadBytes(texture), (Bytes{7, 7, 7}));

    run = RunInProcess({"encode", "-y", png});
    EXPECT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(run.out, texture + "\n");
    EXPECT_GT(ReadBytes(texture).size(), 32u);
}

TEST(EncodeCommand, NeverWritesOverItsPicture) {
    TemporaryFolder folder;
    // A PNG named like its own output, and one whose output name is a hard link to it.
    const std::string named = WritePng(folder, "same.paa", 8, 8);
    const std::string linked = WritePng(folder, "q.png", 8, 8, 3);
    ASSERT_EQ(::link(linked.c_str(), folder.File("q.paa").c_str()), 0);
    const Bytes before = ReadBytes(named), linkedBefore = ReadBytes(linked);
    const RunOutcome run = RunInProcess({"encode", "-y", "-j1", named, linked});
    EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(run.err, named + ": cannot overwrite " + named + ": Is the picture being encoded\n" + linked +
                           ": cannot overwrite " + folder.File("q.paa") + ": Is the picture being encoded\n");
    EXPECT_EQ(ReadBytes(named), before);
    EXPECT_EQ(ReadBytes(linked), linkedBefore);
}

TEST(EncodeCommand, RefusalsWriteNothing) {
    TemporaryFolder folder;
    const std::string odd = WritePng(folder, "odd.png", 12, 8);
    Bytes cut = ReadBytes(WritePng(folder, "whole.png", 8, 8));
    cut.resize(cut.size() - 20);
    const std::string damaged = folder.Write("cut.png", cut);
    const std::string empty = folder.Write("empty.tga", {});
    const std::string missing = folder.File("missing.png");
    fs::create_directory(folder.File("nothing"));
    const RunOutcome run = RunInProcess({"encode", "-j1", odd, damaged, empty, missing, folder.File("nothing")});
    EXPECT_EQ(run.exitCode, ConverterExit::SomeFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, odd + ": 12x8 is not a power of two on each side (use --pow2)\n" + damaged +
                           ": damaged PNG picture: cut short\n" + empty + ": empty file\n" + missing +
                           ": cannot open\n" + folder.File("nothing") + ": no pictures found\n");
    for (const char* name : {"odd.paa", "cut.paa", "empty.paa", "missing.paa"})
        EXPECT_FALSE(fs::exists(folder.File(name))) << name;

    const RunOutcome resized = RunInProcess({"encode", "--pow2", "--format", "argb4444", "--mips", "1", odd});
    EXPECT_EQ(resized.exitCode, ConverterExit::Success) << resized.err;
    const Bytes texture = ReadBytes(folder.File("odd.paa"));
    TextureLevels levels;
    ASSERT_TRUE(ReadTextureLevels(texture.data(), texture.size(), levels));
    EXPECT_EQ(levels.Type, 0x4444);
    EXPECT_EQ(levels.Count, 1);
    EXPECT_EQ(levels.Levels[0].Width, 16);
    EXPECT_EQ(levels.Levels[0].Height, 8);
}

TEST(EncodeCommand, ManyJobsAsOne) {
    const auto makeTree = [](const TemporaryFolder& folder) {
        for (int i = 0; i < 10; ++i) WritePng(folder, "tree/p" + std::to_string(i) + ".png", 8 << (i % 3), 16, i);
        WriteTga(folder, "tree/p3.tga", 8, 8, 40);  // writes p3.paa too: refused as already written
        WritePng(folder, "tree/odd.png", 6, 8);
        folder.Write("tree/bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0});
        folder.Write("tree/p5.paa", {5});  // exists: refused without -y
        return std::vector<std::string>{folder.File("tree")};
    };
    TemporaryFolder one;
    std::vector<std::string> args = {"encode", "-j", "1"};
    for (const std::string& p : makeTree(one)) args.push_back(p);
    const RunOutcome reference = RunInProcess(args);
    EXPECT_EQ(reference.exitCode, ConverterExit::SomeFailed);
    EXPECT_NE(reference.err.find(one.File("tree/p3.tga") + ": cannot write " + one.File("tree/p3.paa") +
                                 ": already written from " + one.File("tree/p3.png") + " in this run\n"),
              std::string::npos)
        << reference.err;
    for (const char* jobs : {"2", "4", "16"}) {
        SCOPED_TRACE(jobs);
        TemporaryFolder many;
        std::vector<std::string> manyArgs = {"encode", "-j", jobs};
        for (const std::string& p : makeTree(many)) manyArgs.push_back(p);
        const RunOutcome run = RunInProcess(manyArgs);
        EXPECT_EQ(run.exitCode, reference.exitCode);
        const auto relative = [](std::string text, const std::string& root) {
            for (size_t at = text.find(root); at != std::string::npos; at = text.find(root))
                text.erase(at, root.size());
            return text;
        };
        EXPECT_EQ(relative(run.out, many.Path()), relative(reference.out, one.Path()));
        EXPECT_EQ(relative(run.err, many.Path()), relative(reference.err, one.Path()));
        for (const std::string& name : one.Names())
            if (fs::is_regular_file(one.File(name))) {
                EXPECT_EQ(ReadBytes(many.File(name)), ReadBytes(one.File(name))) << name;
            }
    }
}

}  // namespace
