// The file writer's thread: orders are written whole and in turn, each
// result is handed back once, a refusal says why and leaves nothing, and
// the orders given before the owner goes are all written. Run under
// ThreadSanitizer with the platform's other tests.
#include "platform/FileWriteWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/export/fixtures/FileContents.h"
#include "tests/support/Gate.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using export_test::Bytes;
using export_test::ReadBytes;

std::shared_ptr<const Bytes> SharedBytes(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// Neighbouring bytes differ, so a byte out of place shows.
Bytes WritePattern(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 8));
    return bytes;
}

// Takes results until `count` have come, waiting on the notice between.
class WriteResults {
public:
    explicit WriteResults(FileWriteWorker& worker) : worker_(worker) {
        worker_.SetNotice([this] {
            std::lock_guard lock(mutex_);
            ++notices_;
            arrived_.notify_all();
        });
    }
    ~WriteResults() { worker_.SetNotice({}); }

    std::vector<FileWritten> Await(size_t count) {
        std::vector<FileWritten> taken;
        while (taken.size() < count) {
            if (std::optional<FileWritten> done = worker_.Take()) {
                taken.push_back(std::move(*done));
                continue;
            }
            std::unique_lock lock(mutex_);
            arrived_.wait(lock, [&] { return notices_ > seen_; });
            seen_ = notices_;
        }
        return taken;
    }
    size_t Notices() {
        std::lock_guard lock(mutex_);
        return notices_;
    }

private:
    FileWriteWorker& worker_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    size_t notices_ = 0;
    size_t seen_ = 0;
};

TEST(FileWriteWorkerTest, OrdersAreWrittenWholeAndInTurnWhileTheOwnerReadsTheirBytes) {
    TemporaryFolder folder;
    FileWriteWorker worker;
    WriteResults results(worker);
    const auto held = std::make_shared<Gate>();
    worker.SetBeforeWrite([held](const std::string&) { held->Wait(); });

    // Large enough to pass the writer's buffer more than once.
    const auto first = SharedBytes(WritePattern((size_t(3) << 20) + 17, 1));
    const auto second = SharedBytes(WritePattern(5, 9));
    folder.Write("b.paa", Bytes(100, 0xEE));
    EXPECT_EQ(worker.Write({folder.File("a.paa"), first, {}, {}}), 1u);
    EXPECT_EQ(worker.Write({folder.File("b.paa"), second, {}, {}}), 2u);
    EXPECT_EQ(worker.Write({folder.File("empty.paa"), nullptr, {}, {}}), 3u);
    // Held: nothing is written yet, and the owner goes on reading what it gave.
    EXPECT_EQ(worker.Outstanding(), 3u);
    EXPECT_FALSE(worker.Take());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"b.paa"});
    size_t sum = 0;
    for (uint8_t b : *first) sum += b;
    held->Open();

    const std::vector<FileWritten> done = results.Await(3);
    ASSERT_EQ(done.size(), 3u);
    for (size_t i = 0; i < done.size(); ++i) {
        EXPECT_EQ(done[i].Ticket, i + 1);
        EXPECT_TRUE(done[i].Result.Ok) << done[i].Result.Reason;
    }
    EXPECT_EQ(done[0].Path, folder.File("a.paa"));
    EXPECT_EQ(ReadBytes(folder.File("a.paa")), *first);
    EXPECT_EQ(ReadBytes(folder.File("b.paa")), *second);
    EXPECT_EQ(ReadBytes(folder.File("empty.paa")), Bytes());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.paa", "b.paa", "empty.paa"}));
    EXPECT_EQ(worker.Outstanding(), 0u);
    EXPECT_FALSE(worker.Take());
    EXPECT_EQ(results.Notices(), 3u);
    EXPECT_GT(sum, 0u);
}

TEST(FileWriteWorkerTest, ARefusedOrderSaysWhyLeavesEverythingAsItWasAndTheNextIsStillWritten) {
    TemporaryFolder folder;
    const std::string kept = folder.Write("x.png", Bytes(10, 0x11));
    std::filesystem::create_directories(folder.File("dir.paa"));
    FileWriteWorker worker;
    WriteResults results(worker);

    worker.Write({folder.File("dir.paa"), SharedBytes(Bytes(4, 1)), {}, {}});
    worker.Write({kept, SharedBytes(Bytes(4, 2)), {}, {kept, "Is the picture itself"}});
    worker.Write({folder.File("x.paa"), SharedBytes(Bytes(4, 3)), {}, {kept, "Is the picture itself"}});

    const std::vector<FileWritten> done = results.Await(3);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_FALSE(done[0].Result.Ok);
    EXPECT_FALSE(done[0].Result.Reason.empty());
    EXPECT_FALSE(done[1].Result.Ok);
    EXPECT_EQ(done[1].Result.Reason, "Is the picture itself");
    EXPECT_TRUE(done[2].Result.Ok);
    EXPECT_EQ(ReadBytes(kept), Bytes(10, 0x11));
    EXPECT_EQ(ReadBytes(folder.File("x.paa")), Bytes(4, 3));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dir.paa", "x.paa", "x.png"}));
}

TEST(FileWriteWorkerTest, EveryOrderGivenIsWrittenBeforeTheWorkerGoes) {
    TemporaryFolder folder;
    const auto held = std::make_shared<Gate>();
    std::atomic<std::thread::id> writer{};
    {
        FileWriteWorker worker;
        worker.SetBeforeWrite([held, &writer](const std::string&) {
            writer = std::this_thread::get_id();
            held->Wait();
        });
        for (int i = 0; i < 4; ++i)
            worker.Write({folder.File("f" + std::to_string(i) + ".paa"), SharedBytes(WritePattern(1000 + i, uint8_t(i))), {}, {}});
        // Declared last, so opened first: the worker is let on before it is joined.
        OpenGateOnExit release{held};
    }
    EXPECT_NE(writer.load(), std::this_thread::get_id());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadBytes(folder.File("f" + std::to_string(i) + ".paa")), WritePattern(1000 + i, uint8_t(i))) << i;
    EXPECT_EQ(folder.Names().size(), 4u);
}

}  // namespace
