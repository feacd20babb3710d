// The grid workers' memory budget: jobs hold their need while they run, a
// job that does not fit waits for bytes to come back, one above the whole
// budget runs alone, and jobs are let in in the order they asked. Also run
// under ThreadSanitizer (tools/test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "library/MemoryBudget.h"
#include "library/PlannedWorkers.h"

namespace {

// Waits (yielding) until the budget has `count` jobs in line, or `gotIn`
// shows that a job that should have waited did not (no hang then).
void UntilWaiting(const MemoryBudget& budget, uint64_t count, const std::atomic<bool>& gotIn) {
    while (budget.Waiting() != count && !gotIn.load()) std::this_thread::yield();
}

TEST(MemoryBudgetTest, AJobThatDoesNotFitWaitsUntilEnoughComesBack) {
    MemoryBudget budget(100);
    MemoryBudget::Grant first = budget.Hold(60);
    MemoryBudget::Grant second = budget.Hold(40);  // exactly the rest
    EXPECT_EQ(budget.Held(), 100u);

    std::atomic<bool> in{false};
    std::thread third([&] {
        const MemoryBudget::Grant grant = budget.Hold(50);
        in = true;
        EXPECT_EQ(grant.Bytes(), 50u);
    });
    UntilWaiting(budget, 1, in);
    EXPECT_FALSE(in.load());
    second = MemoryBudget::Grant();  // 40 back: 60 + 50 still does not fit
    EXPECT_EQ(budget.Held(), 60u);
    EXPECT_FALSE(in.load());
    EXPECT_EQ(budget.Waiting(), 1u);
    first = MemoryBudget::Grant();  // now it does
    third.join();
    EXPECT_TRUE(in.load());
    EXPECT_EQ(budget.Held(), 0u);
    EXPECT_EQ(budget.Waiting(), 0u);
}

TEST(MemoryBudgetTest, AJobAboveTheWholeBudgetRunsAloneAndLaterOnesWaitBehindIt) {
    MemoryBudget budget(100);
    auto small = std::make_unique<MemoryBudget::Grant>(budget.Hold(1));
    std::atomic<bool> largeIn{false}, largeMayEnd{false};
    std::thread large([&] {
        const MemoryBudget::Grant grant = budget.Hold(1000);
        EXPECT_EQ(budget.Held(), 1000u);  // nothing else in beside it
        largeIn = true;
        while (!largeMayEnd.load()) std::this_thread::yield();
    });
    UntilWaiting(budget, 1, largeIn);
    EXPECT_FALSE(largeIn.load());
    // A small job asking after the large one does not pass it, although it fits.
    std::atomic<bool> smallIn{false};
    std::thread later([&] {
        const MemoryBudget::Grant grant = budget.Hold(10);
        smallIn = true;
    });
    UntilWaiting(budget, 2, smallIn);
    EXPECT_FALSE(smallIn.load());
    EXPECT_FALSE(largeIn.load());
    small.reset();  // nothing held: the large one runs, alone
    while (!largeIn.load() && !smallIn.load()) std::this_thread::yield();
    EXPECT_FALSE(smallIn.load());
    EXPECT_EQ(budget.Waiting(), 1u);
    largeMayEnd = true;
    large.join();
    later.join();
    EXPECT_TRUE(smallIn.load());
    EXPECT_EQ(budget.Held(), 0u);
}

TEST(MemoryBudgetTest, ManyWorkersNeverHoldMoreThanTheBudgetTogether) {
    // Planned jobs of random needs, some above the budget: what the jobs
    // under way hold together stays within it, except a job alone (beside
    // it, only jobs that hold nothing).
    constexpr uint64_t Total = 1000;
    MemoryBudget budget(Total);
    std::atomic<uint64_t> inUse{0};
    std::atomic<bool> overdrawn{false};
    struct Job {
        int Row = 0;
        uint64_t Need = 0;
    };
    PlannedWorkers<Job, int> workers(
        4,
        [&](const Job& job) {
            const MemoryBudget::Grant grant = budget.Hold(job.Need);
            const uint64_t together = inUse += job.Need;
            if (together > Total && together != job.Need) overdrawn = true;
            std::this_thread::yield();
            inUse -= job.Need;  // before the grant gives the bytes back
            return job.Row;
        },
        [] {});
    std::mt19937 random(7);
    std::vector<Job> jobs;
    for (int row = 0; row < 400; ++row) jobs.push_back({row, row % 37 == 0 ? Total + random() % 500 : random() % 600});
    workers.Plan(jobs);
    workers.WaitUntilIdle();
    EXPECT_EQ(workers.TakeFinished().size(), jobs.size());
    EXPECT_FALSE(overdrawn.load());
    EXPECT_EQ(budget.Held(), 0u);
}

TEST(MemoryBudgetTest, AGrantMovedOnGivesItsBytesBackOnce) {
    MemoryBudget budget(10);
    {
        MemoryBudget::Grant a = budget.Hold(4);
        MemoryBudget::Grant b = std::move(a);
        EXPECT_EQ(a.Bytes(), 0u);
        EXPECT_EQ(b.Bytes(), 4u);
        MemoryBudget::Grant c = budget.Hold(3);
        b = std::move(c);  // b's 4 go back, c's 3 stay held by b
        EXPECT_EQ(budget.Held(), 3u);
    }
    EXPECT_EQ(budget.Held(), 0u);
}

}  // namespace
