// The entry point the plugins share: what it refuses before allocating, and
// the same pixels whether a level is decoded on the caller's thread or on
// threads of its own, with two callers at once (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "codec/TextureFromBytes.h"
#include "codec/TextureTypes.h"
#include "tests/codec/fixtures/ByteBuilder.h"

namespace {

using ruvo_test::ByteBuilder;

// A typed DXT5 texture of one level of random blocks (every byte pattern
// decodes), width x height with sides a multiple of 4.
std::vector<uint8_t> RandomDxt5(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> blocks(size_t(width) * height);
    for (uint8_t& byte : blocks) byte = uint8_t(random());
    return ByteBuilder()
        .U16(TextureType::DXT5)
        .U16(0)
        .U16(uint16_t(width))
        .U16(uint16_t(height))
        .U24(uint32_t(blocks.size()))
        .Bytes(blocks)
        .Fill(6)
        .Data();
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& file, int width, int height, unsigned threads) {
    std::vector<uint8_t> bgra(size_t(width) * height * 4, 0xCD);
    EXPECT_EQ(DecodeTextureLevel(file.data(), file.size(), 0, bgra.data(), bgra.size(), threads),
              TextureDecode::Decoded);
    return bgra;
}

TEST(TextureFromBytes, TwoCallersOnThreadsOfTheirOwnGetTheOneThreadPixels) {
    constexpr int Side = 1024;
    const std::vector<uint8_t> first = RandomDxt5(Side, Side, 1), second = RandomDxt5(Side, Side, 2);
    const std::vector<uint8_t> firstAlone = Decode(first, Side, Side, 1), secondAlone = Decode(second, Side, Side, 1);
    std::vector<uint8_t> firstShared, secondShared;
    std::thread one([&] { firstShared = Decode(first, Side, Side, 3); });
    std::thread two([&] { secondShared = Decode(second, Side, Side, 4); });
    one.join();
    two.join();
    EXPECT_TRUE(firstShared == firstAlone);
    EXPECT_TRUE(secondShared == secondAlone);
    EXPECT_FALSE(firstAlone == secondAlone);
}

struct RefusalCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool texture;   // ReadTextureLevels
    uint16_t type;  // what it reports all the same
    TextureDecode decoded;
};

std::vector<RefusalCase> RefusalCases() {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return {
        {"renamed PNG", ByteBuilder().Bytes(png).PadTo(64).Data(), false, TextureType::None,
         TextureDecode::NotATexture},
        {"31 bytes", ByteBuilder().U16(TextureType::DXT1).PadTo(31).Data(), false, TextureType::None,
         TextureDecode::NotATexture},
        // 65535 x 65535 claimed by 40 bytes: above the codec's limit of 2^28 pixels.
        {"huge level", ByteBuilder().U16(TextureType::DXT5).U16(0).U16(0xFFFF).U16(0xFFFF).U24(8).PadTo(40).Data(),
         false, TextureType::DXT5, TextureDecode::NotATexture},
        // The record claims 64 bytes of blocks; the file ends after 8.
        {"cut short", ByteBuilder().U16(TextureType::DXT1).U16(0).U16(8).U16(8).U24(64).Fill(8).PadTo(32).Data(), false,
         TextureType::DXT1, TextureDecode::NotATexture},
        {"palette of 257", ByteBuilder().U16(257).PadTo(64).Data(), false, TextureType::None,
         TextureDecode::NotATexture},
        // An LZO level whose stream is not one.
        {"broken LZO",
         ByteBuilder().U16(TextureType::DXT1).U16(0).U16(0x8000 | 8).U16(8).U24(4).U32(0xFFFFFFFF).PadTo(40).Data(),
         true, TextureType::DXT1, TextureDecode::BadStream},
    };
}

TEST(TextureFromBytes, RefusesWhatIsNoReadableTexture) {
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        TextureLevels levels;
        EXPECT_EQ(ReadTextureLevels(c.bytes.data(), c.bytes.size(), levels), c.texture);
        EXPECT_EQ(levels.Type, c.type);
        std::vector<uint8_t> bgra(8 * 8 * 4, 0xCD);
        EXPECT_EQ(DecodeTextureLevel(c.bytes.data(), c.bytes.size(), 0, bgra.data(), bgra.size()), c.decoded);
    }
}

TEST(TextureFromBytes, WritesNothingIntoABufferTooSmallOrForAMissingLevel) {
    const std::vector<uint8_t> file = RandomDxt5(8, 8, 3);
    std::vector<uint8_t> bgra(8 * 8 * 4 - 1, 0xCD);
    EXPECT_EQ(DecodeTextureLevel(file.data(), file.size(), 0, bgra.data(), bgra.size()), TextureDecode::BufferTooSmall);
    EXPECT_EQ(DecodeTextureLevel(file.data(), file.size(), 1, bgra.data(), bgra.size()), TextureDecode::NoSuchLevel);
    EXPECT_EQ(DecodeTextureLevel(file.data(), file.size(), -1, bgra.data(), bgra.size()), TextureDecode::NoSuchLevel);
    EXPECT_EQ(std::vector<uint8_t>(bgra.size(), 0xCD), bgra);
}

// A texture of one level whose record claims width x height and holds
// `stored` as its stored bytes (the size field says how many), padded to
// the 32 bytes of the smallest texture.
std::vector<uint8_t> Claiming(uint16_t type, uint16_t widthField, uint16_t height, const std::vector<uint8_t>& stored) {
    return ByteBuilder()
        .U16(type)
        .U16(0)
        .U16(widthField)
        .U16(height)
        .U24(uint32_t(stored.size()))
        .Bytes(stored)
        .PadTo(32)
        .Data();
}

// A picture is made of a level only when its stored bytes can fill it, or
// when it is no larger than the hosts' usual limit on a picture (256 MiB):
// a few bytes never cost a host a picture of 1 GiB. Only an LZO level can
// hold more than that (the size field stops at 16 MiB, which LZSS expands
// to 144 MiB at most), so a stream that could fill it still gets its picture. The 33-byte file: 22
// stored bytes, no count DXT1 blocks take, claiming 16384 x 16384.
TEST(TextureFromBytes, AHugeLevelIsWorthAPictureOnlyWhenItsBytesCanFillIt) {
    constexpr uint16_t Lzo = 0x8000;
    const std::vector<uint8_t> tiny33 = Claiming(TextureType::DXT1, 16384, 16384, std::vector<uint8_t>(22, 0x5A));
    ASSERT_EQ(tiny33.size(), 33u);
    // 8192 x 8192 pixels take 256 MiB exactly: within the limit, though all 0.
    const std::vector<uint8_t> atLimit = Claiming(TextureType::DXT1, 8192, 8192, std::vector<uint8_t>(22, 0x5A));
    const std::vector<uint8_t> overLimit = Claiming(TextureType::DXT1, 8192, 8194, std::vector<uint8_t>(22, 0x5A));
    // The end marker alone cannot expand to 16384 x 16384 blocks; 500 KiB
    // of stream could (255 bytes a byte at most), though it expands to less.
    const std::vector<uint8_t> lzoTiny = Claiming(TextureType::DXT1, Lzo | 16384, 16384, {0x11, 0, 0});
    std::vector<uint8_t> lzoRoomy(size_t(16384) * 16384 / 2 / 255 + 1, 0);
    const std::vector<uint8_t> lzoLarge = Claiming(TextureType::DXT1, Lzo | 16384, 16384, lzoRoomy);
    const std::vector<uint8_t> lzoCut(lzoLarge.begin(), lzoLarge.end() - 1);
    // An LZSS stream reaches 9 bytes of pixels for each of its own: 2 bytes
    // reach the 16 of 2 x 2 ARGB8888, never those of 16384 x 16384.
    const std::vector<uint8_t> lzssTiny = Claiming(TextureType::ARGB8888, 16384, 16384, {0x00, 0x00});
    const std::vector<uint8_t> lzssSmall = Claiming(TextureType::ARGB8888, 2, 2, {0x00, 0x00});
    const struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        bool worth;
    } cases[] = {
        {"33 bytes claiming 16384 x 16384 DXT1", tiny33, false},
        {"8192 x 8192, all 0", atLimit, true},
        {"8192 x 8194, all 0", overLimit, false},
        {"an LZO end marker for 16384 x 16384", lzoTiny, false},
        {"an LZO stream that could fill 16384 x 16384", lzoLarge, true},
        {"that stream without its last byte", lzoCut, false},
        {"an LZSS stream of 2 bytes for 16384 x 16384", lzssTiny, false},
        {"an LZSS stream of 2 bytes for 2 x 2", lzssSmall, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LevelWorthAPicture(c.bytes.data(), c.bytes.size(), 0), c.worth);
    }
    EXPECT_FALSE(LevelWorthAPicture(tiny33.data(), tiny33.size(), 1));
    EXPECT_FALSE(LevelWorthAPicture(tiny33.data(), 10, 0));
}

}  // namespace
