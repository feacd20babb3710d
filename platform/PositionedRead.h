#pragma once
// Reading a stretch of an open file at a position of its own: no shared
// file offset, so threads may read one handle at once.
#include <cstddef>
#include <cstdint>

// Reads exactly `count` bytes at `position` into `to`, going on after
// interrupted and short reads. False when fewer are there or the read fails.
bool ReadExactlyAt(int handle, void* to, size_t count, uint64_t position);
