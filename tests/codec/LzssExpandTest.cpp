#include "codec/LzssExpand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/codec/fixtures/LzssStream.h"

namespace {

using ruvo_test::LzssStream;

constexpr uint8_t Canary = 0xA5;

struct Expansion {
    int32_t consumed;
    std::vector<uint8_t> dst;  // dstLen bytes plus a canary tail
};

// Runs the expander on a buffer with a 32-byte canary tail past dstLen.
Expansion Expand(const std::vector<uint8_t>& src, int32_t srcLen, int32_t dstLen) {
    Expansion e;
    e.dst.assign(size_t(dstLen > 0 ? dstLen : 0) + 32, Canary);
    e.consumed = LzssExpand(src.data(), e.dst.data(), srcLen, dstLen);
    return e;
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// Straight from the stream definition: an explicit 4096-byte ring of spaces.
// Returns the bytes consumed; *produced gets the bytes written.
int32_t ReferenceExpand(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen, int32_t* produced) {
    if (srcLen <= 0) srcLen = 0x7FFFFFFF;
    uint8_t ring[4096];
    for (auto& b : ring) b = 0x20;
    int32_t s = 0, o = 0;
    uint32_t w = 0, flags = 0;
    while (s < srcLen && o < dstLen) {
        flags >>= 1;
        if (!(flags & 0x100)) {
            if (s >= srcLen) break;
            flags = src[s++] | 0xFF00u;
        }
        if (flags & 1) {
            if (s >= srcLen || o >= dstLen) break;
            dst[o++] = ring[w] = src[s++];
            w = (w + 1) & 0xFFF;
        } else {
            if (srcLen - s < 2) break;
            const uint32_t b0 = src[s], b1 = src[s + 1];
            s += 2;
            const uint32_t d = b0 + 256 * (b1 >> 4), n = (b1 & 0x0F) + 3, start = w;
            for (uint32_t j = 0; j < n && o < dstLen; ++j) {
                dst[o++] = ring[w] = ring[(start - d + j) & 0xFFF];
                w = (w + 1) & 0xFFF;
            }
        }
    }
    *produced = o;
    return s;
}

struct StreamCase {
    const char* name;
    std::vector<uint8_t> src;
    int32_t srcLen;
    int32_t dstLen;
    std::vector<uint8_t> produced;  // bytes before the canary
    int32_t consumed;
};

std::ostream& operator<<(std::ostream& os, const StreamCase& c) { return os << c.name; }

class LzssStreamTable : public ::testing::TestWithParam<StreamCase> {};

TEST_P(LzssStreamTable, ProducesBytesAndConsumedCount) {
    const StreamCase& c = GetParam();
    const Expansion e = Expand(c.src, c.srcLen, c.dstLen);
    EXPECT_EQ(e.consumed, c.consumed);
    std::vector<uint8_t> expected = c.produced;
    expected.resize(e.dst.size(), Canary);  // nothing past the produced bytes is written
    EXPECT_EQ(e.dst, expected);
}

const std::vector<uint8_t> EightLiterals = {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
const std::vector<uint8_t> RepeatA = {0x01, 'a', 0x01, 0x00};

INSTANTIATE_TEST_SUITE_P(
    Streams, LzssStreamTable,
    ::testing::Values(StreamCase{"EightLiterals", EightLiterals, 9, 8, Text("abcdefgh"), 9},
                      StreamCase{"LiteralThenDistanceOneRepeats", RepeatA, 4, 4, Text("aaaa"), 4},
                      StreamCase{"ReferenceBeforeOutputCopiesSpaces", {0x00, 0x05, 0x02}, 3, 5, Text("     "), 3},
                      StreamCase{
                          "DistanceZeroBeforeOutputCopiesSpaces", {0x01, 'x', 0x00, 0x01}, 4, 5, Text("x    "), 4},
                      // Distance 2 reaches one space and the literal, then repeats its own output.
                      StreamCase{"OverlapReachesIntoSpaces", {0x01, 'z', 0x02, 0x02}, 4, 10, Text("z z z "), 4},
                      StreamCase{"DestinationFillsMidReference", RepeatA, 4, 3, Text("aaa"), 4},
                      StreamCase{"DestinationFullBeforeReference", RepeatA, 4, 1, Text("a"), 2},
                      StreamCase{"SourceEndsAfterFlagByte",
                                 {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF},
                                 10,
                                 20,
                                 Text("abcdefgh"),
                                 10},
                      StreamCase{"SourceIsOneFlagByte", {0x00}, 1, 20, {}, 1},
                      StreamCase{"ReferenceWithOneByteLeft", {0x01, 'a', 0x01}, 3, 10, Text("a"), 2},
                      StreamCase{"SourceLengthCutsReference", RepeatA, 3, 10, Text("a"), 2},
                      StreamCase{"DestinationLengthZero", RepeatA, 4, 0, {}, 0},
                      StreamCase{"DestinationLengthNegative", RepeatA, 4, -5, {}, 0},
                      StreamCase{"SourceLengthNegativeIsUnbounded", EightLiterals, -1, 8, Text("abcdefgh"), 9},
                      // Second flag byte read after eight items: bit 0 again, not bit 8.
                      StreamCase{"FlagByteServesEightItems",
                                 {0x7F, '1', '2', '3', '4', '5', '6', '7', 0x01, 0x00, 0x01, '8'},
                                 12,
                                 20,
                                 Text("12345677778"),
                                 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzssExpand, UnboundedSourceRunsUntilDestinationIsFull) {
    // 1 literal + repeated references; with srcLen 0 only the bytes needed to fill
    // the destination may be read, so the source is exactly those bytes.
    LzssStream stream;
    stream.Literal('k');
    for (int i = 0; i < 40; ++i) stream.Reference(1, 18);
    const std::vector<uint8_t>& src = stream.Bytes();
    const int32_t dstLen = 1 + 40 * 18;
    for (int32_t srcLen : {0, -1, int32_t(-2147483647 - 1)}) {
        const Expansion e = Expand(src, srcLen, dstLen);
        EXPECT_EQ(e.consumed, int32_t(src.size())) << "srcLen " << srcLen;
        std::vector<uint8_t> expected(e.dst.size(), Canary);
        std::fill_n(expected.begin(), dstLen, uint8_t('k'));
        EXPECT_EQ(e.dst, expected) << "srcLen " << srcLen;
    }
}

TEST(LzssExpand, DistanceZeroReadsTheByteFrom4096Earlier) {
    // 4096 distinct-ish bytes, then references of distance 0 repeat them from the start.
    std::vector<uint8_t> raw(4096);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 + i / 256);
    LzssStream stream;
    stream.Literals(raw);
    stream.Reference(0, 18).Reference(0, 3);
    const Expansion e = Expand(stream.Bytes(), int32_t(stream.Bytes().size()), 4096 + 21);
    EXPECT_EQ(e.consumed, int32_t(stream.Bytes().size()));
    for (size_t j = 0; j < 21; ++j) ASSERT_EQ(e.dst[4096 + j], raw[j]) << "byte " << j;
    EXPECT_EQ(e.dst[4096 + 21], Canary);
}

TEST(LzssExpand, DistanceZeroJustBefore4096BytesStillSeesSpaces) {
    // 4090 literals, then distance 0 count 10: six more spaces, then bytes 0..3 again.
    std::vector<uint8_t> raw(4090);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t('A' + i % 26);
    LzssStream stream;
    stream.Literals(raw).Reference(0, 10);
    const Expansion e = Expand(stream.Bytes(), int32_t(stream.Bytes().size()), 5000);
    const std::vector<uint8_t> tail(e.dst.begin() + 4090, e.dst.begin() + 4100);
    EXPECT_EQ(tail, (std::vector<uint8_t>{' ', ' ', ' ', ' ', ' ', ' ', 'A', 'B', 'C', 'D'}));
    EXPECT_EQ(e.dst[4100], Canary);
}

TEST(LzssExpand, ReferenceFieldsSplitIntoDistanceAndCount) {
    // b0 = 0x34, b1 = 0x12: distance 0x134 (308), count 5.
    std::vector<uint8_t> raw(400);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i);
    LzssStream stream;
    stream.Literals(raw);
    std::vector<uint8_t> src = stream.Bytes();
    src.push_back(0x00);  // flag byte: next item is a reference
    src.push_back(0x34);
    src.push_back(0x12);
    const Expansion e = Expand(src, int32_t(src.size()), 500);
    EXPECT_EQ(e.consumed, int32_t(src.size()));
    for (size_t j = 0; j < 5; ++j) EXPECT_EQ(e.dst[400 + j], raw[400 - 308 + j]) << "byte " << j;
    EXPECT_EQ(e.dst[405], Canary);
}

TEST(LzssExpand, LongReferenceAcrossTheRingWrap) {
    // After 5000 bytes the ring has wrapped; distance 4095 reaches output position o - 4095.
    std::vector<uint8_t> raw(5000);
    std::mt19937 rng(7);
    for (auto& b : raw) b = uint8_t(rng());
    LzssStream stream;
    stream.Literals(raw).Reference(4095, 18);
    const Expansion e = Expand(stream.Bytes(), int32_t(stream.Bytes().size()), 5018);
    for (size_t j = 0; j < 18; ++j) ASSERT_EQ(e.dst[5000 + j], raw[5000 - 4095 + j]) << "byte " << j;
}

std::vector<uint8_t> RandomStream(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> src;
    const int groups = 600 + int(rng() % 600);
    for (int g = 0; g < groups; ++g) {
        // Some seeds favour literals, some references.
        uint8_t flags = uint8_t(rng());
        if (seed % 3 == 0) flags |= 0x0F;
        if (seed % 3 == 1) flags &= 0xF0;
        src.push_back(flags);
        for (int bit = 0; bit < 8; ++bit) {
            if (flags & (1 << bit)) {
                src.push_back(uint8_t(rng()));
                continue;
            }
            uint32_t d;
            switch (rng() % 5) {
                case 0: d = 0; break;
                case 1: d = 1 + rng() % 3; break;
                case 2: d = 1 + rng() % 20; break;
                default: d = rng() % 4096; break;
            }
            src.push_back(uint8_t(d));
            src.push_back(uint8_t(((d >> 8) << 4) | (rng() & 0x0F)));
        }
    }
    return src;
}

// Random streams against the plain ring expander above, cut at many source and
// destination lengths: covers the whole-group path and its hand-over to the
// byte-wise path, wrap-around of the ring, and the canary past the last byte.
TEST(LzssExpand, MatchesPlainRingExpanderOnRandomStreams) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const std::vector<uint8_t> src = RandomStream(seed);
        std::mt19937 rng(seed * 101);
        const int32_t fullSrc = int32_t(src.size());
        const int32_t roomy = fullSrc * 18;
        std::vector<uint8_t> scratch(static_cast<size_t>(roomy));
        int32_t fullDst = 0;
        ReferenceExpand(src.data(), scratch.data(), fullSrc, roomy, &fullDst);
        ASSERT_GT(fullDst, 5000) << "stream too short to wrap the ring";

        const int32_t srcCuts[] = {fullSrc, fullSrc - 1, fullSrc - 2, 1 + int32_t(rng() % (fullSrc - 1)),
                                   17,      18,          19,          1};
        const int32_t dstCuts[] = {
            roomy, fullDst, fullDst - 1, 1 + int32_t(rng() % (fullDst - 1)), 144, 145, 146, 4095, 4096, 4097, 3};
        for (int32_t srcLen : srcCuts) {
            for (int32_t dstLen : dstCuts) {
                std::vector<uint8_t> expected(size_t(dstLen) + 32, Canary);
                int32_t produced = 0;
                const int32_t want = ReferenceExpand(src.data(), expected.data(), srcLen, dstLen, &produced);
                // Exactly srcLen readable bytes, so any over-read shows under ASan.
                const std::vector<uint8_t> bounded(src.begin(), src.begin() + srcLen);
                const Expansion got = Expand(bounded, srcLen, dstLen);
                ASSERT_EQ(got.consumed, want) << "seed " << seed << " srcLen " << srcLen << " dstLen " << dstLen;
                ASSERT_EQ(got.dst, expected) << "seed " << seed << " srcLen " << srcLen << " dstLen " << dstLen;

                int32_t counted = -1;
                std::vector<uint8_t> again(size_t(dstLen) + 32, Canary);
                LzssExpandCounted(bounded.data(), again.data(), srcLen, dstLen, &counted);
                ASSERT_EQ(counted, produced) << "seed " << seed << " srcLen " << srcLen << " dstLen " << dstLen;
            }
        }
    }
}

TEST(LzssExpandCounted, ReportsBytesProduced) {
    int32_t produced = -1;
    std::vector<uint8_t> dst(16, Canary);
    EXPECT_EQ(LzssExpandCounted(RepeatA.data(), dst.data(), 4, 16, &produced), 4);
    EXPECT_EQ(produced, 4);
    EXPECT_EQ(LzssExpandCounted(RepeatA.data(), dst.data(), 4, 2, &produced), 4);
    EXPECT_EQ(produced, 2);
    EXPECT_EQ(LzssExpandCounted(RepeatA.data(), dst.data(), 4, 0, &produced), 0);
    EXPECT_EQ(produced, 0);
}

}  // namespace
