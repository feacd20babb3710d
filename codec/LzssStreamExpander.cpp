#include "codec/LzssStreamExpander.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// The 4096-byte ring always holds the latest 4096 output bytes (or the
// initial spaces), and ring index k is written exactly when output position
// o with o % 4096 == k is. So a reference of distance d reads output position
// o - d (d == 0 reaching back a full 4096), or a space before the output
// start: the output itself serves as the ring, one store per byte.

namespace {

constexpr uint8_t RingFill = 0x20;
constexpr int32_t MaxCount = 18;
constexpr int32_t MaxGroupSource = 1 + 8 * 2;
constexpr int32_t MaxGroupOutput = 8 * MaxCount;

// The fast path copies in fixed 8-byte moves and so may store up to Spill
// bytes past the end of an item, and read up to 8 source bytes past the
// literals it takes. Those stray stores are harmless only if later output
// overwrites them: every complete group yields at least 8 bytes, so the
// group being decoded must be followed by SpillGroups complete groups with
// room for them.
constexpr int32_t Spill = 24;
constexpr int32_t SpillGroups = Spill / 8;
static_assert(LzssFastSource == (1 + SpillGroups) * MaxGroupSource + 8);
static_assert(LzssFastRoom == (1 + SpillGroups) * MaxGroupOutput + Spill);

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
inline void Copy8(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 8); }

// A reference copies its first 8 bytes as one word. At a distance of 8 or
// more that word is simply the 8 bytes dist back; below 8 it is the last
// dist bytes repeated, made by masking them and multiplying by a constant
// with a 1 every dist bytes (the copies never overlap, so nothing carries).
// The rest follows in 8-byte moves from `period` back: dist itself, or for
// dist below 8 its smallest multiple of at least 8, since a byte that
// repeats with period dist repeats with any multiple of it. Table index 8
// stands for every distance of 8 or more. Everything is chosen by table
// lookups and arithmetic, never by a branch on the distance: the mix of
// short and long distances in real streams would mispredict such a branch
// about every other reference (a hidden `dist < 8 ? ... : ...` alone cost a
// fifth of the expansion time).
constexpr uint64_t PatternMask[9] = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, ~uint64_t(0),
};
constexpr uint64_t PatternRepeat[9] = {
    0,
    0x0101010101010101,
    0x0001000100010001,
    1 | uint64_t(1) << 24 | uint64_t(1) << 48,
    1 | uint64_t(1) << 32,
    1 | uint64_t(1) << 40,
    1 | uint64_t(1) << 48,
    1 | uint64_t(1) << 56,
    1,
};
// period - dist: the periods 8, 8, 9, 8, 10, 12, 14 for dist 1..7, and dist
// itself from 8 on.
constexpr uint32_t PeriodExtra[9] = {0, 7, 6, 6, 4, 5, 6, 7, 0};

// References in a group: the 0 bits of its flag byte.
constexpr std::array<uint8_t, 256> ReferenceCount = [] {
    std::array<uint8_t, 256> t{};
    for (uint32_t v = 0; v < 256; ++v) t[v] = static_cast<uint8_t>(8 - std::popcount(v));
    return t;
}();

// All ones when c holds. Hidden from the optimiser, which would otherwise
// turn the selections made with it back into branches.
inline uint64_t MaskIf(bool c) {
    uint64_t m = 0 - uint64_t(c);
    asm("" : "+r"(m));
    return m;
}
inline uint64_t Select(uint64_t mask, uint64_t a, uint64_t b) { return (a & mask) | (b & ~mask); }
inline const uint8_t* Select(uint64_t mask, const uint8_t* a, const uint8_t* b) {
    return reinterpret_cast<const uint8_t*>(
        Select(mask, reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b)));
}

// Copies a reference of up to 18 bytes at `out` from dist bytes back, where
// all of those bytes lie in the output already. Stores 24 bytes, so up to
// Spill bytes past the reference's end. Reads only bytes before out, or
// bytes that it has stored itself before reading them, apart from the bytes
// of the first word that the mask drops.
//
// With ByteRuns, a distance of 1 takes its byte with a one-byte load and
// makes all three words from it: a load of 8 bytes there spans stores of
// earlier items, which the processor cannot forward, and waits for them to
// reach the cache, a delay that long runs of one byte (palette pictures)
// pay at every reference. The other loads then read `spare` (8 readable
// bytes written long ago) instead, so that they wait for nothing.
template <bool ByteRuns>
[[gnu::always_inline]] inline void CopyReferenceFast(uint8_t* out, uint32_t dist, const uint8_t* spare) {
    const uint32_t shortDist = dist < 8 ? dist : 8;
    const uint32_t period = dist + PeriodExtra[shortDist];
    if constexpr (!ByteRuns) {
        const uint64_t first = (Load64(out - dist) & PatternMask[shortDist]) * PatternRepeat[shortDist];
        Store64(out, first);
        Copy8(out + 8, out + 8 - period);
        Copy8(out + 16, out + 16 - period);
    } else {
        const uint64_t one = MaskIf(dist == 1);
        const uint64_t wide = Load64(Select(one, spare, out - dist)) & PatternMask[shortDist];
        const uint64_t first = Select(one, out[-1], wide) * PatternRepeat[shortDist];
        Store64(out, first);
        const uint8_t* rest = Select(one, spare, out + 8 - period);
        Store64(out + 8, Select(one, first, Load64(rest)));
        Store64(out + 16, Select(one, first, Load64(rest + 8)));
    }
}

// Copies n bytes of a reference at output position `at` (window[at - start])
// byte by byte: spaces for positions before the output start, and the
// source overlapping the bytes being written. Rare (only within the first
// 4096 bytes), and kept out of line so that the fast loop keeps its registers.
[[gnu::noinline]] void CopyReferenceExact(uint8_t* window, int64_t start, int64_t at, int64_t dist, int32_t n) {
    uint8_t* out = window + (at - start);
    for (int32_t j = 0; j < n; ++j) out[j] = at + j >= dist ? out[j - dist] : RingFill;
}

// Whole groups; NearStart checks each reference for reaching before the
// output start, which only one within the first 4096 bytes can.
template <bool NearStart, bool ByteRuns>
void ExpandGroupsFrom(LzssSource& source, LzssOutput& output, int64_t limit, int64_t until) {
    const uint8_t* const src = source.Bytes;
    const uint8_t* in = src + source.Consumed;
    const int64_t lastGroupAt = int64_t(source.Length) - LzssFastSource;  // in source bytes
    const int64_t start = output.Start;
    uint8_t* out = output.Window + (output.Produced - start);
    const int64_t lastGroupOut = std::min(limit - LzssFastRoom, until) - start;  // in window bytes

    // A group is its references, each after the run of literals before it
    // (possibly empty), then the literals after the last reference. Looping
    // over the reference count rather than over items keeps the branches few.
    while (in - src <= lastGroupAt && out - output.Window <= lastGroupOut) {
        const uint32_t group = *in++;
        // The eight 1 bits above the flag byte end every literal run there.
        uint32_t flags = group | 0xFF00u;
        for (int32_t refs = ReferenceCount[group]; refs > 0; --refs) {
            const int32_t run = std::countr_zero(~flags);
            Copy8(out, in);
            in += run;
            out += run;
            flags >>= run + 1;
            const uint32_t b0 = in[0];
            const uint32_t b1 = in[1];
            in += 2;
            // Distance 0 stands for 4096: (d - 1) mod 4096 + 1 without a branch.
            const uint32_t dist = ((b0 | ((b1 & 0xF0) << 4)) + LzssReach - 1) % LzssReach + 1;
            const int32_t n = static_cast<int32_t>(b1 & 0x0F) + 3;
            if constexpr (NearStart) {
                const int64_t at = start + (out - output.Window);
                if (at < dist) {
                    CopyReferenceExact(output.Window, start, at, dist, n);  // reaches into the spaces
                    out += n;
                    continue;
                }
            }
            CopyReferenceFast<ByteRuns>(out, dist, in);
            out += n;
        }
        // The literals after the last reference, then the eight 1 bits above.
        const int32_t tail = std::countr_one(flags) - 8;
        Copy8(out, in);
        in += tail;
        out += tail;
    }
    source.Consumed = static_cast<int32_t>(in - src);
    output.Produced = start + (out - output.Window);
}

template <bool ByteRuns>
void ExpandGroups(LzssSource& source, LzssOutput& output, int64_t limit) {
    if (source.Flags != 0 || source.Length - source.Consumed < LzssFastSource) return;
    // Groups that start within the first 4096 bytes may reach before the
    // output start; from there on no reference can.
    if (output.Produced < LzssReach) ExpandGroupsFrom<true, ByteRuns>(source, output, limit, LzssReach - 1);
    if (output.Produced >= LzssReach) ExpandGroupsFrom<false, ByteRuns>(source, output, limit, INT64_MAX);
}

}  // namespace

void LzssExpandGroups(LzssSource& source, LzssOutput& output, int64_t limit, LzssRepeats repeats) {
    if (repeats == LzssRepeats::SingleBytes) ExpandGroups<true>(source, output, limit);
    else ExpandGroups<false>(source, output, limit);
}

void LzssExpandItems(LzssSource& source, LzssOutput& output, int64_t limit) {
    const uint8_t* const src = source.Bytes;
    const int32_t srcLen = source.Length;
    int32_t s = source.Consumed;
    int64_t at = output.Produced;
    uint32_t flags = source.Flags;
    while (s < srcLen && at < limit) {
        flags >>= 1;
        if (!(flags & 0x100)) {
            flags = src[s++] | 0xFF00u;
        }
        if (flags & 1) {
            if (s >= srcLen) break;
            output.Window[at - output.Start] = src[s++];
            ++at;
        } else {
            if (srcLen - s < 2) break;
            const uint32_t b0 = src[s];
            const uint32_t b1 = src[s + 1];
            s += 2;
            const int64_t d = b0 | ((b1 & 0xF0) << 4);
            const int64_t n = std::min<int64_t>((b1 & 0x0F) + 3, limit - at);
            CopyReferenceExact(output.Window, output.Start, at, d ? d : LzssReach, static_cast<int32_t>(n));
            at += n;
        }
    }
    source.Consumed = s;
    source.Flags = flags;
    output.Produced = at;
}
