// What a file says about itself: info --json's file size, tags and level
// compression, read back by a strict JSON reader; and the real sides of an
// LZO level in the text output.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LzssStream.h"
#include "tests/export/cli/InProcessRun.h"
#include "tests/export/fixtures/LzoTextures.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/StrictJson.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
using ruvo_test::ByteBuilder;
using ruvo_test::JsonValue;
using ruvo_test::ReadStrictJson;

JsonValue InfoOf(const std::string& texture) {
    const RunOutcome run = RunInProcess({"info", "--json", texture});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
    return ReadStrictJson(run.out);
}

// The members of a tag object, in order, each as "key=value" with strings
// bare and lists as written.
std::string Describe(const JsonValue& tag) {
    std::string text;
    for (const auto& [key, value] : tag.Members) {
        if (!text.empty()) text += ' ';
        text += key + '=';
        if (value.Kind == JsonValue::Type::String) {
            text += value.Text;
        } else if (value.Kind == JsonValue::Type::Array) {
            text += '[';
            for (size_t i = 0; i < value.Items.size(); ++i) text += (i ? "," : "") + value.Items[i].Text;
            text += ']';
        } else if (value.Kind == JsonValue::Type::Boolean) {
            text += value.Boolean ? "true" : "false";
        } else {
            text += value.Text;
        }
    }
    return text;
}

// Two levels found through "SFFO": the top one an LZO stream of 64 x 64
// DXT5 blocks, the next 32 x 32 stored plain. Before them every kind of
// tag, one of a name that is not UTF-8.
TEST(InfoTags, EveryTagInFileOrderWithWhatItMeansAndEachLevelsCompression) {
    const Bytes top = LzoStream(RandomBlocks(true, 64, 64, 1)), next = RandomBlocks(true, 32, 32, 2);
    ByteBuilder file;
    file.U16(0xFF05)
        .ValueTag("CGVA", 0x80102030)
        .ValueTag("CXAM", 0xFFFEFDFC)
        .ValueTag("GALF", 2)
        .Tag("ZIWS", 4, {5, 0, 9, 255})
        .Tag(
            "\xff\x01"
            "AB",
            3, {7, 7, 7});
    const size_t offsets = file.Size();
    file.OffsetsTag(std::vector<uint32_t>(16, 0)).U16(0);
    const uint32_t first = uint32_t(file.Size());
    file.Level(64 | 0x8000, 64, top);
    const uint32_t second = uint32_t(file.Size());
    file.Level(32, 32, next).U16(0);
    file.PatchU32(offsets + 12, first).PatchU32(offsets + 16, second);
    TemporaryFolder folder;
    const std::string texture = folder.Write("tags.paa", file.Data());

    const JsonValue info = InfoOf(texture);
    EXPECT_EQ(info["path"].String(), texture);
    EXPECT_EQ(info["format"].String(), "DXT5");
    EXPECT_EQ(info["fileSize"].Integer(), int64_t(file.Size()));
    const JsonValue& tags = info["tags"];
    ASSERT_EQ(tags.Items.size(), 6u);
    const std::string positions =
        "[" + std::to_string(first) + "," + std::to_string(second) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
    const std::string expected[] = {
        "name=CGVA length=4 colour=#80102030",
        "name=CXAM length=4 colour=#FFFEFDFC",
        "name=GALF length=4 alphaMode=cut-out",
        "name=ZIWS length=4 channelSources=[5,0,9,255]",
        "name=\xef\xbf\xbd\x01"
        "AB nameHex=ff014142 length=3",
        "name=SFFO length=64 levelPositions=" + positions,
    };
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Describe(tags[i]), expected[i]) << i;

    const JsonValue& levels = info["levels"];
    ASSERT_EQ(levels.Items.size(), 2u);
    EXPECT_EQ(Describe(levels[0]), "width=64 height=64 storedSize=" + std::to_string(top.size()) + " compression=lzo");
    EXPECT_EQ(Describe(levels[1]), "width=32 height=32 storedSize=1024 compression=none");

    // The text line shows the real sides too.
    const RunOutcome text = RunInProcess({"info", texture});
    EXPECT_EQ(text.out, texture + "\tDXT5\t64x64\t2\t0\n");
}

TEST(InfoTags, AlphaModesAndLzssLevels) {
    TemporaryFolder folder;
    const struct {
        uint32_t value;
        const char* meaning;
    } modes[] = {{1, "alphaMode=interpolated"}, {0, "alphaMode=0"}, {7, "alphaMode=7"}, {0x10002, "alphaMode=65538"}};
    for (const auto& mode : modes) {
        const Bytes bgra = DistinctBgra(4, 4);
        const std::string texture = folder.Write("a.paa", ByteBuilder()
                                                              .U16(0x8888)
                                                              .ValueTag("GALF", mode.value)
                                                              .U16(0)
                                                              .Level(4, 4, ruvo_test::LiteralStream(bgra))
                                                              .U16(0)
                                                              .Data());
        const JsonValue info = InfoOf(texture);
        ASSERT_EQ(info["tags"].Items.size(), 1u);
        EXPECT_EQ(Describe(info["tags"][0]), std::string("name=GALF length=4 ") + mode.meaning);
        EXPECT_EQ(info["levels"][0]["compression"].String(), "lzss");
    }
    const JsonValue palette = InfoOf(RUVO_SAMPLES_DIR "/glass_palette.pac");
    EXPECT_TRUE(palette["tags"].Items.empty());
    EXPECT_EQ(palette["fileSize"].Integer(), 4827);
    EXPECT_EQ(palette["levels"][2]["compression"].String(), "lzss");
}

// A level found through "SFFO" lies inside an earlier block, so the file
// can end inside a tag and still hold a level: the tag says it is cut
// short, with what the file holds of it.
TEST(InfoTags, ATagTheFileCutsShortSaysSo) {
    const auto withLevelInside = [](ByteBuilder& file) {
        file.U16(0xFF01).Tag("ABCD", 15).Level(4, 4, Bytes(8, 0x33));  // the record lies at 14
    };
    ByteBuilder cutInOffsets;
    withLevelInside(cutInOffsets);
    cutInOffsets.Tag("SFFO", 64).U32(14).U32(0);  // 2 of 16 entries
    ByteBuilder cutInLength;
    withLevelInside(cutInLength);
    cutInLength.OffsetsTag({14}).Text("GGATGALF").U16(4);
    ByteBuilder cutInValue;
    withLevelInside(cutInValue);
    cutInValue.OffsetsTag({14}).Text("GGATCGVA").U32(4).U16(0x1234);
    ByteBuilder longBody;  // a block longer than the reader skips ends the header; the file holds it all
    withLevelInside(longBody);
    longBody.OffsetsTag({14}).Tag("LONG", 200, Bytes(200, 1));
    const struct {
        const char* name;
        Bytes bytes;
        const char* last;
    } cases[] = {
        {"offsets", cutInOffsets.Data(), "name=SFFO length=64 levelPositions=[14,0] cutShort=true"},
        {"length", cutInLength.Data(), "name=GALF cutShort=true"},
        {"value", cutInValue.Data(), "name=CGVA length=4 cutShort=true"},
        {"long", longBody.Data(), "name=LONG length=200"},
    };
    TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonValue info = InfoOf(folder.Write("cut.paa", c.bytes));
        const JsonValue& tags = info["tags"];
        ASSERT_FALSE(tags.Items.empty());
        EXPECT_EQ(Describe(tags[0]), "name=ABCD length=15");
        EXPECT_EQ(Describe(tags.Items.back()), c.last);
        EXPECT_EQ(info["levels"].Items.size(), 1u);
    }
}

TEST(StrictJson, RefusesWhatIsNotStrictJson) {
    const char* bad[] = {
        "{\"a\":1,}", "{\"a\":1}x", "{\"a\":01}",    "{\"a\":1,\"a\":2}",
        "[\"\x01\"]", "[\"\xc3\"]", "[\"\\ud800\"]", "{a:1}",
        "[1 2]",      "",           "[.5]",
    };
    for (const char* text : bad) EXPECT_THROW(ReadStrictJson(text), std::runtime_error) << text;
    const JsonValue good = ReadStrictJson(" {\"a\":[1,-2.5e3,true,null,\"\\u00e9\\ud83d\\ude00\"]} ");
    EXPECT_EQ(good["a"][4].String(), "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(good["a"][0].Integer(), 1);
    EXPECT_THROW(good["a"][1].Integer(), std::runtime_error);
}

}  // namespace
