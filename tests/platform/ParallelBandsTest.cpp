#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/ParallelBands.h"

namespace {

// Every unit is visited exactly once and every band respects the minimum.
void ExpectCoveredOnce(uint32_t count, uint32_t minBand) {
    std::vector<std::atomic<int>> visits(count);
    std::atomic<bool> shortBandSeen{false};
    std::atomic<int> shortBands{0};
    RunInBands(count, minBand, [&](uint32_t begin, uint32_t end) {
        ASSERT_LT(begin, end);
        ASSERT_LE(end, count);
        if (end - begin < minBand) {
            ++shortBands;
            if (end != count) shortBandSeen = true;
        }
        for (uint32_t i = begin; i < end; ++i) ++visits[i];
    });
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(visits[i].load(), 1) << "unit " << i << " of " << count;
    EXPECT_FALSE(shortBandSeen) << "only the last band may be short";
    EXPECT_LE(shortBands.load(), 1);
}

TEST(ParallelBands, CoversEveryUnitOnce) {
    for (uint32_t count : {0u, 1u, 2u, 7u, 64u, 1000u, 4093u})
        for (uint32_t minBand : {0u, 1u, 3u, 64u, 5000u}) ExpectCoveredOnce(count, minBand);
}

TEST(ParallelBands, SeveralCallersAtOnce) {
    std::vector<std::thread> callers;
    std::atomic<uint64_t> total{0};
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                RunInBands(1000, 8, [&](uint32_t begin, uint32_t end) { total += end - begin; });
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(total.load(), 4u * 50u * 1000u);
}

}  // namespace
