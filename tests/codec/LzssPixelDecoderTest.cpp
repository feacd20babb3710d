// The LZSS formats decoded stretch by stretch, widened as they go: the same
// pixels as the whole stream expanded first and widened after, for every
// format, at the window's boundaries, for streams that end early, and for
// levels large enough to be stored around the cache.
#include "codec/LzssPixelDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/LzssExpand.h"
#include "codec/PixelFormatExpansion.h"
#include "codec/TextureTypes.h"
#include "tests/codec/fixtures/LzssStream.h"

namespace {

using ruvo_test::LzssStream;

constexpr uint8_t Canary = 0xA5;

// Expansion of the whole stream, what it does not reach 0, then widening.
std::vector<uint8_t> PlainPixels(uint16_t type, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& src,
                                 int64_t n) {
    const int64_t bytes = type == TextureType::Palette ? n : 2 * n;
    std::vector<uint8_t> expanded(size_t(bytes) + 1, 0);
    int32_t produced = 0;
    if (!src.empty()) LzssExpandCounted(src.data(), expanded.data(), int32_t(src.size()), int32_t(bytes), &produced);
    std::vector<uint8_t> pixels(size_t(4 * n), 0);
    switch (type) {
        case TextureType::ARGB1555: Expand1555(expanded.data(), pixels.data(), n); break;
        case TextureType::ARGB4444: Expand4444(expanded.data(), pixels.data(), n); break;
        case TextureType::IA88: Expand8080(expanded.data(), pixels.data(), n); break;
        default: ExpandPalette(expanded.data(), pixels.data(), produced, palette.data(), palette.size() / 3); break;
    }
    return pixels;
}

// Decodes into a buffer `offset` bytes into an allocation with a canary on
// each side, and checks that neither side was touched.
std::vector<uint8_t> DecodedPixels(uint16_t type, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& src,
                                   int64_t n, size_t offset = 0) {
    std::vector<uint8_t> buffer(offset + size_t(4 * n) + 32, Canary);
    DecodeLzssPixels(type, palette.empty() ? nullptr : palette.data(), uint32_t(palette.size() / 3), src.data(),
                     uint32_t(src.size()), buffer.data() + offset, n);
    for (size_t k = 0; k < offset; ++k) EXPECT_EQ(buffer[k], Canary) << "before the pixels, byte " << k;
    for (size_t k = offset + size_t(4 * n); k < buffer.size(); ++k)
        EXPECT_EQ(buffer[k], Canary) << "past the pixels, byte " << k;
    return std::vector<uint8_t>(buffer.begin() + offset, buffer.begin() + offset + size_t(4 * n));
}

// Runs of repeated bytes and pixels, noise and far references, as pictures
// give; `items` items long.
std::vector<uint8_t> PictureLikeStream(uint32_t seed, int items) {
    std::mt19937 rng(seed);
    LzssStream stream;
    for (int i = 0; i < items; ++i) {
        switch (rng() % 4) {
            case 0: stream.Literal(uint8_t(rng() % 40)); break;
            case 1: stream.Reference(1 + rng() % 2, 3 + rng() % 16); break;
            case 2: stream.Reference(rng() % 4096, 3 + rng() % 16); break;
            default: stream.Reference(2 + 2 * (rng() % 8), 18); break;
        }
    }
    return stream.Bytes();
}

std::vector<uint8_t> GreyPalette(size_t entries) {
    std::vector<uint8_t> palette;
    for (size_t k = 0; k < entries; ++k) palette.insert(palette.end(), {uint8_t(k), uint8_t(255 - k), uint8_t(k * 3)});
    if (entries > 5) palette[15] = 255, palette[16] = 0, palette[17] = 255;  // entry 5: the transparent key
    return palette;
}

const uint16_t LzssWidened[] = {TextureType::ARGB1555, TextureType::ARGB4444, TextureType::IA88, TextureType::Palette};

std::string Name(uint16_t type) {
    switch (type) {
        case TextureType::ARGB1555: return "ARGB1555";
        case TextureType::ARGB4444: return "ARGB4444";
        case TextureType::IA88: return "IA88";
        default: return "Palette";
    }
}

// Level sizes on each side of the window's stretches (16384 expanded bytes
// after the first 4096), for streams that fill the level and for streams
// that end before it, at an odd byte for the two-byte formats.
TEST(LzssPixelDecoder, MatchesExpansionThenWideningAtEveryStretchBoundary) {
    const std::vector<uint8_t> palette = GreyPalette(40);
    const int64_t sizes[] = {0, 1, 7, 8, 9, 2047, 2048, 2049, 10239, 10240, 10241, 20479, 20480, 20481, 45000};
    for (uint16_t type : LzssWidened) {
        for (int64_t n : sizes) {
            for (int items : {60, 9000}) {
                const std::vector<uint8_t> src = PictureLikeStream(uint32_t(n * 7 + items), items);
                ASSERT_EQ(DecodedPixels(type, palette, src, n), PlainPixels(type, palette, src, n))
                    << Name(type) << ", " << n << " pixels, " << items << " items";
            }
        }
    }
}

TEST(LzssPixelDecoder, StreamEndingInsideAPixelLeavesItsSecondByteZero) {
    // Three literals: the second pixel gets only its first byte.
    const std::vector<uint8_t> src = LzssStream().Literal(0xFF).Literal(0xFF).Literal(0x4A).Bytes();
    const std::vector<uint8_t> pixels = DecodedPixels(TextureType::IA88, {}, src, 3);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x4A, 0x4A, 0x4A, 0x00, 0, 0, 0, 0}));
}

TEST(LzssPixelDecoder, PaletteIndicesWithoutAnEntryAreTransparentBlack) {
    const std::vector<uint8_t> src = LzssStream().Literal(0).Literal(2).Literal(5).Literal(1).Bytes();
    for (size_t entries : {size_t(0), size_t(2), size_t(6)}) {
        const std::vector<uint8_t> palette = GreyPalette(entries);
        EXPECT_EQ(DecodedPixels(TextureType::Palette, palette, src, 5),
                  PlainPixels(TextureType::Palette, palette, src, 5))
            << entries << " entries";
    }
    // Entry 5 is the transparent key: alpha 0.
    const std::vector<uint8_t> keyed = DecodedPixels(TextureType::Palette, GreyPalette(6), src, 4);
    EXPECT_EQ(std::vector<uint8_t>(keyed.begin() + 8, keyed.begin() + 12), (std::vector<uint8_t>{255, 0, 255, 0}));
}

// A level of 2^20 pixels and more is stored around the cache (and a palette
// one looked up in pairs): the same pixels, on an aligned destination and
// on one that is not.
TEST(LzssPixelDecoder, LargeLevelsStoredAroundTheCacheGiveTheSamePixels) {
    const std::vector<uint8_t> palette = GreyPalette(256);
    const int64_t n = (int64_t(1) << 20) + 37;
    for (uint16_t type : {TextureType::ARGB4444, TextureType::Palette}) {
        const std::vector<uint8_t> src = PictureLikeStream(uint32_t(type), 200000);
        const std::vector<uint8_t> expected = PlainPixels(type, palette, src, n);
        for (size_t offset : {size_t(0), size_t(4)})
            ASSERT_EQ(DecodedPixels(type, palette, src, n, offset), expected) << Name(type) << " at offset " << offset;
    }
}

}  // namespace
