#include "codec/LzssExpand.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>

// The 4096-byte ring always holds the latest 4096 output bytes (or the
// initial spaces), and ring index k is written exactly when output position
// o with o % 4096 == k is. So a reference of distance d reads output position
// o - d (d == 0 reaching back a full 4096), or a space before the output
// start: the destination itself serves as the ring, one store per byte.

namespace {

constexpr uint8_t RingFill = 0x20;
constexpr int32_t RingSize = 4096;
constexpr int32_t MaxCount = 18;
// One flag byte and eight two-byte references at most.
constexpr int32_t MaxGroupSource = 1 + 8 * 2;
constexpr int32_t MaxGroupOutput = 8 * MaxCount;

// The fast path copies in fixed 8-byte moves and so may store up to
// Spill bytes past the end of an item, and read up to 8 source bytes past
// the literals it takes. Those stray stores are harmless only if later output overwrites
// them: every complete group yields at least 8 bytes, so the group being
// decoded must be followed by SpillGroups complete groups with room for them.
constexpr int32_t Spill = 24;
constexpr int32_t SpillGroups = Spill / 8;
constexpr int32_t FastSource = (1 + SpillGroups) * MaxGroupSource + 8;
constexpr int32_t FastRoom = (1 + SpillGroups) * MaxGroupOutput + Spill;

inline void Copy8(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 8); }
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// A reference copies its first 8 bytes as one word. At a distance of 8 or
// more that word is simply the 8 bytes dist back; below 8 it is the last
// dist bytes repeated, made by masking them and multiplying by a constant
// with a 1 every dist bytes (the copies never overlap, so nothing carries).
// The rest follows in 8-byte moves from `period` back: dist itself, or for
// dist below 8 its smallest multiple of at least 8, since a byte that
// repeats with period dist repeats with any multiple of it. Table index 8
// stands for every distance of 8 or more; choosing by index rather than by
// branches keeps the mix of distances from costing mispredictions.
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
constexpr uint32_t ShortPeriod[8] = {0, 8, 8, 9, 8, 10, 12, 14};

// References in a group: the 0 bits of its flag byte.
constexpr std::array<uint8_t, 256> ReferenceCount = [] {
    std::array<uint8_t, 256> t{};
    for (uint32_t v = 0; v < 256; ++v) t[v] = static_cast<uint8_t>(8 - std::popcount(v));
    return t;
}();

// Copies a reference of up to 18 bytes at `out` from dist bytes back, where
// all of those bytes lie in the output already (out - dst >= dist). Stores
// 24 bytes, so up to Spill bytes past the reference's end. Reads only bytes
// before out, or bytes that it has stored itself before reading them, apart
// from the bytes of the first word that the mask drops.
inline void CopyReferenceFast(uint8_t* out, uint32_t dist) {
    const uint32_t shortDist = dist < 8 ? dist : 8;
    const uint64_t first = (Load64(out - dist) & PatternMask[shortDist]) * PatternRepeat[shortDist];
    const uint32_t period = dist < 8 ? ShortPeriod[shortDist & 7] : dist;
    Store64(out, first);
    Copy8(out + 8, out + 8 - period);
    Copy8(out + 16, out + 16 - period);
}

// Copies one reference into a destination with room for all n bytes, byte by
// byte where the source overlaps the bytes being written.
inline void CopyReferenceExact(uint8_t* dst, int32_t o, int32_t dist, int32_t n) {
    if (o < dist) {
        for (int32_t j = 0; j < n; ++j, ++o) dst[o] = o >= dist ? dst[o - dist] : RingFill;
    } else if (dist >= n) {
        std::memcpy(dst + o, dst + o - dist, static_cast<size_t>(n));
    } else {
        for (int32_t j = 0; j < n; ++j) dst[o + j] = dst[o + j - dist];
    }
}

}  // namespace

int32_t LzssExpandCounted(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen, int32_t* produced) {
    if (srcLen <= 0) srcLen = INT32_MAX;
    int32_t s = 0;
    int32_t o = 0;

    // Whole groups, while the source and the room reach well beyond them.
    // A group is its references, each after the run of literals before it
    // (possibly empty), then the literals after the last reference. Looping
    // over the reference count rather than over items keeps the branches few.
    while (srcLen - s >= FastSource && dstLen - o >= FastRoom) {
        const uint32_t group = src[s];
        // The eight 1 bits above the flag byte end every literal run there.
        uint32_t flags = group | 0xFF00u;
        const uint8_t* in = src + s + 1;
        uint8_t* out = dst + o;
        int32_t items = 0;
        for (int32_t refs = ReferenceCount[group]; refs > 0; --refs) {
            const int32_t run = std::countr_zero(~flags);
            Copy8(out, in);
            in += run;
            out += run;
            items += run + 1;
            flags >>= run + 1;
            const uint32_t b0 = in[0];
            const uint32_t b1 = in[1];
            in += 2;
            // Distance 0 stands for 4096: (d - 1) mod 4096 + 1 without a branch.
            const uint32_t dist = ((b0 | ((b1 & 0xF0) << 4)) + RingSize - 1) % RingSize + 1;
            const int32_t n = static_cast<int32_t>(b1 & 0x0F) + 3;
            const int32_t at = static_cast<int32_t>(out - dst);
            if (at >= static_cast<int32_t>(dist)) CopyReferenceFast(out, dist);
            else CopyReferenceExact(dst, at, static_cast<int32_t>(dist), n);  // reaches into the spaces
            out += n;
        }
        const int32_t tail = 8 - items;
        Copy8(out, in);
        in += tail;
        out += tail;
        s = static_cast<int32_t>(in - src);
        o = static_cast<int32_t>(out - dst);
    }

    // The rest item by item, with every bound checked; only ever entered on a
    // group boundary.
    uint32_t flags = 0;
    while (s < srcLen && o < dstLen) {
        flags >>= 1;
        if (!(flags & 0x100)) {
            if (s >= srcLen) break;
            flags = src[s++] | 0xFF00u;
        }
        if (flags & 1) {
            if (s >= srcLen || o >= dstLen) break;
            dst[o++] = src[s++];
        } else {
            if (srcLen - s < 2) break;
            const uint32_t b0 = src[s];
            const uint32_t b1 = src[s + 1];
            s += 2;
            const int32_t d = static_cast<int32_t>(b0 | ((b1 & 0xF0) << 4));
            int32_t n = static_cast<int32_t>(b1 & 0x0F) + 3;
            const int32_t dist = d ? d : RingSize;
            if (n > dstLen - o) n = dstLen - o;
            CopyReferenceExact(dst, o, dist, n);
            o += n;
        }
    }
    if (produced) *produced = o;
    return s;
}

int32_t LzssExpand(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen) {
    return LzssExpandCounted(src, dst, srcLen, dstLen, nullptr);
}
