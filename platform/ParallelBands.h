#pragma once
#include <cstdint>
#include <functional>

// Splitting a large piece of work (the rows of a picture, the block rows of a
// level) over every core. Bands are independent: each writes only its own
// part of the output, so the result is byte for byte the one-thread result.

// Calls work(begin, end) for disjoint bands that together cover [0, count),
// each at least minBand long except possibly the last, on a pool of threads
// shared by the whole process plus the calling thread, and returns when all
// bands are done. With one core, or when the work fits one band, it runs on
// the calling thread alone. Any thread may call it, also several at once.
// work must not throw.
void RunInBands(uint32_t count, uint32_t minBand, const std::function<void(uint32_t begin, uint32_t end)>& work);

// Threads a call may use: the cores of the machine, at least 1.
unsigned BandThreads();
