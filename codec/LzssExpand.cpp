#include "LzssExpand.h"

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
// One flag byte and eight two-byte references at most.
constexpr int32_t MaxGroupSource = 1 + 8 * 2;
constexpr int32_t MaxGroupOutput = 8 * 18;

inline void Copy8(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 8); }
inline void Copy4(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 4); }

// Copies exactly n (3..18) bytes from a source range that ends at or before
// `to`, with chunked moves that never touch bytes outside [to, to + n).
inline void CopyDisjoint(uint8_t* to, const uint8_t* from, int32_t n) {
    if (n >= 8) {
        Copy8(to, from);
        if (n > 16) Copy8(to + 8, from + 8);
        Copy8(to + n - 8, from + n - 8);
    } else if (n >= 4) {
        Copy4(to, from);
        Copy4(to + n - 4, from + n - 4);
    } else {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

// Copies one reference, byte by byte where the source overlaps the bytes
// being written (a distance below the count repeats the last d bytes).
inline void CopyReference(uint8_t* dst, int32_t o, int32_t dist, int32_t n) {
    if (dist >= n) {
        CopyDisjoint(dst + o, dst + o - dist, n);
    } else if (dist == 1) {
        std::memset(dst + o, dst[o - 1], static_cast<size_t>(n));
    } else {
        for (int32_t j = 0; j < n; ++j) dst[o + j] = dst[o + j - dist];
    }
}

}  // namespace

int32_t LzssExpandCounted(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen,
                          int32_t* produced) {
    if (srcLen <= 0) srcLen = INT32_MAX;
    int32_t s = 0;
    int32_t o = 0;
    uint32_t flags = 0;

    while (s < srcLen && o < dstLen) {
        // Whole groups of eight items with room for the worst case need no
        // per-item bounds checks. Only entered on a group boundary: the next
        // shift would leave bit 8 clear and call for a new flag byte.
        if (!(flags & 0x200) && srcLen - s > MaxGroupSource && dstLen - o > MaxGroupOutput) {
            const uint32_t group = src[s++];
            if (group == 0xFF) {
                Copy8(dst + o, src + s);
                s += 8;
                o += 8;
                flags = 0;
                continue;
            }
            for (int item = 0; item < 8; ++item) {
                if (group & (1u << item)) {
                    dst[o++] = src[s++];
                    continue;
                }
                const uint32_t b0 = src[s];
                const uint32_t b1 = src[s + 1];
                s += 2;
                const int32_t d = static_cast<int32_t>(b0 | ((b1 & 0xF0) << 4));
                const int32_t n = static_cast<int32_t>(b1 & 0x0F) + 3;
                const int32_t dist = d ? d : RingSize;
                if (o >= dist) {
                    CopyReference(dst, o, dist, n);
                    o += n;
                } else {
                    for (int32_t j = 0; j < n; ++j, ++o)
                        dst[o] = o >= dist ? dst[o - dist] : RingFill;
                }
            }
            flags = 0;
            continue;
        }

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
            const int32_t n = static_cast<int32_t>(b1 & 0x0F) + 3;
            const int32_t dist = d ? d : RingSize;
            for (int32_t j = 0; j < n && o < dstLen; ++j, ++o)
                dst[o] = o >= dist ? dst[o - dist] : RingFill;
        }
    }
    if (produced) *produced = o;
    return s;
}

int32_t LzssExpand(const uint8_t* src, uint8_t* dst, int32_t srcLen, int32_t dstLen) {
    return LzssExpandCounted(src, dst, srcLen, dstLen, nullptr);
}
