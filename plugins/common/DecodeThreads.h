#pragma once
// How many threads an image plugin lets the codec run for one level. A
// plugin lives in someone else's program (a file manager making hundreds of
// thumbnails, a viewer with threads of its own), so it decodes on the
// caller's thread alone; only a level large enough for the wait to show is
// shared out, on threads started and joined within that one call.
#include <algorithm>
#include <cstdint>
#include <thread>

// 2048 x 2048 pixels: a DXT level of this size decodes in about 2 ms on one
// core, less than starting and joining the helpers would save.
constexpr int64_t ThreadedDecodePixels = int64_t(2048) * 2048;
// The codec's bands are 64 pixel rows; more threads than this only contend
// with the host for memory bandwidth.
constexpr unsigned MaxDecodeThreads = 4;

// 1 for a level of at most ThreadedDecodePixels pixels; otherwise the
// machine's cores, at most MaxDecodeThreads.
inline unsigned DecodeThreadsFor(int32_t width, int32_t height) {
    if (int64_t(std::max(width, 0)) * std::max(height, 0) <= ThreadedDecodePixels) return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, MaxDecodeThreads);
}
