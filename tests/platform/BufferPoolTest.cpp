// The pool of large buffers: which kept array serves a request, the bounds on
// what is kept, and use from several threads at once.
#include "platform/BufferPool.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t KiB = 1024;

BufferPool::Limits SmallLimits() { return BufferPool::Limits{4 * KiB, 64 * KiB, 3}; }

TEST(BufferPoolTest, SmallestKeptArrayThatFitsWithoutTooMuchWaste) {
    BufferPool pool(SmallLimits());
    std::vector<const uint8_t*> arrays;
    for (size_t capacity : {20 * KiB, 10 * KiB, 12 * KiB}) {
        PooledBuffer buffer = pool.Acquire(capacity);
        ASSERT_TRUE(buffer.Data);
        EXPECT_EQ(buffer.Capacity, capacity);
        arrays.push_back(buffer.Data.get());
        pool.Recycle(std::move(buffer));
    }
    EXPECT_EQ(pool.Statistics().Fresh, 3u);

    // 9 KiB: the 10 KiB array, not the 12 or the 20.
    PooledBuffer best = pool.Acquire(9 * KiB);
    EXPECT_EQ(best.Data.get(), arrays[1]);
    EXPECT_EQ(best.Capacity, 10 * KiB);
    // 7 KiB would waste more than half again of the 12 and the 20: fresh.
    PooledBuffer fresh = pool.Acquire(7 * KiB);
    EXPECT_EQ(fresh.Capacity, 7 * KiB);
    EXPECT_NE(fresh.Data.get(), arrays[0]);
    EXPECT_NE(fresh.Data.get(), arrays[2]);
    // Larger than anything kept: fresh.
    PooledBuffer large = pool.Acquire(21 * KiB);
    EXPECT_EQ(large.Capacity, 21 * KiB);
    const BufferPool::Counts counts = pool.Statistics();
    EXPECT_EQ(counts.Reused, 1u);
    EXPECT_EQ(counts.Fresh, 5u);
    EXPECT_EQ(counts.KeptArrays, 2u);
    EXPECT_EQ(counts.KeptBytes, 32 * KiB);
}

TEST(BufferPoolTest, SmallArraysAreNotKeptAndTheOldestGoFirst) {
    BufferPool pool(SmallLimits());
    PooledBuffer small = pool.Acquire(3 * KiB);
    ASSERT_TRUE(small.Data);
    pool.Recycle(std::move(small));
    EXPECT_EQ(pool.Statistics().KeptArrays, 0u);
    EXPECT_EQ(pool.Statistics().Fresh, 0u);

    std::vector<const uint8_t*> arrays;
    // None of them small enough for another to serve it.
    for (size_t capacity : {40 * KiB, 20 * KiB, 25 * KiB}) {
        PooledBuffer buffer = pool.Acquire(capacity);
        arrays.push_back(buffer.Data.get());
        pool.Recycle(std::move(buffer));
    }
    // 85 KiB is over the 64 KiB kept at most: the 40 KiB array, the oldest, went.
    EXPECT_EQ(pool.Statistics().KeptBytes, 45 * KiB);
    EXPECT_EQ(pool.Acquire(20 * KiB).Data.get(), arrays[1]);
    EXPECT_EQ(pool.Acquire(25 * KiB).Data.get(), arrays[2]);

    for (int i = 0; i < 4; ++i) pool.Recycle(pool.Acquire(5 * KiB + i));
    EXPECT_EQ(pool.Statistics().KeptArrays, 3u);
    pool.Clear();
    EXPECT_EQ(pool.Statistics().KeptArrays, 0u);
    EXPECT_EQ(pool.Statistics().KeptBytes, 0u);
}

TEST(BufferPoolTest, ZeroBytesStillGiveAnArray) {
    BufferPool pool(SmallLimits());
    PooledBuffer empty = pool.Acquire(0);
    EXPECT_TRUE(empty.Data);
    EXPECT_EQ(empty.Capacity, 1u);
}

TEST(BufferPoolTest, LargeArraysComeInWholeHugePages) {
    BufferPool pool;
    const size_t bytes = (size_t(5) << 20) + 123;
    PooledBuffer buffer = pool.Acquire(bytes);
    ASSERT_TRUE(buffer.Data);
    EXPECT_EQ(buffer.Capacity, size_t(6) << 20);  // whole huge pages
    for (size_t i = 0; i < bytes; i += 4096) buffer.Data[i] = uint8_t(i >> 12);
    buffer.Data[bytes - 1] = 7;
    for (size_t i = 0; i < bytes; i += 4096) ASSERT_EQ(buffer.Data[i], uint8_t(i >> 12));
    EXPECT_EQ(buffer.Data[bytes - 1], 7);
}

TEST(BufferPoolTest, ThreadsAcquireAndRecycleAtOnce) {
    BufferPool pool(SmallLimits());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 200; ++i) {
                PooledBuffer buffer = pool.Acquire((8 + (i + t) % 5) * KiB);
                ASSERT_TRUE(buffer.Data);
                // Each array has one owner at a time: writing it all races with nothing.
                for (size_t k = 0; k < buffer.Capacity; k += 512) buffer.Data[k] = uint8_t(t);
                pool.Recycle(std::move(buffer));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const BufferPool::Counts counts = pool.Statistics();
    EXPECT_EQ(counts.Reused + counts.Fresh, 800u);
    EXPECT_GT(counts.Reused, 0u);
    EXPECT_LE(counts.KeptArrays, 3u);
}

// Bytes of the whole pages in [data, data + bytes) that are in memory now.
size_t ResidentBytes(const uint8_t* data, size_t bytes) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (end <= begin) return 0;
    std::vector<unsigned char> resident((end - begin) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) return SIZE_MAX;
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; })) * page;
}

TEST(ZeroPagesTest, EveryByteOfTheRangeIsZeroAndNothingAround) {
    // Small ranges are written; larger ones hand their whole pages back and
    // write the partial pages at either end.
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const struct {
        size_t offset;
        size_t bytes;
    } cases[] = {
        {0, 0}, {3, 1}, {1, 100}, {0, 16 * page - 1}, {0, 16 * page}, {5, 64 * page + 123}, {page - 1, 40 * page + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
        const size_t guard = 2 * page;
        std::vector<uint8_t> array(c.offset + c.bytes + 2 * guard, 0xAB);
        uint8_t* range = array.data() + guard + c.offset;
        ZeroPages(range, c.bytes);
        EXPECT_EQ(std::count(array.begin(), array.end(), 0), std::ptrdiff_t(c.bytes));
        EXPECT_EQ(std::count(range, range + c.bytes, 0), std::ptrdiff_t(c.bytes));
    }
}

TEST(ZeroPagesTest, ALargeRangeTakesNoMemoryUntilWritten) {
    const size_t bytes = size_t(8) << 20;
    std::unique_ptr<uint8_t[]> array(new uint8_t[bytes]);
    std::memset(array.get(), 0x5A, bytes);
    ASSERT_GE(ResidentBytes(array.get(), bytes), bytes / 2);

    ZeroPages(array.get(), bytes);
    EXPECT_EQ(ResidentBytes(array.get(), bytes), 0u);
    // Read back as zeros, and writable as before.
    EXPECT_EQ(array[0], 0);
    EXPECT_EQ(array[bytes / 2], 0);
    EXPECT_EQ(array[bytes - 1], 0);
    array[bytes / 2] = 7;
    EXPECT_EQ(array[bytes / 2], 7);
}

TEST(ZeroPagesTest, AcquireZeroedGivesZerosAlsoFromAKeptArray) {
    BufferPool pool(SmallLimits());
    PooledBuffer used = pool.Acquire(40 * KiB);
    ASSERT_TRUE(used.Data);
    std::memset(used.Data.get(), 0xFF, used.Capacity);
    const uint8_t* kept = used.Data.get();
    pool.Recycle(std::move(used));

    PooledBuffer zeroed = pool.AcquireZeroed(40 * KiB);
    ASSERT_EQ(zeroed.Data.get(), kept);
    EXPECT_EQ(std::count(zeroed.Data.get(), zeroed.Data.get() + 40 * KiB, 0), std::ptrdiff_t(40 * KiB));
}

}  // namespace
