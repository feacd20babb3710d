#include "codec/DxtDecoders.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "codec/ChannelExpansion.h"
#include "codec/TextureTypes.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define RUVO_DXT_SSSE3 1
#include <immintrin.h>
#endif

uint32_t Rgb565To888(uint16_t value) {
    const uint32_t r = (value >> 11) & 0x1F;
    const uint32_t g = (value >> 5) & 0x3F;
    const uint32_t b = value & 0x1F;
    return Expand5(r) * 65536u + Expand6(g) * 256u + Expand5(b);
}

namespace {

inline uint32_t Load16(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8); }
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // little-endian host
}

// The four BGRA colours of a colour block, as little-endian words.
inline void BlockColours(const uint8_t* block, bool threeColourAllowed, uint32_t colours[4]) {
    const uint32_t c0 = Load16(block);
    const uint32_t c1 = Load16(block + 2);
    const uint32_t e0 = Rgb565To888(static_cast<uint16_t>(c0));
    const uint32_t e1 = Rgb565To888(static_cast<uint16_t>(c1));
    const uint32_t b0 = e0 & 0xFF, g0 = (e0 >> 8) & 0xFF, r0 = (e0 >> 16) & 0xFF;
    const uint32_t b1 = e1 & 0xFF, g1 = (e1 >> 8) & 0xFF, r1 = (e1 >> 16) & 0xFF;
    colours[0] = 0xFF000000u | e0;
    colours[1] = 0xFF000000u | e1;
    if (threeColourAllowed && c0 <= c1) {
        colours[2] = 0xFF000000u | (((r0 + r1) / 2) << 16) | (((g0 + g1) / 2) << 8) | ((b0 + b1) / 2);
        colours[3] = 0;
    } else {
        colours[2] =
            0xFF000000u | (((2 * r0 + r1 + 1) / 3) << 16) | (((2 * g0 + g1 + 1) / 3) << 8) | ((2 * b0 + b1 + 1) / 3);
        colours[3] =
            0xFF000000u | (((r0 + 2 * r1 + 1) / 3) << 16) | (((g0 + 2 * g1 + 1) / 3) << 8) | ((b0 + 2 * b1 + 1) / 3);
    }
}

inline void AlphaTable(uint32_t a0, uint32_t a1, uint32_t a[8]) {
    a[0] = a0;
    a[1] = a1;
    if (a0 > a1) {
        for (uint32_t k = 1; k <= 6; ++k) a[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
    } else {
        for (uint32_t k = 1; k <= 4; ++k) a[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
        a[6] = 0;
        a[7] = 255;
    }
}

// Decodes a block's 16 pixels into a 4x4 tile of words.
struct Tile {
    uint32_t Px[16];
};

inline void DecodeDxt1Tile(const uint8_t* block, bool threeColour, Tile& tile) {
    uint32_t colours[4];
    BlockColours(block, threeColour, colours);
    const uint32_t indices = Load32(block + 4);
    for (int k = 0; k < 16; ++k) tile.Px[k] = colours[(indices >> (2 * k)) & 3];
}

inline void DecodeDxt5Tile(const uint8_t* block, Tile& tile) {
    uint32_t alpha[8];
    AlphaTable(block[0], block[1], alpha);
    uint64_t alphaBits = 0;
    for (int i = 0; i < 6; ++i) alphaBits |= uint64_t(block[2 + i]) << (8 * i);
    uint32_t colours[4];
    BlockColours(block + 8, false, colours);
    for (auto& c : colours) c &= 0x00FFFFFFu;
    const uint32_t indices = Load32(block + 12);
    for (int k = 0; k < 16; ++k)
        tile.Px[k] = colours[(indices >> (2 * k)) & 3] | (alpha[(alphaBits >> (3 * k)) & 7] << 24);
}

inline void StoreRow(uint8_t* to, const uint32_t* from, int count) {
    std::memcpy(to, from, static_cast<size_t>(count) * 4);
}

#if RUVO_DXT_SSSE3
// Whole-level decoders for block-aligned levels whose size matches, built
// for SSSE3 and chosen at run time. A block's four colours sit in one
// register as 16 bytes, and each row of four pixels is one byte shuffle of
// them, its control read from a table indexed by the row's index byte.
// Every value matches the scalar rules: the endpoint channels use the
// high-half products checked below, the divisions by 3, 5 and 7 the
// reciprocals checked below, over the whole range of their operands.

constexpr bool HighHalfExpands(uint32_t bits, uint32_t shift, uint32_t scale) {
    for (uint32_t v = 0; v < (1u << bits); ++v) {
        const uint32_t expected = bits == 5 ? Expand5(v) : Expand6(v);
        if ((((v << shift) * scale) >> 16) != expected) return false;
    }
    return true;
}
static_assert(HighHalfExpands(5, 11, 263) && HighHalfExpands(6, 5, 8274));

constexpr bool HighHalfDivides(uint32_t divisor, uint32_t scale, uint32_t largest) {
    for (uint32_t x = 0; x <= largest; ++x)
        if (((x * scale) >> 16) != x / divisor) return false;
    return true;
}
static_assert(HighHalfDivides(3, 21846, 3 * 255 + 1) && HighHalfDivides(5, 13108, 1277) &&
              HighHalfDivides(7, 9363, 7 * 255 + 3));

struct ShuffleTable {
    alignas(16) uint8_t Row[256][16];
};

// For each index byte: pixel j of the row takes bytes 4k..4k+3 of the colour
// register, k being its 2-bit index.
constexpr ShuffleTable MakeColourShuffles() {
    ShuffleTable t{};
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t j = 0; j < 4; ++j)
            for (uint32_t b = 0; b < 4; ++b) t.Row[v][4 * j + b] = static_cast<uint8_t>(4 * ((v >> (2 * j)) & 3) + b);
    return t;
}
constexpr ShuffleTable ColourShuffles = MakeColourShuffles();

__attribute__((target("ssse3"))) inline __m128i Shuffle(__m128i v, const uint8_t* control) {
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(control)));
}

// The four colours of a colour block whose endpoints are the low 32 bits of
// `endpoints`, as B, G, R, A bytes: colour 0 to 3 in bytes 0-3 to 12-15.
// alpha is the alpha lane of colours 0 and 1 (255 for DXT1, 0 for DXT5).
template <bool ThreeColourAllowed>
__attribute__((target("ssse3"))) inline __m128i ColourRegister(__m128i endpoints, uint32_t words, short alpha) {
    const __m128i fieldMask =
        _mm_setr_epi16(0x001F, 0x07E0, static_cast<short>(0xF800), 0, 0x001F, 0x07E0, static_cast<short>(0xF800), 0);
    const __m128i fieldShift = _mm_setr_epi16(2048, 1, 1, 0, 2048, 1, 1, 0);
    const __m128i fieldScale = _mm_setr_epi16(263, 8274, 263, 0, 263, 8274, 263, 0);
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, alpha, 0, 0, 0, alpha);
    // c0 c0 c0 c0 c1 c1 c1 c1, then each lane's field moved to the top bits
    // and scaled: blue, green, red, alpha of both endpoints.
    __m128i x = _mm_unpacklo_epi16(endpoints, endpoints);
    x = _mm_unpacklo_epi32(x, x);
    __m128i e = _mm_mulhi_epu16(_mm_mullo_epi16(_mm_and_si128(x, fieldMask), fieldShift), fieldScale);
    e = _mm_or_si128(e, alphaLanes);
    const __m128i swapped = _mm_shuffle_epi32(e, _MM_SHUFFLE(1, 0, 3, 2));
    // (2 c0 + c1 + 1) / 3 and (c0 + 2 c1 + 1) / 3.
    const __m128i thirds = _mm_mulhi_epu16(
        _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(e, e), swapped), _mm_set1_epi16(1)), _mm_set1_epi16(21846));
    __m128i upper = thirds;
    if constexpr (ThreeColourAllowed) {
        // (c0 + c1) / 2, then transparent black.
        const __m128i half = _mm_move_epi64(_mm_srli_epi16(_mm_add_epi16(e, swapped), 1));
        const uint32_t c0 = words & 0xFFFF, c1 = words >> 16;
        const __m128i useHalf = _mm_set1_epi32(c0 <= c1 ? -1 : 0);
        upper = _mm_or_si128(_mm_and_si128(useHalf, half), _mm_andnot_si128(useHalf, thirds));
    }
    return _mm_packus_epi16(e, upper);
}

template <bool ThreeColourAllowed>
__attribute__((target("ssse3"))) void DecodeDxt1Level(const uint8_t* data, uint8_t* out, uint32_t width,
                                                      uint32_t height) {
    const size_t rowBytes = size_t(width) * 4;
    const uint8_t* block = data;
    for (uint32_t y = 0; y < height; y += 4) {
        uint8_t* row0 = out + size_t(y) * rowBytes;
        for (uint32_t x = 0; x < width; x += 4, block += 8) {
            const uint32_t words = Load32(block);
            const __m128i colours =
                ColourRegister<ThreeColourAllowed>(_mm_cvtsi32_si128(static_cast<int>(words)), words, 255);
            const uint32_t indices = Load32(block + 4);
            uint8_t* p = row0 + size_t(x) * 4;
            for (int r = 0; r < 4; ++r, p += rowBytes)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                                 Shuffle(colours, ColourShuffles.Row[(indices >> (8 * r)) & 0xFF]));
        }
    }
}

__attribute__((target("ssse3"))) void DecodeDxt5Level(const uint8_t* data, uint8_t* out, uint32_t width,
                                                      uint32_t height) {
    // Alpha table lanes: a[k] = (w0 a0 + w1 a1 + bias) / divisor, for both
    // modes; in the five-value mode a[6] = 2 / 5 = 0 and a[7] = 1277 / 5 = 255.
    const __m128i sevenW0 = _mm_setr_epi16(7, 0, 6, 5, 4, 3, 2, 1);
    const __m128i sevenW1 = _mm_setr_epi16(0, 7, 1, 2, 3, 4, 5, 6);
    const __m128i fiveW0 = _mm_setr_epi16(5, 0, 4, 3, 2, 1, 0, 0);
    const __m128i fiveW1 = _mm_setr_epi16(0, 5, 1, 2, 3, 4, 0, 0);
    const __m128i fiveBias = _mm_setr_epi16(2, 2, 2, 2, 2, 2, 2, 1277);
    // Broadcast of byte 0 and of byte 1 into 16-bit lanes.
    const __m128i takeA0 = _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1);
    const __m128i takeA1 = _mm_setr_epi8(1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1);
    // Pixel k's 3-bit index lies in the 16-bit word at byte 2 + 3k / 8, at
    // bit 3k % 8; multiplying by 2^(13 - 3k % 8) lifts it to bits 13-15.
    const __m128i wordsLow = _mm_setr_epi8(2, 3, 2, 3, 2, 3, 3, 4, 3, 4, 3, 4, 4, 5, 4, 5);
    const __m128i wordsHigh = _mm_setr_epi8(5, 6, 5, 6, 5, 6, 6, 7, 6, 7, 6, 7, 7, 8, 7, 8);
    const __m128i lift = _mm_setr_epi16(1 << 13, 1 << 10, 1 << 7, 1 << 12, 1 << 9, 1 << 6, 1 << 11, 1 << 8);
    // Row r's four alpha bytes to the alpha positions, zero elsewhere.
    const __m128i spread[4] = {
        _mm_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3),
        _mm_setr_epi8(-1, -1, -1, 4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7),
        _mm_setr_epi8(-1, -1, -1, 8, -1, -1, -1, 9, -1, -1, -1, 10, -1, -1, -1, 11),
        _mm_setr_epi8(-1, -1, -1, 12, -1, -1, -1, 13, -1, -1, -1, 14, -1, -1, -1, 15),
    };

    const size_t rowBytes = size_t(width) * 4;
    const uint8_t* block = data;
    for (uint32_t y = 0; y < height; y += 4) {
        uint8_t* row0 = out + size_t(y) * rowBytes;
        for (uint32_t x = 0; x < width; x += 4, block += 16) {
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));

            const __m128i a0 = _mm_shuffle_epi8(raw, takeA0);
            const __m128i a1 = _mm_shuffle_epi8(raw, takeA1);
            const __m128i seven =
                _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a0, sevenW0), _mm_mullo_epi16(a1, sevenW1)),
                                              _mm_set1_epi16(3)),
                                _mm_set1_epi16(9363));
            const __m128i five = _mm_mulhi_epu16(
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a0, fiveW0), _mm_mullo_epi16(a1, fiveW1)), fiveBias),
                _mm_set1_epi16(13108));
            const __m128i sevenMode = _mm_cmpgt_epi16(a0, a1);
            const __m128i table16 = _mm_or_si128(_mm_and_si128(sevenMode, seven), _mm_andnot_si128(sevenMode, five));
            const __m128i alphaTable = _mm_packus_epi16(table16, table16);

            const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_shuffle_epi8(raw, wordsLow), lift), 13);
            const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_shuffle_epi8(raw, wordsHigh), lift), 13);
            const __m128i alpha = _mm_shuffle_epi8(alphaTable, _mm_packus_epi16(low, high));

            const uint32_t words = Load32(block + 8);
            const __m128i colours = ColourRegister<false>(_mm_srli_si128(raw, 8), words, 0);
            const uint32_t indices = Load32(block + 12);
            uint8_t* p = row0 + size_t(x) * 4;
            for (int r = 0; r < 4; ++r, p += rowBytes) {
                const __m128i rgb = Shuffle(colours, ColourShuffles.Row[(indices >> (8 * r)) & 0xFF]);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(rgb, _mm_shuffle_epi8(alpha, spread[r])));
            }
        }
    }
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Decodes a block-aligned level whose size matches into `out`; false when
// this machine has no faster routine than the tile-by-tile walk.
using LevelDecoder = bool (*)(const uint8_t* data, uint8_t* out, uint32_t width, uint32_t height);

// Writes pixel rows 4 * firstBlockRow up to 4 * endBlockRow (within the
// level) into `band`, which starts at row 4 * firstBlockRow, from `data`, the
// stored bytes from the band's first block on (read only when `size` is the
// level's expected size). Bands of block rows touch disjoint rows of the
// level and disjoint blocks.
template <int BlockBytes, typename DecodeTile>
void DecodeBlockRows(const uint8_t* data, int32_t width, int32_t height, uint32_t size, int64_t expected,
                     DecodeTile decode, LevelDecoder decodeLevel, uint8_t* band, uint32_t firstBlockRow,
                     uint32_t endBlockRow, bool zeroed) {
    if (width <= 0 || height <= 0) return;
    const uint32_t blocksAcross = (uint32_t(width) + 3) / 4;
    const uint32_t blocksDown = (uint32_t(height) + 3) / 4;
    endBlockRow = std::min(endBlockRow, blocksDown);
    if (firstBlockRow >= endBlockRow) return;
    const size_t rowBytes = size_t(width) * 4;
    const uint32_t firstRow = firstBlockRow * 4;
    const uint32_t endRow = std::min<uint32_t>(endBlockRow * 4, uint32_t(height));
    const bool aligned = width % 4 == 0 && height % 4 == 0;
    const bool wholeBlocks = int64_t(size) == int64_t(blocksAcross) * blocksDown * BlockBytes;
    const bool matches = int64_t(size) == expected || wholeBlocks;

    // Only a level whose every pixel lies in a stored block has every pixel
    // written; a band already zeroed needs nothing more.
    if (!zeroed && (!matches || !(aligned || wholeBlocks))) std::memset(band, 0, size_t(endRow - firstRow) * rowBytes);
    if (!matches) return;

    if (aligned && decodeLevel(data, band, uint32_t(width), endRow - firstRow)) return;

    // Only whole blocks inside the stored bytes (a level whose sides are not
    // multiples of 4 may store fewer bytes than its blocks take), each
    // cropped to the level.
    const uint64_t firstBlock = uint64_t(firstBlockRow) * blocksAcross;
    const uint64_t available = std::min<uint64_t>(size / BlockBytes, uint64_t(blocksAcross) * endBlockRow);
    Tile tile;
    const uint8_t* block = data;
    uint32_t bx = 0, by = firstBlockRow;
    for (uint64_t b = firstBlock; b < available; ++b, block += BlockBytes) {
        decode(block, tile);
        const uint32_t x = bx * 4, y = by * 4;
        uint8_t* dst = band + size_t(y - firstRow) * rowBytes + size_t(x) * 4;
        if (aligned) {
            StoreRow(dst, tile.Px, 4);
            StoreRow(dst + rowBytes, tile.Px + 4, 4);
            StoreRow(dst + 2 * rowBytes, tile.Px + 8, 4);
            StoreRow(dst + 3 * rowBytes, tile.Px + 12, 4);
        } else {
            const int cols = static_cast<int>(std::min<uint32_t>(4, uint32_t(width) - x));
            const int rows = static_cast<int>(std::min<uint32_t>(4, uint32_t(height) - y));
            for (int i = 0; i < rows; ++i) StoreRow(dst + size_t(i) * rowBytes, tile.Px + 4 * i, cols);
        }
        if (++bx == blocksAcross) {
            bx = 0;
            ++by;
        }
    }
}

// A new buffer for the level, or null when it is too large or cannot be allocated.
std::unique_ptr<uint8_t[]> NewLevelBuffer(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return nullptr;
    const int64_t pixels = int64_t(width) * height;
    if (pixels > MaxLevelPixels) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[pixels > 0 ? static_cast<size_t>(pixels) * 4 : 1]);
}

int64_t ExpectedDxt1Bytes(int32_t width, int32_t height) { return (int64_t(width) * height) / 2; }
int64_t ExpectedDxt5Bytes(int32_t width, int32_t height) { return int64_t(width) * height; }
int64_t WholeBlockBytes(bool dxt5, int32_t width, int32_t height) {
    return int64_t((uint32_t(width) + 3) / 4) * ((uint32_t(height) + 3) / 4) * (dxt5 ? 16 : 8);
}

bool FastDxt1Level(const uint8_t* data, uint8_t* out, uint32_t width, uint32_t height) {
#if RUVO_DXT_SSSE3
    if (HasSsse3()) {
        DecodeDxt1Level<false>(data, out, width, height);
        return true;
    }
#endif
    (void)data, (void)out, (void)width, (void)height;
    return false;
}

bool FastDxt1LevelThreeColour(const uint8_t* data, uint8_t* out, uint32_t width, uint32_t height) {
#if RUVO_DXT_SSSE3
    if (HasSsse3()) {
        DecodeDxt1Level<true>(data, out, width, height);
        return true;
    }
#endif
    (void)data, (void)out, (void)width, (void)height;
    return false;
}

bool FastDxt5Level(const uint8_t* data, uint8_t* out, uint32_t width, uint32_t height) {
#if RUVO_DXT_SSSE3
    if (HasSsse3()) {
        DecodeDxt5Level(data, out, width, height);
        return true;
    }
#endif
    (void)data, (void)out, (void)width, (void)height;
    return false;
}

}  // namespace

uint32_t DxtBlockRows(int32_t height) { return height > 0 ? (uint32_t(height) + 3) / 4 : 0; }

bool DxtSizeDecodes(bool dxt5, int32_t width, int32_t height, uint64_t size) {
    if (width <= 0 || height <= 0) return false;
    return int64_t(size) == (dxt5 ? ExpectedDxt5Bytes(width, height) : ExpectedDxt1Bytes(width, height)) ||
           int64_t(size) == WholeBlockBytes(dxt5, width, height);
}

uint64_t DxtWholeBlockBytes(bool dxt5, int32_t width, int32_t height) {
    return width > 0 && height > 0 ? uint64_t(WholeBlockBytes(dxt5, width, height)) : 0;
}

void DecodeDXT1Band(const uint8_t* data, uint8_t flag, int32_t width, int32_t height, uint32_t size, uint8_t* band,
                    uint32_t firstBlockRow, uint32_t endBlockRow, bool zeroed) {
    const bool threeColour = flag != 0;
    DecodeBlockRows<8>(
        data, width, height, size, ExpectedDxt1Bytes(width, height),
        [threeColour](const uint8_t* block, Tile& tile) { DecodeDxt1Tile(block, threeColour, tile); },
        threeColour ? FastDxt1LevelThreeColour : FastDxt1Level, band, firstBlockRow, endBlockRow, zeroed);
}

void DecodeDXT5Band(const uint8_t* data, int32_t width, int32_t height, uint32_t size, uint8_t* band,
                    uint32_t firstBlockRow, uint32_t endBlockRow, bool zeroed) {
    DecodeBlockRows<16>(
        data, width, height, size, ExpectedDxt5Bytes(width, height),
        [](const uint8_t* block, Tile& tile) { DecodeDxt5Tile(block, tile); }, FastDxt5Level, band, firstBlockRow,
        endBlockRow, zeroed);
}

bool DxtBandBytes(bool dxt5, int32_t width, int32_t height, uint32_t size, uint32_t firstBlockRow, uint32_t endBlockRow,
                  uint64_t& offset, uint64_t& length) {
    offset = length = 0;
    if (!DxtSizeDecodes(dxt5, width, height, size)) return false;
    const uint64_t blockBytes = dxt5 ? 16 : 8;
    const uint64_t rowBytes = uint64_t((uint32_t(width) + 3) / 4) * blockBytes;
    // The decoder reads whole blocks only, and none past the stored bytes.
    const uint64_t whole = size / blockBytes * blockBytes;
    endBlockRow = std::min(endBlockRow, DxtBlockRows(height));
    firstBlockRow = std::min(firstBlockRow, endBlockRow);
    offset = std::min(firstBlockRow * rowBytes, whole);
    length = std::min(endBlockRow * rowBytes, whole) - offset;
    return true;
}

namespace {

// Where block row firstBlockRow starts in the whole level's buffer; null
// when that row lies past the level (nothing is written then).
uint8_t* BandOf(uint8_t* out, int32_t width, int32_t height, uint32_t firstBlockRow) {
    if (width <= 0 || height <= 0 || firstBlockRow >= DxtBlockRows(height)) return nullptr;
    return out + size_t(firstBlockRow) * 4 * size_t(width) * 4;
}

// The band's stored bytes within the whole level's, or the level's start
// when the size does not match (they are not read then).
const uint8_t* BandData(const uint8_t* data, bool dxt5, int32_t width, int32_t height, uint32_t size,
                        uint32_t firstBlockRow, uint32_t endBlockRow) {
    uint64_t offset = 0, length = 0;
    return DxtBandBytes(dxt5, width, height, size, firstBlockRow, endBlockRow, offset, length) ? data + offset : data;
}

}  // namespace

void DecodeDXT1Rows(const uint8_t* data, uint8_t flag, int32_t width, int32_t height, uint32_t size, uint8_t* out,
                    uint32_t firstBlockRow, uint32_t endBlockRow) {
    if (uint8_t* band = BandOf(out, width, height, firstBlockRow))
        DecodeDXT1Band(BandData(data, false, width, height, size, firstBlockRow, endBlockRow), flag, width, height,
                       size, band, firstBlockRow, endBlockRow);
}

void DecodeDXT5Rows(const uint8_t* data, int32_t width, int32_t height, uint32_t size, uint8_t* out,
                    uint32_t firstBlockRow, uint32_t endBlockRow) {
    if (uint8_t* band = BandOf(out, width, height, firstBlockRow))
        DecodeDXT5Band(BandData(data, true, width, height, size, firstBlockRow, endBlockRow), width, height, size, band,
                       firstBlockRow, endBlockRow);
}

std::unique_ptr<uint8_t[]> DecodeDXT1(const uint8_t* data, uint8_t flag, int32_t width, int32_t height, uint32_t size) {
    std::unique_ptr<uint8_t[]> out = NewLevelBuffer(width, height);
    if (out) DecodeDXT1Rows(data, flag, width, height, size, out.get(), 0, DxtBlockRows(height));
    return out;
}

std::unique_ptr<uint8_t[]> DecodeDXT5(const uint8_t* data, int32_t width, int32_t height, uint32_t size) {
    std::unique_ptr<uint8_t[]> out = NewLevelBuffer(width, height);
    if (out) DecodeDXT5Rows(data, width, height, size, out.get(), 0, DxtBlockRows(height));
    return out;
}
