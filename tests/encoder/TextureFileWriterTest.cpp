#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "codec/TextureTypes.h"
#include "encoder/TextureFileWriter.h"
#include "tests/encoder/fixtures/LoadedTexture.h"
using encoder_tests::LevelPixels;
using encoder_tests::LoadTextureBytes;

namespace {

// An 8888 level of w x h pixels as a literal-only LZSS stream of one grey value.
StoredLevel GreyLevel(int32_t w, int32_t h, uint8_t grey) {
    StoredLevel level{w, h, {}};
    const size_t bytes = size_t(w) * size_t(h) * 4;
    for (size_t i = 0; i < bytes; ++i) {
        if (i % 8 == 0) level.Bytes.push_back(0xFF);
        level.Bytes.push_back(i % 4 == 3 ? 255 : grey);
    }
    return level;
}

TEST(TextureFileWriter, TypedFileWithoutTags) {
    TextureFile file;
    file.Type = TextureType::ARGB8888;
    file.Levels.push_back({2, 3, {0xAA, 0xBB}});
    const std::vector<uint8_t> expected = {
        0x88, 0x88,                                         // type code
        0x00, 0x00,                                         // palette-count field
        0x02, 0x00, 0x03, 0x00,                             // width, height
        0x02, 0x00, 0x00, 0xAA, 0xBB,                       // 24-bit size, stored bytes
        0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0,  // zeros up to the 32-byte header minimum
        0,    0,    0,    0,    0,    0, 0,
    };
    EXPECT_EQ(WriteTextureFile(file), expected);
}

TEST(TextureFileWriter, PaletteFileLayout) {
    TextureFile file;
    file.Type = TextureType::Palette;
    file.Tags.push_back(ValueTag("GALF", 0x01020304));
    file.Palette = {1, 2, 3, 255, 0, 255};
    file.Levels.push_back({2, 2, {0xFF, 0, 1, 1, 0}});
    const std::vector<uint8_t> expected = {
        'G', 'G', 'A', 'T', 'G', 'A', 'L', 'F',  4, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x02, 0x00,  // palette count
        1,   2,   3,   255, 0,   255,                                                             // entries
        0,   0,   0,   0,                                                                         // skipped bytes
        2,   0,   2,   0,   5,   0,   0,   0xFF, 0, 1, 1, 0,
    };
    EXPECT_EQ(WriteTextureFile(file), expected);
}

TEST(TextureFileWriter, TagsReachTheTextureFields) {
    TextureFile file;
    file.Type = TextureType::ARGB8888;
    file.Tags = {ValueTag("CGVA", 0x11223344), ValueTag("CXAM", 0x55667788), ValueTag("ZIWS", 0x05040302),
                 TagBlock{"XTRA", std::vector<uint8_t>(127, 0x47)},  // unknown name: skipped, at most 127 bytes
                 ValueTag("GALF", 7)};
    file.Levels.push_back(GreyLevel(2, 2, 9));
    const auto texture = LoadTextureBytes(WriteTextureFile(file));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Type, TextureType::ARGB8888);
    EXPECT_EQ(texture->AvgColor, 0x11223344u);
    EXPECT_EQ(texture->MaxColor, 0x55667788u);
    EXPECT_EQ(texture->Swizzle, 0x05040302u);
    EXPECT_EQ(texture->AlphaFlag, 7u);
    ASSERT_EQ(texture->MipCount, 1);
    EXPECT_EQ(LevelPixels(*texture, 0), (std::vector<uint8_t>{9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255}));
}

TEST(TextureFileWriter, OffsetsPointAtEveryLevel) {
    for (uint16_t type : {TextureType::ARGB8888, TextureType::Palette}) {
        TextureFile file;
        file.Type = type;
        file.LevelOffsets = true;
        file.Tags.push_back(ValueTag("GALF", 1));
        if (type == TextureType::Palette) file.Palette = {5, 6, 7};
        // 8888 data for the palette file too: its first n bytes are index 0 or
        // beyond the palette, which is fine for locating levels.
        file.Levels = {GreyLevel(4, 4, 0), GreyLevel(2, 2, 0), GreyLevel(1, 1, 0)};
        const std::vector<uint8_t> bytes = WriteTextureFile(file);
        const auto texture = LoadTextureBytes(bytes);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->HasOffsets, 1);
        // The 1x1 level would end a sequential read; at a stored position it is read.
        ASSERT_EQ(texture->MipCount, 3) << "type " << type;
        for (int i = 0; i < 3; ++i) {
            const uint32_t at = texture->MipOffsets[i];
            ASSERT_LT(at + 7, bytes.size());
            EXPECT_EQ(bytes[at] | (bytes[at + 1] << 8), file.Levels[size_t(i)].Width);
            EXPECT_EQ(bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16),
                      int(file.Levels[size_t(i)].Bytes.size()));
            EXPECT_EQ(texture->Mipmaps[i]->Width, file.Levels[size_t(i)].Width);
        }
        for (int i = 3; i < 16; ++i) EXPECT_EQ(texture->MipOffsets[i], 0u);
        // Levels follow one another with no gap: the last ends the file.
        const StoredLevel& last = file.Levels.back();
        EXPECT_EQ(texture->MipOffsets[2] + 7 + last.Bytes.size(), bytes.size());
    }
}

TEST(TextureFileWriter, SixteenLevelsAreAllRead) {
    TextureFile file;
    file.Type = TextureType::ARGB8888;
    for (int i = 0; i < 16; ++i) file.Levels.push_back(GreyLevel(2 + i, 2, static_cast<uint8_t>(i)));
    for (bool offsets : {false, true}) {
        file.LevelOffsets = offsets;
        const auto texture = LoadTextureBytes(WriteTextureFile(file));
        ASSERT_TRUE(texture);
        ASSERT_EQ(texture->MipCount, 16);
        EXPECT_EQ(texture->Mipmaps[15]->Width, 17);
        EXPECT_EQ(texture->Mipmaps[15]->Data[0], 15);
    }
}

struct BadFileCase {
    std::string name;
    TextureFile file;
};

std::vector<BadFileCase> BadFiles() {
    TextureFile good;
    good.Type = TextureType::ARGB8888;
    good.Levels.push_back(GreyLevel(2, 2, 0));
    std::vector<BadFileCase> cases;
    auto add = [&](const std::string& name, auto change) {
        TextureFile f = good;
        change(f);
        cases.push_back({name, f});
    };
    add("UnknownType", [](TextureFile& f) { f.Type = 0x1234; });
    add("NoType", [](TextureFile& f) { f.Type = 0; });
    add("PaletteOnTypedFile", [](TextureFile& f) { f.Palette = {1, 2, 3}; });
    add("PalettePartEntry", [](TextureFile& f) {
        f.Type = TextureType::Palette;
        f.Palette = {1, 2};
    });
    add("Palette257Entries", [](TextureFile& f) {
        f.Type = TextureType::Palette;
        f.Palette.assign(257 * 3, 1);
    });
    add("TagNameLength", [](TextureFile& f) { f.Tags.push_back({"GAL", {0, 0, 0, 0}}); });
    add("OffsetsAsTag", [](TextureFile& f) { f.Tags.push_back({"SFFO", {0, 0, 0, 0}}); });
    add("ValueTagShort", [](TextureFile& f) { f.Tags.push_back({"GALF", {1, 0}}); });
    add("OtherTag128Bytes", [](TextureFile& f) { f.Tags.push_back({"XTRA", std::vector<uint8_t>(128)}); });
    add("NoLevels", [](TextureFile& f) { f.Levels.clear(); });
    add("SeventeenLevels", [](TextureFile& f) { f.Levels.assign(17, GreyLevel(2, 2, 0)); });
    add("WidthAbove16Bits", [](TextureFile& f) { f.Levels[0].Width = 65536; });
    add("NegativeHeight", [](TextureFile& f) { f.Levels[0].Height = -1; });
    add("SequentialWidthOne", [](TextureFile& f) { f.Levels.push_back(GreyLevel(1, 4, 0)); });
    add("SequentialHeightOne", [](TextureFile& f) { f.Levels[0] = GreyLevel(4, 1, 0); });
    add("StoredSizeAbove24Bits", [](TextureFile& f) { f.Levels[0].Bytes.assign(0x1000000, 0); });
    return cases;
}

TEST(TextureFileWriter, RefusesFilesTheLoaderCouldNotReadBack) {
    for (const BadFileCase& c : BadFiles()) EXPECT_THROW(WriteTextureFile(c.file), std::invalid_argument) << c.name;
}

TEST(TextureFileWriter, LargestStoredSizeStillFits) {
    TextureFile file;
    file.Type = TextureType::ARGB8888;
    file.Levels.push_back({2, 2, std::vector<uint8_t>(0xFFFFFF, 0)});
    const std::vector<uint8_t> bytes = WriteTextureFile(file);
    EXPECT_EQ(bytes[8], 0xFF);
    EXPECT_EQ(bytes[9], 0xFF);
    EXPECT_EQ(bytes[10], 0xFF);
    EXPECT_EQ(bytes.size(), 4u + 7u + 0xFFFFFFu);
}

}  // namespace
