#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "codec/LzssExpand.h"
#include "tools/encoder/LzssCompressor.h"

using sample_encoder::LzssCompress;

namespace {

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng() % uint32_t(alphabet));
    return v;
}

std::vector<uint8_t> Runs(size_t n) {
    std::vector<uint8_t> v;
    std::mt19937 rng(7);
    while (v.size() < n) v.insert(v.end(), std::min<size_t>(n - v.size(), 1 + rng() % 40), uint8_t(rng()));
    return v;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& block, size_t n) {
    std::vector<uint8_t> v;
    while (v.size() < n) v.push_back(block[v.size() % block.size()]);
    return v;
}

// Walks a stream the way the expander does and checks every reference
// reaches only bytes the stream itself produced (never the ring's initial
// spaces) and that the stream ends exactly after its last item.
void ExpectReferencesStayInOutput(const std::vector<uint8_t>& stream, size_t expectedOutput) {
    size_t s = 0, o = 0;
    while (s < stream.size()) {
        const uint8_t flags = stream[s++];
        for (int item = 0; item < 8 && s < stream.size(); ++item) {
            if (flags & (1u << item)) {
                ++s;
                ++o;
                continue;
            }
            ASSERT_LE(s + 2, stream.size()) << "reference cut short at " << s;
            const uint32_t d = stream[s] | ((stream[s + 1] & 0xF0u) << 4);
            const size_t count = (stream[s + 1] & 0x0Fu) + 3;
            const size_t distance = d ? d : 4096;
            ASSERT_GE(o, distance) << "reference at output " << o << " reaches into the initial spaces";
            s += 2;
            o += count;
        }
    }
    EXPECT_EQ(o, expectedOutput);
}

struct RoundTripCase {
    std::string name;
    std::vector<uint8_t> data;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class LzssRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(LzssRoundTrip, ExpandsToTheInputAndConsumesTheWholeStream) {
    const std::vector<uint8_t>& data = GetParam().data;
    const std::vector<uint8_t> stream = LzssCompress(data);
    ExpectReferencesStayInOutput(stream, data.size());
    // The expander reads a source length of 0 as "no stated end": nothing to expand.
    if (data.empty()) {
        EXPECT_TRUE(stream.empty());
        return;
    }

    // A destination larger than the data shows the stream produces exactly its bytes.
    std::vector<uint8_t> out(data.size() + 64, 0xCD);
    int32_t produced = -1;
    const int32_t consumed = LzssExpandCounted(stream.data(), out.data(), static_cast<int32_t>(stream.size()),
                                               static_cast<int32_t>(out.size()), &produced);
    EXPECT_EQ(consumed, static_cast<int32_t>(stream.size()));
    ASSERT_EQ(produced, static_cast<int32_t>(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
}

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<uint8_t> text;
    const std::string phrase = "the quick brown fox jumps over the lazy dog; ";
    for (int i = 0; text.size() < 100000; ++i) {
        text.insert(text.end(), phrase.begin(), phrase.end());
        text.push_back(uint8_t('0' + i % 10));  // keeps the repeats slightly irregular
    }
    const std::vector<uint8_t> block4096 = RandomBytes(4096, 11);
    const std::vector<uint8_t> block4095 = RandomBytes(4095, 12);
    std::vector<uint8_t> spaces(300, 0x20);
    return {
        {"Empty", {}},
        {"OneByte", {0x42}},
        {"TwoBytes", {0x20, 0x20}},
        {"AllZero", std::vector<uint8_t>(10000, 0)},
        {"AllSpaces", spaces},  // the ring's fill byte must still come from the data
        {"Random", RandomBytes(5000, 1)},
        {"FewSymbols", RandomBytes(20000, 2, 3)},
        {"Runs", Runs(30000)},
        {"Incompressible70KiB", RandomBytes(70000, 3)},
        {"Text100KiB", text},
        {"PeriodExactlyRingSize", Repeat(block4096, 3 * 4096 + 100)},  // distance 4096, written as 0
        {"PeriodOneBelowRingSize", Repeat(block4095, 3 * 4095 + 7)},
        {"LongRuns200KiB", Repeat(Runs(9000), 200000)},
    };
}

INSTANTIATE_TEST_SUITE_P(Data, LzssRoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) { return info.param.name; });

TEST(LzssCompressor, LiteralThenOverlappingReference) {
    // "aaaa": one literal, then distance 1 count 3 repeating it.
    const std::vector<uint8_t> stream = LzssCompress(std::vector<uint8_t>{'a', 'a', 'a', 'a'});
    EXPECT_EQ(stream, (std::vector<uint8_t>{0x01, 'a', 0x01, 0x00}));
}

TEST(LzssCompressor, IncompressibleDataIsLiteralsUnderFlagBytes) {
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<uint8_t> stream = LzssCompress(data);
    EXPECT_EQ(stream, (std::vector<uint8_t>{0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x01, 9}));
}

TEST(LzssCompressor, LongMatchUsesTheLongestCountAndFarDistance) {
    // 20 distinct bytes, 4000 filler bytes, then the same 20 bytes: the copy
    // sits 4020 back, beyond one nibble's worth of distance.
    std::vector<uint8_t> data = RandomBytes(20, 5);
    const std::vector<uint8_t> head = data;
    for (int i = 0; i < 4000; ++i) data.push_back(uint8_t(i * 7 / 3));
    data.insert(data.end(), head.begin(), head.end());
    const std::vector<uint8_t> stream = LzssCompress(data);
    ExpectReferencesStayInOutput(stream, data.size());
    // Somewhere the stream holds a reference of count 18 with distance 4020 (0xFB4).
    bool found = false;
    for (size_t i = 0; i + 1 < stream.size(); ++i)
        if (stream[i] == 0xB4 && stream[i + 1] == 0xFF) found = true;
    EXPECT_TRUE(found);
}

TEST(LzssCompressor, RepetitiveDataShrinksNearTheFormatLimit) {
    // Best case is one 2-byte reference (plus 1/8 flag byte) per 18 bytes.
    const std::vector<uint8_t> zeros(65536, 0);
    EXPECT_LT(LzssCompress(zeros).size(), zeros.size() / 8);
    const std::vector<uint8_t> pattern = Repeat({'a', 'b', 'c', 'd', 'e'}, 65536);
    EXPECT_LT(LzssCompress(pattern).size(), pattern.size() / 8);
}

TEST(LzssCompressor, RandomDataGrowsOnlyByItsFlagBytes) {
    const std::vector<uint8_t> data = RandomBytes(8000, 9);
    EXPECT_LE(LzssCompress(data).size(), data.size() + (data.size() + 7) / 8);
}

TEST(LzssCompressor, ShorterChainStillRoundTrips) {
    const std::vector<uint8_t> data = RandomBytes(50000, 4, 4);
    for (int chain : {1, 4, 256}) {
        const std::vector<uint8_t> stream = LzssCompress(data, chain);
        std::vector<uint8_t> out(data.size());
        LzssExpand(stream.data(), out.data(), static_cast<int32_t>(stream.size()), static_cast<int32_t>(out.size()));
        EXPECT_EQ(out, data) << "chain " << chain;
    }
}

}  // namespace
