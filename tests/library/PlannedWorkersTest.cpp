// The grid's worker mailbox: every planned job runs once and comes back, a
// new plan takes back what has not started, and the owner is woken once per
// batch. Also run under ThreadSanitizer (tools/test.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/PlannedWorkers.h"
#include "tests/support/Gate.h"

namespace {

struct Job {
    int Row = 0;
    std::string Path;  // moved across, as the grid's paths are
};

struct Result {
    int Row = 0;
    std::string Text;
};

// A wake-up the owner can wait for, as the window's event loop would.
class Doorbell {
public:
    void Ring() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++rings_;
        }
        rang_.notify_all();
    }
    int Rings() {
        std::lock_guard<std::mutex> lock(mutex_);
        return rings_;
    }

private:
    std::mutex mutex_;
    std::condition_variable rang_;
    int rings_ = 0;
};

std::vector<Job> Jobs(int first, int count) {
    std::vector<Job> jobs;
    for (int row = first; row < first + count; ++row)
        jobs.push_back({row, "/textures/" + std::to_string(row) + ".paa"});
    return jobs;
}

TEST(PlannedWorkersTest, EveryPlannedJobComesBackOnceWithItsOwnResult) {
    Doorbell bell;
    PlannedWorkers<Job, Result> workers(
        4,
        [](const Job& job) {
            return Result{job.Row, job.Path + " done"};
        },
        [&] { bell.Ring(); });
    EXPECT_TRUE(workers.Plan(Jobs(0, 500)).empty());
    workers.WaitUntilIdle();
    std::vector<Result> results = workers.TakeFinished();
    ASSERT_EQ(results.size(), 500u);
    std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.Row < b.Row; });
    for (int row = 0; row < 500; ++row) {
        EXPECT_EQ(results[size_t(row)].Row, row);
        EXPECT_EQ(results[size_t(row)].Text, "/textures/" + std::to_string(row) + ".paa done");
    }
    EXPECT_GE(bell.Rings(), 1);
    EXPECT_EQ(workers.Outstanding(), 0u);
    EXPECT_TRUE(workers.TakeFinished().empty());
}

TEST(PlannedWorkersTest, ANewPlanTakesBackTheJobsNotStartedAndTheOneUnderWayFinishes) {
    auto gate = std::make_shared<Gate>();
    std::atomic<int> started{-1};
    PlannedWorkers<Job, Result> workers(
        1,
        [gate, &started](const Job& job) {
            started = job.Row;
            gate->Wait();
            return Result{job.Row, job.Path};
        },
        [] {});
    OpenGateOnExit open{gate};
    workers.Plan(Jobs(0, 5));
    while (started.load() < 0) std::this_thread::yield();
    ASSERT_EQ(started.load(), 0);  // one thread, first job first

    // Rows 1..4 never started: they come back, in their order, and 10..11 run instead.
    const std::vector<Job> back = workers.Plan(Jobs(10, 2));
    ASSERT_EQ(back.size(), 4u);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].Row, int(i) + 1);
    EXPECT_EQ(workers.Outstanding(), 3u);

    gate->Open();
    workers.WaitUntilIdle();
    std::vector<int> rows;
    for (const Result& result : workers.TakeFinished()) rows.push_back(result.Row);
    EXPECT_EQ(rows, (std::vector<int>{0, 10, 11}));
}

TEST(PlannedWorkersTest, TheOwnerIsWokenOncePerBatchItHasNotTaken) {
    auto gate = std::make_shared<Gate>();
    Doorbell bell;
    PlannedWorkers<Job, Result> workers(
        2,
        [gate](const Job& job) {
            gate->Wait();
            return Result{job.Row, {}};
        },
        [&] { bell.Ring(); });
    OpenGateOnExit open{gate};
    workers.Plan(Jobs(0, 6));
    gate->Open();
    workers.WaitUntilIdle();
    // Six results in a mailbox nobody emptied: one ring, for the first.
    EXPECT_EQ(bell.Rings(), 1);
    EXPECT_EQ(workers.TakeFinished().size(), 6u);
    workers.Plan(Jobs(6, 1));
    workers.WaitUntilIdle();
    EXPECT_EQ(bell.Rings(), 2);
}

TEST(PlannedWorkersTest, DestroyingWhileJobsRunEndsThemAndDropsTheirResults) {
    // No hang, no leak (AddressSanitizer) and no race (ThreadSanitizer) when
    // the owner goes while its workers are busy and results wait untaken.
    auto gate = std::make_shared<Gate>();
    std::atomic<int> running{0};
    auto workers = std::make_unique<PlannedWorkers<Job, Result>>(
        2,
        [gate, &running](const Job& job) {
            ++running;
            gate->Wait();
            return Result{job.Row, std::string(1000, 'x')};
        },
        [] {});
    workers->Plan(Jobs(0, 100));
    while (running.load() < 2) std::this_thread::yield();
    std::thread opener([gate] { gate->Open(); });
    workers.reset();
    opener.join();
    EXPECT_GE(running.load(), 2);
}

}  // namespace
