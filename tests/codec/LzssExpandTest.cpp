#include "codec/LzssExpand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/LzssStreamExpander.h"
#include "tests/codec/fixtures/LzssReference.h"
#include "tests/codec/fixtures/LzssStream.h"

namespace {

using ruvo_test::LzssStream;
using ruvo_test::ReferenceExpand;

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

// Random streams against the plain ring expander (fixtures/LzssReference.h), cut at many source and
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

// Output past 4096 bytes (where references stop being checked for reaching
// before the start) made of varied literals, so that every copy shows.
std::vector<uint8_t> VariedBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = uint8_t(rng());
    return bytes;
}

// Expands `src` whole and compares consumed and produced counts and every
// byte (with the canary tail) with the plain ring expander.
void ExpectSameAsPlain(const std::vector<uint8_t>& src, int32_t srcLen, int32_t dstLen, const std::string& what) {
    std::vector<uint8_t> expected(size_t(dstLen > 0 ? dstLen : 0) + 32, Canary);
    int32_t wantProduced = 0;
    const int32_t want = ReferenceExpand(src.data(), expected.data(), srcLen, dstLen, &wantProduced);
    std::vector<uint8_t> got(expected.size(), Canary);
    int32_t produced = -1;
    const int32_t consumed = LzssExpandCounted(src.data(), got.data(), srcLen, dstLen, &produced);
    ASSERT_EQ(consumed, want) << what;
    ASSERT_EQ(produced, wantProduced) << what;
    ASSERT_EQ(got, expected) << what;
}

// Every distance from 1 to 24, the longest ones and 0 (4096), with every
// count, both within the first 4096 bytes and after them, each reference
// right after a run of literals and right after another reference.
TEST(LzssExpand, EveryShortDistanceAndCountMatchesThePlainExpander) {
    std::vector<uint32_t> distances;
    for (uint32_t d = 1; d <= 24; ++d) distances.push_back(d);
    distances.insert(distances.end(), {31, 64, 4094, 4095, 0});
    for (size_t lead : {size_t(30), size_t(4090), size_t(5000)}) {
        for (uint32_t d : distances) {
            LzssStream stream;
            stream.Literals(VariedBytes(lead, d));
            for (uint32_t n = 3; n <= 18; ++n) {
                stream.Reference(d, n).Reference(d, 21 - n);  // back to back
                stream.Literal(uint8_t(n * 7)).Literal(uint8_t(d));
            }
            const auto& src = stream.Bytes();
            ExpectSameAsPlain(src, int32_t(src.size()), int32_t(lead + 16 * 23 + 64),
                              "lead " + std::to_string(lead) + " distance " + std::to_string(d));
        }
    }
}

// The fast path stores past the end of each item and only runs while far
// from the end of the destination: every destination length around the end
// of a long stream, and the stream's own length exactly.
TEST(LzssExpand, EveryDestinationLengthNearTheEndMatchesThePlainExpander) {
    LzssStream stream;
    stream.Literals(VariedBytes(4200, 3));
    for (int i = 0; i < 80; ++i) stream.Reference(1 + i % 9, 3 + i % 16).Literal(uint8_t(i));
    const auto& src = stream.Bytes();
    std::vector<uint8_t> scratch(1 << 16);
    int32_t full = 0;
    ReferenceExpand(src.data(), scratch.data(), int32_t(src.size()), int32_t(scratch.size()), &full);
    for (int32_t dstLen = full - 700; dstLen <= full + 30; ++dstLen)
        ExpectSameAsPlain(src, int32_t(src.size()), dstLen, "dstLen " + std::to_string(dstLen));
}

// Groups of eight literals (flag byte 0xFF) at the end of the source, cut at
// every length: a flag byte alone, part of its literals, all of them.
TEST(LzssExpand, EightLiteralGroupsCutAtEverySourceLength) {
    LzssStream stream;
    stream.Literals(VariedBytes(4100, 5));
    stream.Reference(7, 18).Reference(4095, 3);
    stream.Literals(VariedBytes(8 * 12, 6));
    const auto& src = stream.Bytes();
    for (int32_t srcLen = int32_t(src.size()) - 120; srcLen <= int32_t(src.size()); ++srcLen) {
        const std::vector<uint8_t> bounded(src.begin(), src.begin() + srcLen);  // ASan sees any over-read
        ExpectSameAsPlain(bounded, srcLen, 1 << 14, "srcLen " + std::to_string(srcLen));
    }
}

// The expansion carried on across many small windows, as a decoder that
// widens stretch by stretch runs it, and the speed hint for runs of one
// byte: the same bytes and counts as one expansion into the destination.
TEST(LzssExpand, ExpansionInWindowsMatchesOneExpansion) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const std::vector<uint8_t> src = RandomStream(seed);
        const int32_t dstLen = int32_t(src.size()) * 6;
        std::vector<uint8_t> whole(static_cast<size_t>(dstLen));
        int32_t wholeProduced = 0;
        const int32_t wholeConsumed =
            LzssExpandCounted(src.data(), whole.data(), int32_t(src.size()), dstLen, &wholeProduced);
        for (LzssRepeats repeats : {LzssRepeats::Mixed, LzssRepeats::SingleBytes}) {
            // The ring's reach, one stretch and room for the last items.
            std::vector<uint8_t> window(LzssReach + 1000 + LzssMaxTail + 64);
            LzssSource source{src.data(), int32_t(src.size())};
            LzssOutput output{window.data()};
            std::vector<uint8_t> out;
            int64_t copied = 0;
            for (;;) {
                const int64_t limit = std::min<int64_t>(dstLen, output.Start + LzssReach + 1000);
                LzssExpandGroups(source, output, limit, repeats);
                if (limit == dstLen || source.Length - source.Consumed < LzssFastSource ||
                    output.Produced + LzssFastRoom <= limit)
                    break;
                out.insert(out.end(), window.begin() + (copied - output.Start),
                           window.begin() + (output.Produced - output.Start));
                copied = output.Produced;
                const int64_t keep = output.Produced - LzssReach;
                std::copy(window.begin() + (keep - output.Start), window.begin() + (output.Produced - output.Start),
                          window.begin());
                output.Start = keep;
            }
            LzssExpandItems(source, output, dstLen);
            out.insert(out.end(), window.begin() + (copied - output.Start),
                       window.begin() + (output.Produced - output.Start));
            EXPECT_EQ(source.Consumed, wholeConsumed) << "seed " << seed;
            ASSERT_EQ(out.size(), size_t(wholeProduced)) << "seed " << seed;
            EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.begin())) << "seed " << seed;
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
