#include "platform/BufferPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t HugePageBytes = size_t(2) << 20;

size_t PageBytes() {
    static const size_t bytes = [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? size_t(page) : size_t(4096);
    }();
    return bytes;
}

PooledBuffer Allocate(size_t capacity) {
    PooledBuffer buffer;
    buffer.Data.reset(new (std::nothrow) uint8_t[capacity]);
    if (buffer.Data) buffer.Capacity = capacity;
    return buffer;
}

}  // namespace

void AdviseHugePages(void* data, size_t bytes) {
    if (!data || bytes < HugePageBytes) return;
    // Only whole pages of the array: madvise needs a page-aligned start, and
    // the kernel puts a huge page wherever a 2 MiB-aligned stretch lies inside.
    const size_t page = PageBytes();
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~uintptr_t(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~uintptr_t(page - 1);
    if (end <= begin || end - begin < HugePageBytes) return;
    // Advice only: a kernel without transparent huge pages refuses it, and
    // the array works the same.
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void ZeroPages(uint8_t* data, size_t bytes) {
    if (!data || bytes == 0) return;
    const size_t page = PageBytes();
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + page - 1) & ~uintptr_t(page - 1);
    const uintptr_t end = (start + bytes) & ~uintptr_t(page - 1);
    // Below a few pages, writing them is as quick as the call.
    constexpr size_t MinPages = 16;
    if (end <= begin || end - begin < MinPages * page ||
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) != 0) {
        std::memset(data, 0, bytes);
        return;
    }
    std::memset(data, 0, begin - start);
    std::memset(reinterpret_cast<uint8_t*>(end), 0, start + bytes - end);
}

BufferPool::BufferPool() : BufferPool(Limits()) {}

BufferPool::BufferPool(const Limits& limits) : limits_(limits) {}

BufferPool::~BufferPool() = default;

PooledBuffer BufferPool::Acquire(size_t bytes) {
    const size_t wanted = std::max<size_t>(bytes, 1);
    if (wanted < limits_.PooledFrom) return Allocate(wanted);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t mostWasteful = wanted + wanted / 2;
        auto best = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->Capacity >= wanted && it->Capacity <= mostWasteful &&
                (best == kept_.end() || it->Capacity < best->Capacity))
                best = it;
        }
        if (best != kept_.end()) {
            PooledBuffer found = std::move(*best);
            kept_.erase(best);
            keptBytes_ -= found.Capacity;
            ++reused_;
            return found;
        }
        ++fresh_;
    }
    // Whole huge pages: levels of nearly the same size (4096 x 4092 and
    // 4096 x 4096) can then use each other's arrays.
    const size_t capacity =
        wanted >= HugePageBytes ? (wanted + HugePageBytes - 1) / HugePageBytes * HugePageBytes : wanted;
    PooledBuffer fresh = Allocate(capacity);
    if (!fresh.Data) {
        // Memory is short: what the pool keeps is better spent here.
        Clear();
        fresh = Allocate(capacity);
    }
    AdviseHugePages(fresh.Data.get(), fresh.Capacity);
    return fresh;
}

PooledBuffer BufferPool::AcquireZeroed(size_t bytes) {
    PooledBuffer buffer = Acquire(bytes);
    ZeroPages(buffer.Data.get(), std::max<size_t>(bytes, 1));
    return buffer;
}

void BufferPool::Recycle(PooledBuffer buffer) {
    if (!buffer.Data || buffer.Capacity < limits_.PooledFrom) return;
    std::vector<PooledBuffer> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keptBytes_ += buffer.Capacity;
        kept_.push_back(std::move(buffer));
        while (!kept_.empty() && (keptBytes_ > limits_.KeptBytes || kept_.size() > limits_.KeptArrays)) {
            keptBytes_ -= kept_.front().Capacity;
            dropped.push_back(std::move(kept_.front()));
            kept_.erase(kept_.begin());
        }
    }
    // Unmapping a large array takes a while; not under the lock.
}

void BufferPool::Clear() {
    std::vector<PooledBuffer> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(kept_);
        keptBytes_ = 0;
    }
}

BufferPool::Counts BufferPool::Statistics() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Counts counts;
    counts.Reused = reused_;
    counts.Fresh = fresh_;
    counts.KeptBytes = keptBytes_;
    counts.KeptArrays = kept_.size();
    return counts;
}

BufferPool& SharedBufferPool() {
    static BufferPool pool;
    return pool;
}
