// DXT levels stored as one LZO1X stream (the width field's top bit), and DXT
// levels stored as their whole 4 x 4 blocks: read on both paths, checked,
// refused when broken.
#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/ContainerLayout.h"
#include "codec/LevelReader.h"
#include "codec/TextureDirectory.h"
#include "codec/TextureFromBytes.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "tests/codec/fixtures/Bgra.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LoadedTexture.h"

namespace {

using ruvo_test::Bgra;
using ruvo_test::ByteBuilder;
using ruvo_test::LoadImage;
using ruvo_test::PixelAt;

// The flag is bit 15, 0x8000, and is ORed into a width, so a flagged DXT width has 15 bits left:
// 2048 | Lzo is 0x8800.
constexpr uint16_t Lzo = ContainerLayout::LzoWidthFlag;

// Packs bytes into one LZO1X stream, end marker included, to serve as a level's stored bytes. The
// checks are EXPECT because gtest's ASSERT macros need a function returning void.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes) {
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    // LZO can grow data that does not compress, and random blocks hardly do. The worst case is
    // size + size / 16 + 64 + 3, so 2048 bytes need room for 2243. A smaller buffer could be
    // overrun, as the compressor does not check the output size.
    std::vector<uint8_t> out(bytes.size() + bytes.size() / 16 + 67);
    std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
    lzo_uint length = out.size();
    EXPECT_EQ(lzo1x_999_compress(bytes.data(), bytes.size(), out.data(), &length, work.data()), LZO_E_OK);
    // The compressor has set length to the bytes it wrote. Keeping the slack would put bytes after
    // the end marker, which is one of the broken cases below.
    out.resize(length);
    return out;
}

// Blocks with every index and endpoint varying, so any misplaced byte shows.
std::vector<uint8_t> RandomBlocks(size_t bytes, unsigned seed) {
    // mt19937 yields the same sequence for a seed on every platform, so a failure can be repeated
    // from the seed alone.
    std::mt19937 random(seed);
    std::vector<uint8_t> blocks(bytes);
    for (uint8_t& b : blocks) b = static_cast<uint8_t>(random() >> 7);
    return blocks;
}

// The pixels of every level of a mode-0 load, level by level.
std::vector<std::vector<Bgra>> LevelsOf(const std::vector<uint8_t>& file) {
    const TexturePtr t = LoadImage(file, 0);
    std::vector<std::vector<Bgra>> levels;
    // A failed load gives an empty list and not a crash here. Callers must therefore assert the
    // size before they index a level.
    for (int i = 0; t && i < t->MipCount; ++i) levels.push_back(ruvo_test::Pixels(*t->Mipmaps[i]));
    return levels;
}

// One level shape and the size of its blocks. A 4 x 4 block takes 16 bytes in DXT5, one per pixel,
// and 8 in DXT1, half a byte per pixel: 12 x 8 DXT1 is 6 blocks, 48 bytes.
struct StoredBlocks {
    uint16_t type;
    uint16_t width, height;
    size_t blockBytes;
};

const StoredBlocks Levels[] = {
    {TextureType::DXT5, 64, 32, 64 * 32},
    {TextureType::DXT1, 64, 32, 64 * 32 / 2},
    {TextureType::DXT1, 12, 8, 12 * 8 / 2},
};

TEST(LzoLevel, DecodesAsTheSameBlocksStoredPlainOnBothPaths) {
    for (const StoredBlocks& c : Levels) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        // The width doubles as the seed, so both 64-wide cases start from the same random bytes
        // and the DXT1 one uses the first half of them.
        const std::vector<uint8_t> blocks = RandomBlocks(c.blockBytes, c.width);
        const std::vector<uint8_t> packed = Compress(blocks);
        // The uncompressed load is the reference. The test compares two readings of the same
        // blocks, so it needs no expected pixel values of its own.
        const auto plain = LevelsOf(ByteBuilder().U16(c.type).U16(0).Level(c.width, c.height, blocks).Data());
        ASSERT_EQ(plain.size(), 1u);

        // One after another, and at an "SFFO" position.
        const auto sequential =
            LevelsOf(ByteBuilder().U16(c.type).U16(0).Level(c.width | Lzo, c.height, packed).PadTo(32).Data());
        ASSERT_EQ(sequential.size(), 1u);
        EXPECT_EQ(sequential[0], plain[0]);

        // The byte offset of the level record, which the tag has to name: 2 for the type, 12 + 4
        // for the tag with its single offset, and 2 for the zero field make 20. Adding an offset
        // or a field before the level moves it.
        const uint32_t at = 2 + 12 + 4 + 2;
        const auto placed =
            LevelsOf(ByteBuilder().U16(c.type).OffsetsTag({at}).U16(0).Level(c.width | Lzo, c.height, packed).Data());
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0], plain[0]);
    }
}

TEST(LzoLevel, RecordsTellTheRealWidthAndTheCompression) {
    // 2048 x 4 in DXT1 is 512 blocks of 8 bytes, 4096 bytes before compression.
    const std::vector<uint8_t> packed = Compress(RandomBlocks(2048 * 4 / 2, 1));
    const std::vector<uint8_t> file = ByteBuilder()
                                          .U16(TextureType::DXT1)
                                          .U16(0)
                                          .Level(2048 | Lzo, 4, packed)
                                          .Level(8, 4, RandomBlocks(16, 2))
                                          .PadTo(40)
                                          .Data();
    unTextureLoader loader;
    TextureDirectory directory;
    loader.LoadDirectory(file.data(), int32_t(file.size()), directory);
    ASSERT_EQ(directory.LevelCount, 2);
    EXPECT_EQ(directory.Levels[0].Width, 2048);
    EXPECT_EQ(directory.Levels[0].Compression, LevelCompression::Lzo);
    // StoredSize counts the bytes in the file, not the 4096 they expand to. The second record can
    // be found only by stepping over exactly this many bytes, so the checks on Levels[1] also
    // cover that step.
    EXPECT_EQ(directory.Levels[0].StoredSize, packed.size());
    EXPECT_EQ(directory.Levels[1].Width, 8);
    EXPECT_EQ(directory.Levels[1].Compression, LevelCompression::None);
    EXPECT_EQ(directory.FileSize, int64_t(file.size()));
}

// 32770 is 0x8002, so a reader that stripped the top bit for this type would report width 2. The
// level has no pixel bytes, which is enough here because just the directory is read.
TEST(LzoLevel, OtherTypesKeepTheWholeWidthField) {
    // An ARGB8888 level 32770 pixels wide: its top bit is part of the width.
    const std::vector<uint8_t> file =
        ByteBuilder().U16(TextureType::ARGB8888).U16(0).Level(32770, 2, {}).PadTo(32).Data();
    unTextureLoader loader;
    TextureDirectory directory;
    loader.LoadDirectory(file.data(), int32_t(file.size()), directory);
    ASSERT_EQ(directory.LevelCount, 1);
    EXPECT_EQ(directory.Levels[0].Width, 32770);
    EXPECT_EQ(directory.Levels[0].Compression, LevelCompression::Lzss);
}

// The 1 x 1 level carries a valid stream of one DXT1 block, so a bad stream cannot be what ends
// the list. Were the raw field compared, 32769 would pass the rule and two levels would come back.
TEST(LzoLevel, TheBelowTwoRuleLooksAtTheRealWidth) {
    // Field 0x8001 is width 1: the sequential list ends there.
    const std::vector<uint8_t> packed = Compress(RandomBlocks(8, 3));
    const auto levels = LevelsOf(ByteBuilder()
                                     .U16(TextureType::DXT1)
                                     .U16(0)
                                     .Level(4, 4, RandomBlocks(8, 4))
                                     .Level(1 | Lzo, 1, packed)
                                     .PadTo(40)
                                     .Data());
    EXPECT_EQ(levels.size(), 1u);
}

// Each broken stream makes its level unreadable: the levels before it stay.
TEST(LzoLevel, BrokenStreamsEndTheReadingAtTheirLevel) {
    const std::vector<uint8_t> blocks = RandomBlocks(16 * 16, 5);  // a 16 x 16 DXT5 level
    const std::vector<uint8_t> good = Compress(blocks);
    // An LZO1X stream ends with a three-byte marker. Dropping those bytes leaves the data but not
    // the proof that it is complete.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> garbage = RandomBlocks(good.size(), 6);
    // A well-formed stream of 240 bytes, one DXT5 block less than the 256 the level needs. The
    // fault shows just when the expanded size is compared with the level's.
    const std::vector<uint8_t> shortStream = Compress(std::vector<uint8_t>(blocks.begin(), blocks.end() - 16));
    std::vector<uint8_t> longer = blocks;
    // The extra 16 bytes are zeros, giving 272, one block too many. The expansion has to stop at
    // the level's 256 bytes and report the excess.
    longer.resize(blocks.size() + 16);
    const std::vector<uint8_t> longStream = Compress(longer);
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
    };
    const Case cases[] = {{"cut short", cut},
                          {"bytes after the end", trailing},
                          {"garbage", garbage},
                          {"expands to too few", shortStream},
                          {"expands to too many", longStream},
                          {"empty", {}}};
    const std::vector<uint8_t> top = RandomBlocks(32 * 32, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = ByteBuilder()
                                              .U16(TextureType::DXT5)
                                              .U16(0)
                                              .Level(32, 32, top)
                                              .Level(16 | Lzo, 16, c.stream)
                                              .Level(8, 8, RandomBlocks(64, 8))
                                              .Data();
        const TexturePtr loaded = LoadImage(file, 0);
        ASSERT_TRUE(loaded);
        // The 8 x 8 level behind the broken one is valid, yet it is not loaded either: a count of
        // 1 shows that reading stops and does not skip ahead.
        EXPECT_EQ(loaded->MipCount, 1);

        unTextureLoader loader;
        TextureDirectory directory;
        loader.LoadDirectory(file.data(), int32_t(file.size()), directory);
        // The directory still lists all three levels, since it describes the records and does not
        // expand streams. That is why the broken level can be opened by its index below.
        ASSERT_EQ(directory.LevelCount, 3);
        unFile bytes;
        bytes.OpenMemory(file.data(), int32_t(file.size()));
        LevelReader reader;
        EXPECT_EQ(reader.Open(bytes, directory.Header, directory.Levels[1]), LevelStatus::BadStream);
        // Room for the decoded level at 4 bytes a pixel, 1024 bytes, so the refusal cannot come
        // from a small output buffer.
        std::vector<uint8_t> pixels(16 * 16 * 4);
        EXPECT_EQ(DecodeTextureLevel(file.data(), file.size(), 1, pixels.data(), pixels.size()),
                  TextureDecode::BadStream);
    }
}

TEST(LzoLevel, AStreamTooShortForItsLevelIsRefusedBeforeAnythingIsAllocated) {
    // 16384 x 16384 DXT5 needs 256 MiB of blocks: no 8-byte stream expands that far.
    const std::vector<uint8_t> file = ByteBuilder()
                                          .U16(TextureType::DXT5)
                                          .U16(0)
                                          .Level(16384 | Lzo, 16384, {0x11, 0, 0, 0, 0, 0, 0, 0})
                                          .PadTo(32)
                                          .Data();
    unTextureLoader loader;
    TextureDirectory directory;
    loader.LoadDirectory(file.data(), int32_t(file.size()), directory);
    ASSERT_EQ(directory.LevelCount, 1);
    // The shape is worked out from the header and the record, without the stream's bytes: the
    // stored and the needed size are enough to rule the level out.
    EXPECT_TRUE(ShapeOfLevel(directory.Header, directory.Levels[0]).ImpossibleStream);
    // Adds up the bytes requested and passes each request on to the plain arrays, so the reader
    // would still work if it did allocate.
    struct CountingArrays final : ByteArrays {
        size_t asked = 0;
        ByteArray Acquire(size_t bytes) override {
            asked += bytes;
            return PlainByteArrays().Acquire(bytes);
        }
        void Recycle(ByteArray) override {}
    } arrays;
    unFile bytes;
    bytes.OpenMemory(file.data(), int32_t(file.size()));
    LevelReader reader;
    EXPECT_EQ(reader.Open(bytes, directory.Header, directory.Levels[0], LevelAccess::Whole, arrays),
              LevelStatus::BadStream);
    // The status would be the same if the reader had allocated 256 MiB before failing. This count
    // is what tells an early refusal from a late one.
    EXPECT_EQ(arrays.asked, 0u);
}

// A level below 4 pixels (or not a multiple of 4) stored as its whole
// blocks decodes as those blocks cropped to its sides.
TEST(WholeBlockLevel, DecodesItsBlocksCroppedOnEveryPath) {
    // One DXT1 block: c0 red, c1 blue, rows of indices 0 1 2 3.
    const std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    // Bgra lists blue first, so red has its value in the third place. A full 5-bit channel is
    // expected to decode to 254, not 255.
    const Bgra red{0, 0, 254, 255}, blue{254, 0, 0, 255};
    // One DXT5 block: alpha 255 and 0 with varied indices, colour as above.
    std::vector<uint8_t> dxt5 = {255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
    dxt5.insert(dxt5.end(), dxt1.begin(), dxt1.end());
    struct Case {
        uint16_t type;
        uint16_t width, height;
        std::vector<uint8_t> stored;
    };
    const Case cases[] = {
        {TextureType::DXT1, 2, 2, dxt1}, {TextureType::DXT1, 1, 1, dxt1}, {TextureType::DXT5, 2, 2, dxt5},
        {TextureType::DXT5, 1, 1, dxt5}, {TextureType::DXT5, 3, 2, dxt5},
    };
    for (const Case& c : cases) {
        // The block decoded as a 4 x 4 level: the small level is its corner.
        const auto block = LevelsOf(ByteBuilder().U16(c.type).U16(0).Level(4, 4, c.stored).PadTo(32).Data());
        ASSERT_EQ(block.size(), 1u);
        // The colours are checked for DXT1 alone. In the DXT5 block the second pixel has alpha
        // index 1, which is alpha 0, so it would not equal the opaque blue.
        if (c.type == TextureType::DXT1) {
            EXPECT_EQ(block[0][0], red);
            EXPECT_EQ(block[0][1], blue);
        }
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.width));
        for (const bool lzo : {false, true}) {
            const std::vector<uint8_t> stored = lzo ? Compress(c.stored) : c.stored;
            // Sides below 2 end a sequential list: such levels come through "SFFO".
            const std::vector<uint8_t> file = ByteBuilder()
                                                  .U16(c.type)
                                                  .OffsetsTag({20})
                                                  .U16(0)
                                                  .Level(c.width | (lzo ? Lzo : 0), c.height, stored)
                                                  .PadTo(32)
                                                  .Data();
            const TexturePtr t = LoadImage(file, 0);
            ASSERT_TRUE(t && t->MipCount == 1) << lzo;
            // The block is indexed with a row length of 4 whatever the level's width: in the 3 x 2
            // case, pixel (2, 1) is block entry 6.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    EXPECT_EQ(PixelAt(*t->Mipmaps[0], x, y), block[0][size_t(y * 4 + x)])
                        << lzo << " " << x << "," << y;
            // One guard byte follows the pixels, and the size passed on leaves it out. A 3 x 2
            // level gets 24 bytes plus the guard, so writing the uncropped 4 x 4 block would
            // change it.
            std::vector<uint8_t> pixels(size_t(c.width) * c.height * 4 + 1, 0xCD);
            ASSERT_EQ(DecodeTextureLevel(file.data(), file.size(), 0, pixels.data(), pixels.size() - 1),
                      TextureDecode::Decoded);
            EXPECT_EQ(pixels.back(), 0xCD) << "wrote past the level";
            EXPECT_EQ(0, std::memcmp(pixels.data(), t->Mipmaps[0]->Data.get(), pixels.size() - 1));
        }
    }
}

TEST(WholeBlockLevel, A6x6LevelTakesItsFourBlocksAndOtherCountsKeepTheirRule) {
    // 6 x 6 rounds up to 2 x 2 blocks, 32 bytes in DXT1, the same as 8 x 8. The same bytes can
    // thus be read as both sizes and compared.
    const std::vector<uint8_t> blocks = RandomBlocks(4 * 8, 9);
    const auto whole = LevelsOf(ByteBuilder().U16(TextureType::DXT1).U16(0).Level(6, 6, blocks).PadTo(32).Data());
    const auto aligned = LevelsOf(ByteBuilder().U16(TextureType::DXT1).U16(0).Level(8, 8, blocks).PadTo(32).Data());
    ASSERT_EQ(whole.size(), 1u);
    ASSERT_EQ(aligned.size(), 1u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(whole[0][size_t(y * 6 + x)], aligned[0][size_t(y * 8 + x)]) << x << "," << y;

    // 18 bytes (6 x 6 / 2): today's rule, the one whole block inside them.
    const auto half = LevelsOf(ByteBuilder()
                                   .U16(TextureType::DXT1)
                                   .U16(0)
                                   .Level(6, 6, std::vector<uint8_t>(blocks.begin(), blocks.begin() + 18))
                                   .PadTo(32)
                                   .Data());
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0][0], whole[0][0]);
    // Pixel (5, 5) lies in the fourth block, outside the one that is decoded, and stays zero in
    // all four channels.
    EXPECT_EQ(half[0][5 * 6 + 5], Bgra{});
    // 24 bytes fit neither rule: all zero.
    const auto neither = LevelsOf(ByteBuilder()
                                      .U16(TextureType::DXT1)
                                      .U16(0)
                                      .Level(6, 6, std::vector<uint8_t>(blocks.begin(), blocks.begin() + 24))
                                      .PadTo(32)
                                      .Data());
    // A size that fits no rule does not fail the load: the level is still counted, with blank
    // pixels.
    ASSERT_EQ(neither.size(), 1u);
    for (const Bgra& p : neither[0]) ASSERT_EQ(p, Bgra{});
}

}  // namespace
