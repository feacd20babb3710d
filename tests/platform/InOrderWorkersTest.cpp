// Work on threads with results in order: every item once, delivered in item
// order on the calling thread, the items of a group one after another with
// the group's own state.
#include "platform/InOrderWorkers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Items of a group in ascending order; the rest alone.
std::vector<std::vector<size_t>> Groups(size_t count, const std::vector<std::vector<size_t>>& together) {
    std::vector<int> groupOf(count, -1);
    for (size_t g = 0; g < together.size(); ++g)
        for (size_t item : together[g]) groupOf[item] = int(g);
    std::vector<std::vector<size_t>> groups;
    std::vector<int> placed(together.size(), -1);
    for (size_t item = 0; item < count; ++item) {
        const int g = groupOf[item];
        if (g < 0) {
            groups.push_back({item});
        } else if (placed[g] < 0) {
            placed[g] = int(groups.size());
            groups.push_back({item});
        } else {
            groups[placed[g]].push_back(item);
        }
    }
    return groups;
}

// What the items before it in its group left in the state.
struct Trail {
    std::string seen;
};

TEST(RunGroupsInOrder, DeliversInItemOrderAndGroupsRunInOrderWithTheirOwnState) {
    const size_t count = 60;
    const auto groups = Groups(count, {{3, 9, 40}, {10, 11}, {0, 59}});
    for (const unsigned workers : {1u, 2u, 5u, 100u}) {
        SCOPED_TRACE(workers);
        std::vector<size_t> announced, delivered;
        std::vector<std::string> seen(count);
        const std::thread::id caller = std::this_thread::get_id();
        RunGroupsInOrder<std::string, Trail>(
            count, groups, workers,
            [](size_t item, Trail& trail) {
                // Later items finish first, so the order must come from the handing back.
                std::this_thread::sleep_for(std::chrono::microseconds((count - item) * 20));
                const std::string before = trail.seen;
                trail.seen += std::to_string(item) + ";";
                return before;
            },
            [&](size_t item) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                announced.push_back(item);
            },
            [&](size_t item, std::string result) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                delivered.push_back(item);
                seen[item] = std::move(result);
            });
        std::vector<size_t> inOrder(count);
        for (size_t i = 0; i < count; ++i) inOrder[i] = i;
        EXPECT_EQ(announced, inOrder);
        EXPECT_EQ(delivered, inOrder);
        if (workers > 1) {
            EXPECT_EQ(seen[9], "3;");
            EXPECT_EQ(seen[40], "3;9;");
            EXPECT_EQ(seen[11], "10;");
            EXPECT_EQ(seen[59], "0;");
            EXPECT_EQ(seen[5], "") << "a group of its own";
        } else {
            EXPECT_EQ(seen[3], "0;1;2;") << "one state for all on one thread";
        }
    }
}

TEST(RunGroupsInOrder, AnExceptionReachesTheCallerAtItsItemsTurn) {
    const size_t count = 20;
    const auto groups = Groups(count, {});
    for (const unsigned workers : {1u, 4u}) {
        std::vector<size_t> delivered;
        const auto run = [&] {
            RunGroupsInOrder<int, Trail>(
                count, groups, workers,
                [](size_t item, Trail&) -> int {
                    if (item == 7) throw std::runtime_error("item 7");
                    return int(item);
                },
                [](size_t) {}, [&](size_t item, int) { delivered.push_back(item); });
        };
        EXPECT_THROW(run(), std::runtime_error);
        EXPECT_EQ(delivered.size(), 7u) << workers;
    }
}

TEST(RunGroupsInOrder, NothingToDo) {
    int calls = 0;
    RunGroupsInOrder<int, Trail>(
        0, {}, 4, [&](size_t, Trail&) { return ++calls; }, [&](size_t) { ++calls; }, [&](size_t, int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

}  // namespace
