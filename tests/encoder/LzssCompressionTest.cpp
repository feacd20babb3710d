#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/LzssExpand.h"
#include "encoder/LzssCompression.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng() % uint32_t(alphabet));
    return v;
}

// Runs of random length and value, as flat areas of a picture give.
Bytes Runs(size_t n, uint32_t seed) {
    Bytes v;
    std::mt19937 rng(seed);
    while (v.size() < n) v.insert(v.end(), std::min<size_t>(n - v.size(), 1 + rng() % 40), uint8_t(rng()));
    return v;
}

// A smooth gradient of 4-byte pixels with a little noise: near repeats at many distances.
Bytes NoisyGradient(size_t pixels, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes v;
    for (size_t i = 0; i < pixels; ++i) {
        v.push_back(uint8_t(i / 7 + rng() % 3));
        v.push_back(uint8_t(i / 13));
        v.push_back(uint8_t(200 - i / 29 + rng() % 2));
        v.push_back(255);
    }
    return v;
}

Bytes Expand(const Bytes& stream, size_t size) {
    Bytes out(size + 64, 0xEE);
    int32_t produced = 0;
    const int32_t consumed =
        LzssExpandCounted(stream.data(), out.data(), int32_t(stream.size()), int32_t(size), &produced);
    EXPECT_EQ(consumed, int32_t(stream.size())) << "the stream ends after its last item";
    EXPECT_EQ(produced, int32_t(size));
    EXPECT_TRUE(std::all_of(out.begin() + std::ptrdiff_t(size), out.end(), [](uint8_t b) { return b == 0xEE; }));
    out.resize(size);
    return out;
}

// The fewest bits of any parse, by trying every match at every position
// against the expander's own view (spaces before the start): an
// independent check that the parse is optimal.
uint64_t FewestBits(const Bytes& data) {
    const int64_t n = int64_t(data.size());
    const auto at = [&](int64_t p) -> uint8_t { return p < 0 ? 0x20 : data[size_t(p)]; };
    std::vector<uint64_t> best(size_t(n) + 1, UINT64_MAX);
    best[0] = 0;
    for (int64_t i = 0; i < n; ++i) {
        best[size_t(i) + 1] = std::min(best[size_t(i) + 1], best[size_t(i)] + 9);
        int64_t longest = 0;
        for (int64_t d = 1; d <= 4096; ++d) {
            int64_t k = 0;
            while (k < 18 && i + k < n && at(i + k - d) == data[size_t(i + k)]) ++k;
            longest = std::max(longest, k);
        }
        for (int64_t k = 3; k <= longest; ++k)
            best[size_t(i + k)] = std::min(best[size_t(i + k)], best[size_t(i)] + 17);
    }
    return best[size_t(n)];
}

struct Case {
    std::string name;
    Bytes data;
};

std::vector<Case> Cases() {
    Bytes spaces(5000, ' ');
    Bytes spacesThenText = spaces;
    for (char c : std::string("texture")) spacesThenText.push_back(uint8_t(c));
    Bytes period4096 = RandomBytes(4096, 5);
    const Bytes again = period4096;
    period4096.insert(period4096.end(), again.begin(), again.end());
    return {
        {"one byte", {7}},
        {"two bytes", {7, 7}},
        {"spaces: references into the preset ring from the first byte", spaces},
        {"spaces then text", spacesThenText},
        {"zeros", Bytes(100000, 0)},
        {"random", RandomBytes(20000, 1)},
        {"four letters", RandomBytes(20000, 2, 4)},
        {"runs", Runs(50000, 3)},
        {"noisy gradient", NoisyGradient(20000, 4)},
        {"a block repeated exactly 4096 bytes later (distance written as 0)", period4096},
    };
}

TEST(LzssCompression, ExpandsBackToItsInputExactly) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Bytes stream = CompressLzss(c.data.data(), c.data.size());
        EXPECT_EQ(Expand(stream, c.data.size()), c.data);
    }
    EXPECT_TRUE(CompressLzss(nullptr, 0).empty());
}

TEST(LzssCompression, TakesTheFewestBytesAnyParseCan) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Bytes data(c.data.begin(), c.data.begin() + std::ptrdiff_t(std::min<size_t>(c.data.size(), 9000)));
        const Bytes stream = CompressLzss(data.data(), data.size());
        EXPECT_EQ(stream.size(), (FewestBits(data) + 7) / 8);
    }
}

TEST(LzssCompression, SpacesBeforeTheStartAreReached) {
    // 18 spaces: one reference of 18 into the preset ring, behind its flag byte.
    const Bytes spaces(18, ' ');
    const Bytes stream = CompressLzss(spaces.data(), spaces.size());
    ASSERT_EQ(stream.size(), 3u);
    EXPECT_EQ(stream[0], 0x00);
    EXPECT_EQ(stream[2] & 0x0F, 15) << "count 18";
}

TEST(LzssCompression, TheSameStreamHoweverTheWorkIsSplit) {
    const Bytes data = NoisyGradient(100000, 9);  // 400,000 bytes: several bands of 65,536
    const Bytes whole = CompressLzss(data.data(), data.size());
    for (uint32_t band : {65536u, 100000u, 131072u}) {
        const BandRunner runner = [band](uint32_t count, uint32_t minBand,
                                         const std::function<void(uint32_t, uint32_t)>& work) {
            const uint32_t size = std::max(band, minBand);
            // Last band first: each band must stand on its own.
            std::vector<std::pair<uint32_t, uint32_t>> bands;
            for (uint32_t begin = 0; begin < count; begin += size)
                bands.emplace_back(begin, std::min(count, begin + size));
            for (auto it = bands.rbegin(); it != bands.rend(); ++it) work(it->first, it->second);
        };
        EXPECT_EQ(CompressLzss(data.data(), data.size(), runner), whole) << "bands of " << band;
    }
}

}  // namespace
