// The tag blocks a header holds, as the directory records them in file order.
#include <gtest/gtest.h>

#include <vector>

#include "codec/ContainerLayout.h"
#include "codec/TextureDirectory.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "tests/codec/fixtures/ByteBuilder.h"

namespace {

using ruvo_test::ByteBuilder;
using namespace ContainerLayout;

TextureDirectory DirectoryOf(const std::vector<uint8_t>& file) {
    unTextureLoader loader;
    TextureDirectory directory;
    loader.LoadDirectory(file.data(), int32_t(file.size()), directory);
    return directory;
}

TEST(HeaderTags, EachBlockInFileOrderWithItsValueOrPositions) {
    const std::vector<uint8_t> file = ByteBuilder()
                                          .U16(TextureType::DXT5)
                                          .ValueTag("CGVA", 0x80402010)
                                          .ValueTag("CXAM", 0xFFEEDDCC)
                                          .Tag("XTRA", 3, {1, 2, 3})
                                          .ValueTag("GALF", 2)
                                          .ValueTag("ZIWS", 0x05040302)
                                          .OffsetsTag({100, 200, 0})
                                          .U16(0)
                                          .PadTo(120)
                                          .Data();
    const TextureDirectory d = DirectoryOf(file);
    ASSERT_EQ(d.Tags.size(), 6u);
    const uint32_t names[] = {TagAvgColor, TagMaxColor, FourCC("XTRA"), TagAlphaFlag, TagSwizzle, TagOffsets};
    const uint32_t positions[] = {2, 18, 34, 49, 65, 81};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(d.Tags[i].Name, names[i]) << i;
        EXPECT_EQ(d.Tags[i].Position, positions[i]) << i;
        EXPECT_TRUE(d.Tags[i].Complete) << i;
    }
    EXPECT_EQ(d.Tags[0].Value, 0x80402010u);
    EXPECT_EQ(d.Tags[1].Value, 0xFFEEDDCCu);
    EXPECT_FALSE(d.Tags[2].HasValue);
    EXPECT_EQ(d.Tags[2].Length, 3u);
    EXPECT_EQ(d.Tags[3].Value, 2u);
    EXPECT_EQ(d.Tags[4].Value, 0x05040302u);
    EXPECT_EQ(d.Tags[5].Offsets, (std::vector<uint32_t>{100, 200, 0}));
    EXPECT_EQ(d.Tags[5].Length, 12u);
    EXPECT_EQ(d.FileSize, 120);
}

TEST(HeaderTags, ABlockTheFileCutsShortOrThatEndsTheHeaderIsMarkedSo) {
    // "SFFO" claims 8 positions; the file holds 2.
    const std::vector<uint8_t> cut =
        ByteBuilder().U16(TextureType::DXT1).Text("GGAT").Text("SFFO").U32(32).U32(7).U32(9).PadTo(32, 0xFF).Data();
    const TextureDirectory a = DirectoryOf(cut);
    ASSERT_EQ(a.Tags.size(), 1u);
    EXPECT_FALSE(a.Tags[0].Complete);
    EXPECT_EQ(a.Tags[0].Length, 32u);

    // A block of another name of 128 bytes ends the header.
    const std::vector<uint8_t> oversized =
        ByteBuilder().U16(TextureType::DXT1).Tag("XTRA", 128).U16(0).PadTo(64).Data();
    const TextureDirectory b = DirectoryOf(oversized);
    ASSERT_EQ(b.Tags.size(), 1u);
    EXPECT_FALSE(b.Tags[0].Complete);
}

// A directory read again for a file without tags keeps nothing of the one
// before: no maximum colour, channel sources or level positions.
TEST(HeaderTags, ADirectoryReadAgainKeepsNoValueOfTheFileBefore) {
    const std::vector<uint8_t> tagged = ByteBuilder()
                                            .U16(TextureType::DXT5)
                                            .ValueTag("CXAM", 0xFFEEDDCC)
                                            .ValueTag("ZIWS", 0x05040302)
                                            .OffsetsTag({100, 200, 0})
                                            .U16(0)
                                            .PadTo(120)
                                            .Data();
    const std::vector<uint8_t> plain = ByteBuilder().U16(TextureType::DXT5).U16(0).PadTo(120).Data();
    unTextureLoader loader;
    TextureDirectory directory;
    loader.LoadDirectory(tagged.data(), int32_t(tagged.size()), directory);
    ASSERT_EQ(directory.Header.MaxColor, 0xFFEEDDCCu);
    ASSERT_EQ(directory.Header.MipOffsets[1], 200u);
    loader.LoadDirectory(plain.data(), int32_t(plain.size()), directory);
    EXPECT_TRUE(directory.Tags.empty());
    EXPECT_EQ(directory.Header.MaxColor, 0u);
    EXPECT_EQ(directory.Header.Swizzle, 0u);
    EXPECT_EQ(directory.Header.HasOffsets, 0);
    for (uint32_t offset : directory.Header.MipOffsets) EXPECT_EQ(offset, 0u);
}

}  // namespace
