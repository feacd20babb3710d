#pragma once
#include <cstdint>

// One LZSS expansion that may stop and go on. Its output goes to a window
// that need only keep the latest 4096 bytes (the ring's reach), so a decoder
// can expand a stretch into a small window, widen it while it is still in
// cache, and go on. LzssExpand is this run once, straight into its
// destination.

// The stream being read. Length is INT32_MAX for a source with no stated end.
struct LzssSource {
    const uint8_t* Bytes = nullptr;
    int32_t Length = 0;
    int32_t Consumed = 0;
    uint32_t Flags = 0;  // flag word of the group under way; 0 on a group boundary
};

// Where the output goes: Window[k] holds output position Start + k. Every
// position from max(0, Produced - LzssReach) up to Produced must be in the
// window while the expansion runs (the ring reaches 4096 bytes back).
struct LzssOutput {
    uint8_t* Window = nullptr;
    int64_t Start = 0;
    int64_t Produced = 0;
};

constexpr int32_t LzssReach = 4096;
// Whole groups run only while this many source bytes remain and the limit
// lies this many output bytes ahead (see LzssExpandGroups).
constexpr int32_t LzssFastSource = 4 * 17 + 8;
constexpr int32_t LzssFastRoom = 4 * 8 * 18 + 24;
// Most that LzssExpandItems can produce once LzssExpandGroups has stopped
// for want of source: 9 output bytes per source byte at most (a two-byte
// reference copies up to 18).
constexpr int32_t LzssMaxTail = 9 * LzssFastSource;
static_assert(LzssMaxTail >= LzssFastRoom);

// What the stream is known to repeat most; a hint for speed only, the
// output is the same.
enum class LzssRepeats {
    Mixed,
    SingleBytes,  // runs of one byte, as in palette pictures
};

// Expands whole groups while at least LzssFastSource source bytes remain and
// `limit` (an output position) is at least LzssFastRoom bytes ahead; stops on
// a group boundary. May store up to 24 bytes past Produced, never at or past
// `limit`; later groups overwrite them (three complete groups always follow
// in the source). Reads no source byte past Length.
void LzssExpandGroups(LzssSource& source, LzssOutput& output, int64_t limit, LzssRepeats repeats = LzssRepeats::Mixed);

// Item by item with every bound checked, until Produced reaches `limit` or
// the source ends: used up, or a reference with only one byte left (not
// consumed). A reference that `limit` cuts short counts as consumed. Writes
// no output position at or past `limit`.
void LzssExpandItems(LzssSource& source, LzssOutput& output, int64_t limit);
