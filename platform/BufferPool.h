#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Large pixel and byte buffers without a page-fault storm per load.
//
// glibc maps every block this large afresh and unmaps it on free, so a viewer
// that allocates a 64 MiB level per load touches 16384 brand-new 4 KiB pages
// each time. The pool keeps the arrays of earlier loads, already faulted in,
// and hands them out again; a fresh array is advised to use transparent huge
// pages, so even its first touch costs 32 faults instead of 16384.
//
// Arrays are plain new[] arrays: whoever receives one may keep it in a
// std::unique_ptr<uint8_t[]> (unMipmap::Data) and free it with delete[] like
// any other. Only arrays handed back through Recycle are reused.

// An array and the count of bytes it was allocated with (at least the count
// asked for). Data is null when memory was short.
struct PooledBuffer {
    std::unique_ptr<uint8_t[]> Data;
    size_t Capacity = 0;
};

class BufferPool {
public:
    struct Limits {
        // Smaller arrays are left to the allocator, which recycles them well.
        size_t PooledFrom = size_t(1) << 20;
        // Bounds on what is kept for reuse; the oldest arrays go first.
        size_t KeptBytes = size_t(256) << 20;
        size_t KeptArrays = 8;
    };

    struct Counts {
        uint64_t Reused = 0;  // requests served from kept arrays
        uint64_t Fresh = 0;   // pooled-size requests that allocated anew
        size_t KeptBytes = 0;
        size_t KeptArrays = 0;
    };

    BufferPool();
    explicit BufferPool(const Limits& limits);
    ~BufferPool();
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // An array of at least `bytes` bytes (1 when `bytes` is 0) with undefined
    // content: the smallest kept array that holds `bytes` without wasting more
    // than half as much again, else a fresh one (of 2 MiB or more: rounded up
    // to whole 2 MiB, advised huge pages). When a fresh array cannot be
    // allocated, every kept array is freed and the allocation tried once more;
    // Data is null when it fails again. Never throws.
    PooledBuffer Acquire(size_t bytes);

    // As Acquire, with the first `bytes` bytes zero (ZeroPages): a fresh
    // array costs no memory until it is written, and a kept one gives its
    // pages back to the kernel first. For a level whose stored bytes reach
    // few of its pixels, the rest is never touched.
    PooledBuffer AcquireZeroed(size_t bytes);

    // Keeps the array for a later Acquire when it is large, or frees it.
    // `buffer.Capacity` must be what Acquire gave with it.
    void Recycle(PooledBuffer buffer);

    // Frees every kept array.
    void Clear();

    Counts Statistics() const;

private:
    const Limits limits_;
    mutable std::mutex mutex_;
    std::vector<PooledBuffer> kept_;  // oldest first
    size_t keptBytes_ = 0;
    uint64_t reused_ = 0;
    uint64_t fresh_ = 0;
};

// The pool the texture model and the viewer share.
BufferPool& SharedBufferPool();

// Makes [data, data + bytes) zero. The whole pages inside are handed back to
// the kernel (MADV_DONTNEED on the process's own anonymous memory, which is
// where new[] arrays live): they read as zeros from then on and take memory
// only once written. The bytes of the partial pages at either end, and small
// ranges altogether, are written with memset. The array stays the
// allocator's, freed as usual.
void ZeroPages(uint8_t* data, size_t bytes);

// Advises the kernel to back the pages of [data, data + bytes) with
// transparent huge pages (2 MiB) where it can; does nothing for small arrays
// or where the kernel declines.
void AdviseHugePages(void* data, size_t bytes);
