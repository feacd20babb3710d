// The worked DXT blocks through every way a level reaches the decoders: the
// whole-level call (the SSSE3 routine for sides that are multiples of 4, the
// block-by-block walk for any other side), rows into the whole buffer, bands
// of one and several block rows, and a file read through LevelReader (whole
// and in bands, stored plainly or as LZO), the full load and the entry point
// for other programs. Each routine applies the colour and alpha rules on its
// own, so a rule changed in one of them shows only where a case reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "codec/DxtDecoders.h"
#include "codec/LevelReader.h"
#include "codec/TextureFromBytes.h"
#include "codec/TexturePtr.h"
#include "codec/TextureTypes.h"
#include "codec/unFile.h"
#include "codec/unTextureLoader.h"
#include "tests/codec/fixtures/Bgra.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/codec/fixtures/LzoStream.h"

namespace {

using ruvo_test::Bgra;
using ruvo_test::ByteBuilder;
using ruvo_test::LzoLiteralStream;
using Pixels16 = std::array<Bgra, 16>;  // a block's pixels, row by row

constexpr Bgra Clear{0, 0, 0, 0};

// One block and the pixels worked out for it by hand.
struct WorkedBlock {
    std::string name;
    bool dxt5 = false;
    uint8_t flag = 0;  // DXT1: three-colour blocks allowed when not 0 (the low byte of "GALF")
    std::vector<uint8_t> bytes;
    Pixels16 pixels{};
};

std::ostream& operator<<(std::ostream& os, const WorkedBlock& c) { return os << c.name; }

std::vector<uint8_t> ColourBytes(uint16_t c0, uint16_t c1, const std::array<uint8_t, 4>& rows) {
    return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), rows[0], rows[1], rows[2], rows[3]};
}

// Every row 0xE4: column x takes colour x.
constexpr std::array<uint8_t, 4> ColumnRows = {0xE4, 0xE4, 0xE4, 0xE4};

WorkedBlock Dxt1(std::string name, uint16_t c0, uint16_t c1, uint8_t flag, const std::array<Bgra, 4>& columns) {
    WorkedBlock c{std::move(name), false, flag, ColourBytes(c0, c1, ColumnRows), {}};
    for (int k = 0; k < 16; ++k) c.pixels[k] = columns[k % 4];
    return c;
}

// Pixel k takes alpha index alphaIndex[k] of `table` and colour k % 4 of
// `columns` (whose alpha is not used).
WorkedBlock Dxt5(std::string name, uint8_t a0, uint8_t a1, const std::array<uint8_t, 16>& alphaIndex,
                 const std::array<uint8_t, 8>& table, uint16_t c0, uint16_t c1, const std::array<Bgra, 4>& columns) {
    WorkedBlock c{std::move(name), true, 0, {a0, a1}, {}};
    uint64_t bits = 0;
    for (int k = 0; k < 16; ++k) bits |= uint64_t(alphaIndex[k] & 7) << (3 * k);
    for (int i = 0; i < 6; ++i) c.bytes.push_back(uint8_t(bits >> (8 * i)));
    const std::vector<uint8_t> colour = ColourBytes(c0, c1, ColumnRows);
    c.bytes.insert(c.bytes.end(), colour.begin(), colour.end());
    for (int k = 0; k < 16; ++k) {
        c.pixels[k] = columns[k % 4];
        c.pixels[k].a = table[alphaIndex[k]];
    }
    return c;
}

constexpr std::array<uint8_t, 16> IndexKMod8 = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr std::array<uint8_t, 16> IndexZero = {};
constexpr std::array<Bgra, 4> Black = {};

// Mixed endpoints 0x4B29 (red 9, green 25, blue 9) and 0xFE51 (31, 50, 17):
// expanded (73, 101, 73) and (254, 202, 139); thirds rounded, the
// three-colour midpoint truncated.
constexpr Bgra Mixed0{73, 101, 73, 255}, Mixed1{139, 202, 254, 255};
constexpr Bgra MixedThird{95, 135, 133, 255}, MixedTwoThirds{117, 168, 194, 255}, MixedHalf{106, 151, 163, 255};

std::vector<WorkedBlock> WorkedBlocks() {
    std::vector<WorkedBlock> cases = {
        Dxt1("Dxt1FlagZeroEqualBlackIsOpaque", 0, 0, 0,
             {{{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}}),
        Dxt1("Dxt1FlagZeroAscendingStaysFourColour", 0x0000, 0xFFFF, 0,
             {{{0, 0, 0, 255}, {254, 254, 254, 255}, {85, 85, 85, 255}, {169, 169, 169, 255}}}),
        Dxt1("Dxt1FlagZeroDescending", 0xFFFF, 0x0000, 0,
             {{{254, 254, 254, 255}, {0, 0, 0, 255}, {169, 169, 169, 255}, {85, 85, 85, 255}}}),
        Dxt1("Dxt1FlagSetDescendingStaysFourColour", 0xFFFF, 0x0000, 1,
             {{{254, 254, 254, 255}, {0, 0, 0, 255}, {169, 169, 169, 255}, {85, 85, 85, 255}}}),
        Dxt1("Dxt1FlagSetAscendingIsThreeColour", 0x0000, 0xFFFF, 1,
             {{{0, 0, 0, 255}, {254, 254, 254, 255}, {127, 127, 127, 255}, Clear}}),
        // c0 == c1 is three-colour: the rule is c0 <= c1, not c0 < c1.
        Dxt1("Dxt1FlagSetEqualIsThreeColour", 0x001F, 0x001F, 1,
             {{{254, 0, 0, 255}, {254, 0, 0, 255}, {254, 0, 0, 255}, Clear}}),
        Dxt1("Dxt1AnyNonZeroFlagAllowsThreeColour", 0x0000, 0x0001, 0x80,
             {{{0, 0, 0, 255}, {8, 0, 0, 255}, {4, 0, 0, 255}, Clear}}),
        Dxt1("Dxt1ChannelsInterpolateSeparately", 0xF800, 0x001F, 0,
             {{{0, 0, 254, 255}, {254, 0, 0, 255}, {85, 0, 169, 255}, {169, 0, 85, 255}}}),
        // (254 + 8) / 2 = 131, (0 + 4) / 2 = 2.
        Dxt1("Dxt1ThreeColourMidpointTruncates", 0x0821, 0xF81F, 1,
             {{{8, 4, 8, 255}, {254, 0, 254, 255}, {131, 2, 131, 255}, Clear}}),
        Dxt1("Dxt1MixedEndpointsFourColour", 0x4B29, 0xFE51, 0, {{Mixed0, Mixed1, MixedThird, MixedTwoThirds}}),
        Dxt1("Dxt1MixedEndpointsThreeColour", 0x4B29, 0xFE51, 1, {{Mixed0, Mixed1, MixedHalf, Clear}}),

        Dxt5("Dxt5AlphaSevenValuesDescending", 255, 0, IndexKMod8, {255, 0, 219, 182, 146, 109, 73, 36}, 0, 0, Black),
        Dxt5("Dxt5AlphaFiveValuesFullRange", 0, 255, IndexKMod8, {0, 255, 51, 102, 153, 204, 0, 255}, 0, 0, Black),
        // (4 x 200 + 3 x 10 + 3) / 7 = 119 exactly: a bias of 2 gives 118.
        Dxt5("Dxt5AlphaSevenValues", 200, 10, IndexKMod8, {200, 10, 173, 146, 119, 91, 64, 37}, 0, 0, Black),
        Dxt5("Dxt5AlphaFiveValues", 10, 200, IndexKMod8, {10, 200, 48, 86, 124, 162, 0, 255}, 0, 0, Black),
        Dxt5("Dxt5AlphaEqualEndpointsAreFiveValue", 100, 100, IndexKMod8, {100, 100, 100, 100, 100, 100, 0, 255}, 0, 0,
             Black),
        Dxt5("Dxt5AlphaZeroEndpoints", 0, 0, IndexKMod8, {0, 0, 0, 0, 0, 0, 0, 255}, 0, 0, Black),
        // Endpoints one apart, where the rounding bias decides: (17 - k) / 7
        // and (7 + k) / 5 for k = 1..6 and 1..4 cross whole numbers.
        Dxt5("Dxt5AlphaSevenValuesRounding", 2, 1, IndexKMod8, {2, 1, 2, 2, 2, 1, 1, 1}, 0, 0, Black),
        Dxt5("Dxt5AlphaFiveValuesRounding", 1, 2, IndexKMod8, {1, 2, 1, 1, 2, 2, 0, 255}, 0, 0, Black),
        // Indices 7, 6, 5, ...: the 3-bit fields straddle the bytes of the 48-bit field.
        Dxt5("Dxt5AlphaIndicesSpanByteBoundaries", 255, 0, {7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0},
             {255, 0, 219, 182, 146, 109, 73, 36}, 0, 0, Black),
        // c0 < c1 would be three-colour in DXT1: never in DXT5.
        Dxt5("Dxt5ColourPartIsAlwaysFourColour", 77, 77, IndexZero, {77, 77, 0, 0, 0, 0, 0, 255}, 0x0000, 0xFFFF,
             {{{0, 0, 0, 0}, {254, 254, 254, 0}, {85, 85, 85, 0}, {169, 169, 169, 0}}}),
        Dxt5("Dxt5MixedColoursAndAlpha", 10, 200, {7, 6, 5, 4, 3, 2, 1, 0, 0, 2, 4, 6, 1, 3, 5, 7},
             {10, 200, 48, 86, 124, 162, 0, 255}, 0x4B29, 0xFE51, {{Mixed0, Mixed1, MixedThird, MixedTwoThirds}}),
    };
    // Rows 0xE4, 0x1B, 0x00, 0xFF: indices 0123, 3210, 0000, 3333.
    WorkedBlock rows{"Dxt1RowBytesMapColumnsToBitPairs", false, 0,
                     ColourBytes(0x0000, 0xFFFF, {0xE4, 0x1B, 0x00, 0xFF})};
    const uint8_t grey[4] = {0, 254, 85, 169};
    const int indices[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 0, 0}, {3, 3, 3, 3}};
    for (int k = 0; k < 16; ++k) {
        const uint8_t v = grey[indices[k / 4][k % 4]];
        rows.pixels[k] = {v, v, v, 255};
    }
    cases.push_back(rows);
    return cases;
}

// ---- Levels made of blocks, and what the rules make of them ---------------------

// A level's stored bytes: its blocks repeated, cut to `Size` bytes.
struct BlockLevel {
    bool dxt5 = false;
    uint8_t flag = 0;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> stored;
    std::vector<Pixels16> blockPixels;  // of stored block k, for every whole block the bytes hold
};

enum class Count {
    Pixels,       // w x h / 2 (DXT1) or w x h (DXT5)
    WholeBlocks,  // ceil(w / 4) x ceil(h / 4) blocks
};

struct LevelLayout {
    int32_t width, height;
    Count count;
    int32_t change;  // bytes added to the count: not 0 fits no rule
};

std::string Describe(const LevelLayout& l) {
    std::ostringstream s;
    s << l.width << "x" << l.height << (l.count == Count::Pixels ? " pixel count" : " whole blocks");
    if (l.change) s << (l.change > 0 ? " +" : " ") << l.change;
    return s.str();
}

uint32_t BlockBytes(bool dxt5) { return dxt5 ? 16 : 8; }
uint64_t BlocksOf(int32_t w, int32_t h) { return uint64_t((w + 3) / 4) * uint64_t((h + 3) / 4); }

BlockLevel MakeLevel(const std::vector<WorkedBlock>& blocks, const LevelLayout& l) {
    const bool dxt5 = blocks.front().dxt5;
    const int64_t pixels = int64_t(l.width) * l.height;
    const int64_t base = l.count == Count::Pixels ? (dxt5 ? pixels : pixels / 2)
                                                  : int64_t(BlocksOf(l.width, l.height) * BlockBytes(dxt5));
    BlockLevel level{dxt5, blocks.front().flag, l.width, l.height, {}, {}};
    level.stored.resize(size_t(base + l.change));
    const uint32_t bb = BlockBytes(dxt5);
    for (size_t i = 0; i < level.stored.size(); ++i) level.stored[i] = blocks[(i / bb) % blocks.size()].bytes[i % bb];
    for (size_t k = 0; k < level.stored.size() / bb; ++k) level.blockPixels.push_back(blocks[k % blocks.size()].pixels);
    return level;
}

// The stored count is one the decoders take: w x h / 2 (or w x h), or the
// level's whole blocks.
bool CountDecodes(const BlockLevel& l) {
    if (l.width <= 0 || l.height <= 0) return false;
    const uint64_t pixels = uint64_t(l.width) * uint64_t(l.height);
    const uint64_t size = l.stored.size();
    return size == (l.dxt5 ? pixels : pixels / 2) || size == BlocksOf(l.width, l.height) * BlockBytes(l.dxt5);
}

// Block b (left to right, then down) shows its worked pixels, cropped to the
// level, when the count decodes and the bytes hold all of it; every other
// pixel is 0.
std::vector<uint8_t> RulePixels(const BlockLevel& l) {
    std::vector<uint8_t> out(size_t(l.width) * size_t(l.height) * 4, 0);
    const size_t available = CountDecodes(l) ? l.blockPixels.size() : 0;
    const int32_t across = (l.width + 3) / 4;
    for (int32_t y = 0; y < l.height; ++y)
        for (int32_t x = 0; x < l.width; ++x) {
            const size_t b = size_t(y / 4) * size_t(across) + size_t(x / 4);
            if (b >= available) continue;
            const Bgra p = l.blockPixels[b][(y % 4) * 4 + x % 4];
            uint8_t* at = out.data() + (size_t(y) * size_t(l.width) + size_t(x)) * 4;
            at[0] = p.b, at[1] = p.g, at[2] = p.r, at[3] = p.a;
        }
    return out;
}

// "" when equal, else where the first pixel differs.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int32_t width) {
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); i += 4) {
        const Bgra g{got[i], got[i + 1], got[i + 2], got[i + 3]};
        const Bgra w{want[i], want[i + 1], want[i + 2], want[i + 3]};
        if (g == w) continue;
        std::ostringstream s;
        const size_t pixel = i / 4;
        s << "pixel " << pixel % size_t(width) << "," << pixel / size_t(width) << " is " << g << ", not " << w;
        return s.str();
    }
    return "";
}

// ---- The paths -------------------------------------------------------------------

// What a path gave: the level's pixels, or a refusal (a broken LZO stream).
struct Outcome {
    bool refused = false;
    std::vector<uint8_t> pixels;
};

constexpr uint8_t Stale = 0xCC;  // what a buffer holds before a decoder writes it

size_t LevelBytes(const BlockLevel& l) { return size_t(l.width) * size_t(l.height) * 4; }

Outcome WholeLevel(const BlockLevel& l) {
    const auto out = l.dxt5 ? DecodeDXT5(l.stored.data(), l.width, l.height, uint32_t(l.stored.size()))
                            : DecodeDXT1(l.stored.data(), l.flag, l.width, l.height, uint32_t(l.stored.size()));
    if (!out) return {true, {}};
    return {false, std::vector<uint8_t>(out.get(), out.get() + LevelBytes(l))};
}

// Block row by block row into the whole level's buffer, last row first.
Outcome RowsBottomUp(const BlockLevel& l) {
    Outcome o{false, std::vector<uint8_t>(LevelBytes(l), Stale)};
    const uint32_t size = uint32_t(l.stored.size());
    for (uint32_t row = DxtBlockRows(l.height); row-- > 0;) {
        if (l.dxt5) DecodeDXT5Rows(l.stored.data(), l.width, l.height, size, o.pixels.data(), row, row + 1);
        else DecodeDXT1Rows(l.stored.data(), l.flag, l.width, l.height, size, o.pixels.data(), row, row + 1);
    }
    return o;
}

// Bands of `step` block rows, each from only its own stored bytes into a
// buffer of only its rows, both exactly sized (so that the address
// sanitizer sees a read or write outside them). `zeroed` bands start at 0.
Outcome Bands(const BlockLevel& l, uint32_t step, bool zeroed) {
    Outcome o;
    const uint32_t size = uint32_t(l.stored.size());
    const uint32_t rows = DxtBlockRows(l.height);
    const size_t rowBytes = size_t(l.width) * 4;
    for (uint32_t first = 0; first < rows; first += step) {
        const uint32_t end = std::min(rows, first + step);
        uint64_t offset = 0, length = 0;
        const bool own = DxtBandBytes(l.dxt5, l.width, l.height, size, first, end, offset, length);
        const std::vector<uint8_t> bytes(l.stored.begin() + ptrdiff_t(offset),
                                         l.stored.begin() + ptrdiff_t(offset + length));
        const int32_t endRow = std::min(int32_t(end) * 4, l.height);
        std::vector<uint8_t> band(size_t(endRow - int32_t(first) * 4) * rowBytes, zeroed ? 0 : Stale);
        const uint8_t* data = own ? bytes.data() : nullptr;
        if (l.dxt5) DecodeDXT5Band(data, l.width, l.height, size, band.data(), first, end, zeroed);
        else DecodeDXT1Band(data, l.flag, l.width, l.height, size, band.data(), first, end, zeroed);
        o.pixels.insert(o.pixels.end(), band.begin(), band.end());
    }
    return o;
}

// A file holding the level at its "SFFO" position, so that levels below 2
// pixels are read too; an LZO level's width field has the top bit set.
std::vector<uint8_t> TextureFile(const BlockLevel& l, bool lzo) {
    ByteBuilder file;
    file.U16(l.dxt5 ? TextureType::DXT5 : TextureType::DXT1);
    if (l.flag) file.ValueTag("GALF", l.flag);
    const size_t table = file.Size() + 12;
    file.OffsetsTag({0}).U16(0);
    file.PatchU32(table, uint32_t(file.Size()));
    file.Level(uint16_t(l.width | (lzo ? 0x8000 : 0)), uint16_t(l.height), lzo ? LzoLiteralStream(l.stored) : l.stored);
    return file.PadTo(32).Data();
}

// Through LevelReader: Whole access decoded unit by unit bottom up into the
// level's buffer, or Bands access decoded band by band.
Outcome Reader(const BlockLevel& l, bool lzo, LevelAccess access) {
    const std::vector<uint8_t> bytes = TextureFile(l, lzo);
    unTextureLoader loader;
    TextureDirectory directory;
    loader.LoadDirectory(bytes.data(), int32_t(bytes.size()), directory);
    EXPECT_EQ(directory.LevelCount, 1);
    if (directory.LevelCount != 1) return {true, {}};
    unFile file;
    file.OpenMemory(bytes.data(), int32_t(bytes.size()));
    LevelReader reader;
    const LevelStatus status = reader.Open(file, directory.Header, directory.Levels[0], access);
    if (status == LevelStatus::BadStream) return {true, {}};
    EXPECT_EQ(status, LevelStatus::Ready);
    Outcome o{false, std::vector<uint8_t>(LevelBytes(l), Stale)};
    const uint32_t units = reader.Shape().Units;
    if (access == LevelAccess::Whole) {
        for (uint32_t unit = units; unit-- > 0;) reader.DecodeInto(o.pixels.data(), unit, unit + 1);
        return o;
    }
    const size_t rowBytes = size_t(l.width) * 4;
    for (uint32_t unit = 0; unit < units; ++unit) {
        uint8_t* band = o.pixels.data() + size_t(unit) * 4 * rowBytes;
        EXPECT_TRUE(reader.DecodeBand(band, unit, unit + 1));
    }
    return o;
}

Outcome FullLoad(const BlockLevel& l) {
    const std::vector<uint8_t> bytes = TextureFile(l, false);
    unTextureLoader loader;
    const TexturePtr t(loader.Load(bytes.data(), int32_t(bytes.size()), 0));
    if (!t || t->MipCount != 1) return {true, {}};
    const uint8_t* data = t->Mipmaps[0]->Data.get();
    return {false, std::vector<uint8_t>(data, data + LevelBytes(l))};
}

Outcome EntryPoint(const BlockLevel& l, bool lzo) {
    const std::vector<uint8_t> bytes = TextureFile(l, lzo);
    Outcome o{false, std::vector<uint8_t>(LevelBytes(l), Stale)};
    const TextureDecode result = DecodeTextureLevel(bytes.data(), bytes.size(), 0, o.pixels.data(), o.pixels.size(), 2);
    o.refused = result != TextureDecode::Decoded;
    if (lzo && o.refused) {
        EXPECT_EQ(result, TextureDecode::BadStream);
    }
    return o;
}

struct Path {
    const char* name;
    bool lzo;  // a count that fits no rule is refused instead of decoding to zeros
    std::function<Outcome(const BlockLevel&)> run;
};

const std::vector<Path>& Paths() {
    static const std::vector<Path> paths = {
        {"whole level", false, WholeLevel},
        {"rows bottom up", false, RowsBottomUp},
        {"bands of 1 block row", false, [](const BlockLevel& l) { return Bands(l, 1, false); }},
        {"bands of 2 block rows", false, [](const BlockLevel& l) { return Bands(l, 2, false); }},
        {"zeroed bands of 3 block rows", false, [](const BlockLevel& l) { return Bands(l, 3, true); }},
        {"LevelReader whole", false, [](const BlockLevel& l) { return Reader(l, false, LevelAccess::Whole); }},
        {"LevelReader bands", false, [](const BlockLevel& l) { return Reader(l, false, LevelAccess::Bands); }},
        {"full load", false, FullLoad},
        {"entry point", false, [](const BlockLevel& l) { return EntryPoint(l, false); }},
        {"LZO, LevelReader whole", true, [](const BlockLevel& l) { return Reader(l, true, LevelAccess::Whole); }},
        {"LZO, LevelReader bands", true, [](const BlockLevel& l) { return Reader(l, true, LevelAccess::Bands); }},
        {"LZO, entry point", true, [](const BlockLevel& l) { return EntryPoint(l, true); }},
    };
    return paths;
}

// Sides that are multiples of 4 reach the SSSE3 routine (where the machine
// has it); every other side the block-by-block walk, whole blocks cropped.
const LevelLayout Layouts[] = {
    {4, 4, Count::Pixels, 0},
    {8, 8, Count::Pixels, 0},
    {8, 4, Count::Pixels, 0},
    {4, 12, Count::Pixels, 0},
    {5, 4, Count::WholeBlocks, 0},
    {4, 5, Count::WholeBlocks, 0},
    {6, 6, Count::WholeBlocks, 0},
    {9, 5, Count::WholeBlocks, 0},
    {3, 7, Count::WholeBlocks, 0},
    {7, 3, Count::WholeBlocks, 0},
    {2, 2, Count::WholeBlocks, 0},
    {1, 1, Count::WholeBlocks, 0},
    {1, 9, Count::WholeBlocks, 0},
    {12, 1, Count::WholeBlocks, 0},
    // w x h / 2 on sides that are not multiples of 4: the whole blocks the
    // bytes hold, the rest 0.
    {6, 6, Count::Pixels, 0},
    {5, 5, Count::Pixels, 0},
    {8, 2, Count::Pixels, 0},
    {2, 2, Count::Pixels, 0},
    {10, 7, Count::Pixels, 0},
    // Counts that fit no rule: all 0 (an LZO level is refused).
    {4, 4, Count::Pixels, -1},
    {4, 4, Count::Pixels, 1},
    {8, 8, Count::WholeBlocks, 8},
    {6, 6, Count::WholeBlocks, -1},
    {2, 2, Count::WholeBlocks, 1},
    {1, 1, Count::WholeBlocks, -8},
};

void ExpectEveryPathGivesTheRulePixels(const std::vector<WorkedBlock>& blocks) {
    for (const LevelLayout& layout : Layouts) {
        const BlockLevel level = MakeLevel(blocks, layout);
        const std::vector<uint8_t> expected = RulePixels(level);
        const bool decodes = CountDecodes(level);
        for (const Path& path : Paths()) {
            SCOPED_TRACE(Describe(layout) + ", " + path.name);
            const Outcome got = path.run(level);
            if (path.lzo && !decodes) {
                EXPECT_TRUE(got.refused);
                continue;
            }
            ASSERT_FALSE(got.refused);
            EXPECT_EQ(FirstDifference(got.pixels, expected, layout.width), "");
        }
    }
}

class DxtPaths : public ::testing::TestWithParam<WorkedBlock> {};

TEST_P(DxtPaths, EveryLevelLayoutThroughEveryPathGivesTheWorkedPixels) {
    ExpectEveryPathGivesTheRulePixels({GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Blocks, DxtPaths, ::testing::ValuesIn(WorkedBlocks()),
                         [](const auto& info) { return info.param.name; });

// Blocks of distinct solid colours, so that a block out of place or a crop
// taken from the wrong block shows: block b has green 4 (b + 1) (6-bit
// green b + 1 expands to exactly that up to 24) and, in DXT5, alpha 200 + b.
std::vector<WorkedBlock> DistinctBlocks(bool dxt5) {
    std::vector<WorkedBlock> blocks;
    for (uint32_t b = 0; b < 12; ++b) {
        const uint16_t colour = uint16_t((b + 1) << 5);
        WorkedBlock block = dxt5 ? Dxt5("", uint8_t(200 + b), uint8_t(200 + b), IndexZero, {}, colour, colour, Black)
                                 : Dxt1("", colour, colour, 0, Black);
        block.bytes[dxt5 ? 12 : 4] = block.bytes[dxt5 ? 13 : 5] = block.bytes[dxt5 ? 14 : 6] =
            block.bytes[dxt5 ? 15 : 7] = 0;  // every pixel index 0
        block.pixels.fill(Bgra{0, uint8_t(4 * (b + 1)), 0, uint8_t(dxt5 ? 200 + b : 255)});
        blocks.push_back(block);
    }
    return blocks;
}

TEST(DxtPaths, LevelsOfDistinctBlocksPlaceAndCropEachBlock) {
    for (bool dxt5 : {false, true}) {
        SCOPED_TRACE(dxt5 ? "DXT5" : "DXT1");
        ExpectEveryPathGivesTheRulePixels(DistinctBlocks(dxt5));
    }
}

// The new rule with its pixels written out: a 2 x 2 and a 1 x 1 level of one
// whole block show that block's top-left corner; a 6 x 6 level of four
// blocks shows each block's top-left 4 x 4, 2 x 4, 4 x 2 and 2 x 2.
TEST(DxtPaths, WholeBlockLevelsAreTheirBlocksCropped) {
    const std::vector<WorkedBlock> four = DistinctBlocks(false);
    const WorkedBlock rows = WorkedBlocks().back();  // Dxt1RowBytesMapColumnsToBitPairs
    const auto two = DecodeDXT1(rows.bytes.data(), 0, 2, 2, 8);
    ASSERT_TRUE(two);
    EXPECT_EQ(std::vector<uint8_t>(two.get(), two.get() + 16),
              (std::vector<uint8_t>{0, 0, 0, 255, 254, 254, 254, 255, 169, 169, 169, 255, 85, 85, 85, 255}));
    const auto one = DecodeDXT1(rows.bytes.data(), 0, 1, 1, 8);
    EXPECT_EQ(std::vector<uint8_t>(one.get(), one.get() + 4), (std::vector<uint8_t>{0, 0, 0, 255}));

    std::vector<uint8_t> blocks;
    for (int b = 0; b < 4; ++b) blocks.insert(blocks.end(), four[b].bytes.begin(), four[b].bytes.end());
    const auto six = DecodeDXT1(blocks.data(), 0, 6, 6, 32);
    ASSERT_TRUE(six);
    for (int y = 0; y < 6; ++y) {
        std::vector<uint8_t> greens;
        for (int x = 0; x < 6; ++x) greens.push_back(six[(size_t(y) * 6 + size_t(x)) * 4 + 1]);
        const std::vector<uint8_t> want =
            y < 4 ? std::vector<uint8_t>{4, 4, 4, 4, 8, 8} : std::vector<uint8_t>{12, 12, 12, 12, 16, 16};
        EXPECT_EQ(greens, want) << "row " << y;
    }
}

}  // namespace
