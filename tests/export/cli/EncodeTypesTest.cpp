// ruvoruraz-cli encode and the game's naming rules: the TYPE of a picture's
// name, --type over it, --format and --normal-map over both, a --rules file
// and its refusals, and --list-types.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/TextureFromBytes.h"
#include "encoder/TextureEncoder.h"
#include "export/PngWriter.h"
#include "export/cli/TextureConverter.h"
#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/FileContents.h"
#include "tests/support/TemporaryFolder.h"

// Named: the unity build puts this file beside others with helpers of the
// same names.
namespace encode_types_test {
namespace {

using export_test::ReadBytes;
using export_test::RunInProcess;
using Bytes = std::vector<uint8_t>;
using Outcome = export_test::RunOutcome;
namespace fs = std::filesystem;

// Normals tilted alternately left and right, opaque.
BgraPicture TiltedNormals() {
    BgraPicture p(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = uint8_t(200 + y);
            px[1] = 128;
            px[2] = x % 2 ? 204 : 51;
            px[3] = 255;
        }
    return p;
}

// Black and white pixels in turn, opaque.
BgraPicture Checker() {
    BgraPicture p(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = px[1] = px[2] = (x + y) % 2 ? 255 : 0;
            px[3] = 255;
        }
    return p;
}

std::string WritePng(const TemporaryFolder& folder, const std::string& name, const BgraPicture& picture) {
    Bytes png;
    EXPECT_TRUE(EncodePng(picture.Width, picture.Height, picture.Pixels.data(), [&](const void* data, size_t size) {
        png.insert(png.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }));
    return folder.Write(name, png);
}

Bytes Encoded(const BgraPicture& picture, const TextureEncodeOptions& options) {
    EncodedTexture texture;
    EXPECT_EQ(EncodeTexture(picture, options, texture), EncodeStatus::Encoded) << texture.Problem;
    return texture.Bytes;
}

uint16_t TypeOf(const Bytes& texture) {
    TextureLevels levels;
    EXPECT_TRUE(ReadTextureLevels(texture.data(), texture.size(), levels));
    return levels.Type;
}

// A pixel of level 1 of an ARGB8888 texture of 16x16, away from the edges.
uint8_t Level1Red(const Bytes& texture) {
    Bytes bgra(8 * 8 * 4);
    EXPECT_EQ(DecodeTextureLevel(texture.data(), texture.size(), 1, bgra.data(), bgra.size()), TextureDecode::Decoded);
    return bgra[(4 * 8 + 4) * 4 + 2];
}

TEST(EncodeTypes, TheTypeInTheNamePicksTheTreatment) {
    TemporaryFolder folder;
    const BgraPicture normals = TiltedNormals();
    const std::string typed = WritePng(folder, "wall_nohq.png", normals);
    const std::string plain = WritePng(folder, "wall.png", normals);
    const std::string unknown = WritePng(folder, "wall_unknown.png", normals);
    Outcome run = RunInProcess({"encode", "-j1", typed, plain, unknown});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;

    // A name without a TYPE of the rules: the bytes encode always wrote.
    const Bytes asBefore = Encoded(normals, {});
    EXPECT_EQ(ReadBytes(folder.File("wall.paa")), asBefore);
    EXPECT_EQ(ReadBytes(folder.File("wall_unknown.paa")), asBefore);
    EXPECT_EQ(TypeOf(asBefore), 0xFF01);
    // nohq: normal vectors in DXT5.
    TextureEncodeOptions normal;
    normal.NormalMap = true;
    normal.Type = 0xFF05;
    const Bytes asNormals = Encoded(normals, normal);
    EXPECT_EQ(ReadBytes(folder.File("wall_nohq.paa")), asNormals);
    EXPECT_NE(asNormals, asBefore);

    // --type wins over the name; the file keeps no trace of either.
    run = RunInProcess({"encode", "-y", "--type", "co", typed});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(ReadBytes(folder.File("wall_nohq.paa")), asBefore);
    run = RunInProcess({"encode", "-y", "--type=NOHQ", plain});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(ReadBytes(folder.File("wall.paa")), asNormals);
    run = RunInProcess({"encode", "-y", "--type", "auto", plain});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(ReadBytes(folder.File("wall.paa")), asBefore);

    // --format and --normal-map win over the type's row.
    run = RunInProcess({"encode", "-y", "--format", "dxt1", typed});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    normal.Type = 0xFF01;
    EXPECT_EQ(ReadBytes(folder.File("wall_nohq.paa")), Encoded(normals, normal));
    run = RunInProcess({"encode", "-y", "--normal-map", "--type", "co", typed});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(ReadBytes(folder.File("wall_nohq.paa")), Encoded(normals, normal));
}

TEST(EncodeTypes, ARulesFileReplacesRows) {
    TemporaryFolder folder;
    const std::string picture = WritePng(folder, "c_co.png", Checker());
    Outcome run = RunInProcess({"encode", "--format", "argb8888", picture});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(Level1Red(ReadBytes(folder.File("c_co.paa"))), 188);  // sRGB: the mean of linear light

    const std::string rules =
        folder.Write("rules.txt", {'C', 'O', ' ', 's', 'p', 'a', 'c', 'e', '=', 'l', 'i', 'n', 'e', 'a', 'r', '\n'});
    run = RunInProcess({"encode", "-y", "--rules", rules, "--format", "argb8888", picture});
    ASSERT_EQ(run.exitCode, ConverterExit::Success) << run.err;
    EXPECT_EQ(Level1Red(ReadBytes(folder.File("c_co.paa"))), 128);  // linear: the mean as stored
    run = RunInProcess({"encode", "--rules", rules, "--list-types"});
    EXPECT_EQ(run.exitCode, ConverterExit::Success);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "co\tlinear\tnone\tauto\tcolour");
}

TEST(EncodeTypes, BadRulesAndTypesAreBadUsage) {
    TemporaryFolder folder;
    const std::string picture = WritePng(folder, "c_co.png", Checker());
    const std::string bad = folder.Write("bad.txt", {'c', 'o', '\n', '\n', 'c', 'o', ' ', 'f', 'a', 'd', '=', '1'});
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"encode", "--rules", bad, picture}, bad + ":3: unknown key 'fad' (use space, fade, format or desc)"},
        {{"encode", "--rules", folder.File("none.txt"), picture},
         "--rules " + folder.File("none.txt") + ": no such file"},
        {{"encode", "--rules", folder.Path(), picture}, "--rules " + folder.Path() + ": a folder"},
        {{"encode", "--type", "xx", picture}, "unknown type 'xx' (use auto or a type of --list-types)"},
        {{"encode", "--type", "_co", picture}, "unknown type '_co' (use auto or a type of --list-types)"},
        {{"encode", picture, "--type"}, "--type needs a value"},
        {{"encode", "--rules=", picture}, "--rules needs a file"},
        {{"info", "--list-types"}, "--type, --rules and --list-types belong to encode"},
        {{"extract", "--type", "co", "a.pbo"}, "--type, --rules and --list-types belong to encode"},
    };
    for (const auto& c : cases) {
        const Outcome run = RunInProcess(c.args);
        EXPECT_EQ(run.exitCode, ConverterExit::BadUsage) << c.error;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "ruvoruraz-cli: " + c.error);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(folder.File("c_co.paa")));
}

TEST(EncodeTypes, ListTypesPrintsTheTable) {
    const Outcome run = RunInProcess({"encode", "--list-types"});
    EXPECT_EQ(run.exitCode, ConverterExit::Success);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> types;
    for (size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1) {
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
        types.push_back(line.substr(0, line.find('\t')));
    }
    EXPECT_EQ(types, (std::vector<std::string>{"co", "ca", "mc", "no", "nohq", "novhq", "ns", "nof", "non", "dt", "cdt",
                                               "mco", "as", "sm", "smdi", "lco", "sky"}));
    EXPECT_NE(run.out.find("nof\tnormal\tflat-normal\tdxt5\t"), std::string::npos);
}

}  // namespace
}  // namespace encode_types_test
