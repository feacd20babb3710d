#include "codec/Lzo1xExpand.h"

#include <cstring>

// An LZO1X stream is a run of instructions, each a literal run or a match
// (a copy from earlier output), read in a context set by the one before:
//
//   byte 0..15 after a match that carried no literals: a literal run of
//              3 + t bytes (t = 0: 18 + 255 per zero byte + the next byte);
//   byte 0..15 after a literal run: a 3-byte match, 2049 + (t >> 2) + 4 * next back;
//   byte 0..15 after a match and its 1..3 literals: a 2-byte match, 1 + (t >> 2) + 4 * next back;
//   byte 64..255 (M2): 1 + (t >> 5) bytes, 1 + ((t >> 2) & 7) + 8 * next back;
//   byte 32..63 (M3): 2 + (t & 31) bytes (0: 33 + 255 per zero + next), then a
//              16-bit word w: 1 + (w >> 2) back;
//   byte 16..31 (M4): 2 + (t & 7) bytes (0: 9 + ...), then w: 16384 +
//              ((t & 8) << 11) + (w >> 2) back; 16384 exactly ends the stream.
//
// The two low bits of a match's last code byte (t, or w for M3 and M4) are
// the 0..3 literals that follow it. A first byte above 17 is a literal run
// of t - 17 bytes (below 4: copied as a match's literals).
//
// Every check below is the one lzo1x_decompress_safe makes, in its order and
// at its point, so that both refuse the same streams with the same status and
// stop at the same output position: the input must hold the whole literal
// run plus three bytes (the smallest next instruction), a match's literals
// plus three, and each extension byte one more. Nothing is written for an
// instruction that is refused, so the bytes written match too.
//
// The fast loop runs the same instructions with whole 16-byte (or 8- and
// 4-byte) moves while at least FastInput source bytes and FastOutput output
// bytes remain; anything it is not sure of (a bound, a match reaching before
// the output, the end marker) it leaves, untouched, to the careful step,
// which follows the stream byte by byte. Its moves store past the
// instruction's end, so it keeps the bytes they reach first and puts back
// those past the output position when it stops (Shelter): the bytes beyond
// `produced` stay as the caller left them, as liblzo2 leaves them.

namespace {

// In context 0 a byte below 16 is a literal run; 1..3 are literals still to
// copy before the next instruction (a 2-byte match below 16); AfterRun
// follows a literal run (a 3-byte match below 16); AfterLiterals follows a
// match's literals once they are copied.
constexpr uint32_t AfterRun = 4;
constexpr uint32_t AfterLiterals = 5;

constexpr size_t M1FarDistance = 2048;  // the 3-byte match's extra reach
constexpr size_t M4Distance = 16384;

// What the fast loop leaves in hand: in the source, an instruction's head
// (literals, code byte, distance word) and the 16-byte read past a short
// literal run; in the output, a match's literals, a 16-byte store past a
// short copy and the shelter's 16-byte read past that.
constexpr ptrdiff_t FastInput = 64;
constexpr ptrdiff_t FastOutput = 64;
static_assert(FastInput >= 3 + 1 + 2 + 16, "a match's head and a read past a short run");
static_assert(FastOutput >= 3 + 16 + 16, "literals, a store past a short copy and the bytes kept past it");

struct Cursor {
    const uint8_t* In;
    uint8_t* Out;
    uint32_t Context;
};

struct Bounds {
    const uint8_t* InEnd;
    uint8_t* OutStart;
    uint8_t* OutEnd;
};

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void Copy16(uint8_t* to, const uint8_t* from) {
    uint8_t chunk[16];
    std::memcpy(chunk, from, 16);
    std::memcpy(to, chunk, 16);
}
inline void Copy8(uint8_t* to, const uint8_t* from) { Store64(to, Load64(from)); }

// 1 to 3 bytes with three byte moves and no branch.
inline void CopyUpTo3(uint8_t* to, const uint8_t* from, size_t n) {
    const uint8_t first = from[0], middle = from[n >> 1], last = from[n - 1];
    to[0] = first;
    to[n >> 1] = middle;
    to[n - 1] = last;
}

// Copies exactly n >= 1 bytes. Every source byte must be final before it is
// read: the ranges do not overlap, or the source lies at least 16 bytes back.
inline void CopyForward(uint8_t* to, const uint8_t* from, size_t n) {
    if (n <= 16) {
        if (n >= 8) {
            const uint64_t head = Load64(from), tail = Load64(from + n - 8);
            Store64(to, head);
            Store64(to + n - 8, tail);
        } else if (n >= 4) {
            const uint32_t head = Load32(from), tail = Load32(from + n - 4);
            Store32(to, head);
            Store32(to + n - 4, tail);
        } else {
            CopyUpTo3(to, from, n);
        }
        return;
    }
    // Chunks of 16, the last one ending exactly at n (it rewrites bytes the
    // one before stored, with the same values).
    for (size_t k = 0; k < n - 16; k += 16) Copy16(to + k, from + k);
    Copy16(to + n - 16, from + n - 16);
}

// The low n < 8 bytes of v.
inline void StoreLow(uint8_t* to, uint64_t v, size_t n) {
    if (n >= 4) {
        Store32(to, uint32_t(v));
        Store32(to + n - 4, uint32_t(v >> (8 * (n - 4))));
    } else if (n >= 2) {
        Store16(to, uint16_t(v));
        Store16(to + n - 2, uint16_t(v >> (8 * (n - 2))));
    } else if (n == 1) {
        *to = uint8_t(v);
    }
}

// The dist bytes before a short-distance match, repeated over a word: masked
// and multiplied by a constant with a 1 every dist bytes (nothing carries).
// Stored at every multiple of dist, the word lays the pattern down 8 bytes at
// a time; PatternStep is the largest multiple of dist up to 8.
constexpr uint64_t PatternMask[8] = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF,
};
constexpr uint64_t PatternRepeat[8] = {
    0,
    0x0101010101010101,
    0x0001000100010001,
    1 | uint64_t(1) << 24 | uint64_t(1) << 48,
    1 | uint64_t(1) << 32,
    1 | uint64_t(1) << 40,
    1 | uint64_t(1) << 48,
    1 | uint64_t(1) << 56,
};
constexpr size_t PatternStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};

// Copies a match of n bytes from dist back, 1 <= dist <= the bytes already
// written. Stores exactly n bytes; with dist below 8 it reads the 8 bytes
// from dist back, so 8 - dist bytes past `to` must be readable.
inline void CopyMatch(uint8_t* to, size_t dist, size_t n) {
    if (dist >= n || dist >= 16) {
        CopyForward(to, to - dist, n);
    } else if (dist >= 8) {
        // Overlapping, 8-byte moves each reading only final bytes; n > 8.
        size_t k = 0;
        for (; k + 8 <= n; k += 8) Copy8(to + k, to + k - dist);
        if (k < n) Copy8(to + n - 8, to + n - 8 - dist);
    } else {
        const uint64_t pattern = (Load64(to - dist) & PatternMask[dist]) * PatternRepeat[dist];
        const size_t step = PatternStep[dist];
        size_t k = 0;
        for (; k + 8 <= n; k += step) Store64(to + k, pattern);
        StoreLow(to + k, pattern, n - k);
    }
}

// ---- the careful step ---------------------------------------------------

// Runs one instruction from `at` with every bound checked as
// lzo1x_decompress_safe checks it, byte by byte. Returns true when the stream
// has ended (status set, at.Out where it stopped).
bool CarefulInstruction(Cursor& at, const Bounds& b, LzoStatus& status) {
    const uint8_t* ip = at.In;
    uint8_t* op = at.Out;
    uint32_t context = at.Context;
    const auto inLeft = [&] { return size_t(b.InEnd - ip); };
    const auto outLeft = [&] { return size_t(b.OutEnd - op); };
    const auto stop = [&](LzoStatus s) {
        at.In = ip;
        at.Out = op;
        status = s;
        return true;
    };
    // Zero bytes add 255 each, the first other byte ends the count; the
    // source must hold one byte past each zero.
    const auto extension = [&](size_t& n) {
        while (*ip == 0) {
            n += 255;
            ++ip;
            if (inLeft() < 1) return false;
        }
        n += *ip++;
        return true;
    };

    if (context == 0) {
        if (inLeft() < 3) return stop(LzoStatus::InputOverrun);
    } else if (context <= 3) {
        if (outLeft() < context) return stop(LzoStatus::OutputOverrun);
        if (inLeft() < context + 3) return stop(LzoStatus::InputOverrun);
        for (uint32_t k = 0; k < context; ++k) *op++ = *ip++;
        context = AfterLiterals;
    }
    const uint32_t t = *ip++;
    size_t dist, n;
    if (t >= 64) {
        n = 1 + (t >> 5);
        dist = 1 + ((t >> 2) & 7) + (size_t(*ip++) << 3);
    } else if (t >= 32) {
        n = t & 31;
        if (n == 0) {
            if (!extension(n)) return stop(LzoStatus::InputOverrun);
            n += 31;
            if (inLeft() < 2) return stop(LzoStatus::InputOverrun);
        }
        n += 2;
        dist = 1 + ((ip[0] >> 2) | (size_t(ip[1]) << 6));
        ip += 2;
    } else if (t >= 16) {
        n = t & 7;
        if (n == 0) {
            if (!extension(n)) return stop(LzoStatus::InputOverrun);
            n += 7;
            if (inLeft() < 2) return stop(LzoStatus::InputOverrun);
        }
        n += 2;
        dist = (size_t(t & 8) << 11) + ((ip[0] >> 2) | (size_t(ip[1]) << 6));
        ip += 2;
        if (dist == 0) return stop(ip == b.InEnd ? LzoStatus::Ok : LzoStatus::InputNotConsumed);
        dist += M4Distance;
    } else if (context == 0) {
        n = t;
        if (n == 0) {
            if (!extension(n)) return stop(LzoStatus::InputOverrun);
            n += 15;
        }
        n += 3;
        if (outLeft() < n) return stop(LzoStatus::OutputOverrun);
        if (inLeft() < n + 3) return stop(LzoStatus::InputOverrun);
        std::memcpy(op, ip, n);
        at = {ip + n, op + n, AfterRun};
        return false;
    } else {
        n = context == AfterRun ? 3 : 2;
        dist = 1 + (t >> 2) + (size_t(*ip++) << 2) + (context == AfterRun ? M1FarDistance : 0);
    }
    if (dist > size_t(op - b.OutStart)) return stop(LzoStatus::LookbehindOverrun);
    if (outLeft() < n) return stop(LzoStatus::OutputOverrun);
    const uint8_t* from = op - dist;
    for (size_t k = 0; k < n; ++k) op[k] = from[k];
    at = {ip, op + n, uint32_t(ip[-2] & 3)};
    return false;
}

// ---- the fast loop ------------------------------------------------------

// Copies n >= 1 bytes in whole 16-byte moves, storing up to 15 bytes past
// them. As for CopyForward, every source byte must be final before it is read.
inline void Copy16Spill(uint8_t* to, const uint8_t* from, size_t n) {
    size_t k = 0;
    do {
        Copy16(to + k, from + k);
        k += 16;
    } while (k < n);
}

// The fast loop copies in whole words and so stores up to 16 bytes past the
// output position; the next instruction overwrites them, but where the loop
// stops they would be left behind, past `produced`. So before each store it
// keeps the bytes it will first reach, as they were, in a ring of the latest
// 64 output positions, and puts the 16 past the output position back when it
// stops. Each move is one 16-byte load of bytes not yet stored to and two
// 16-byte stores (the second one wraps around the ring's end).
class Shelter {
public:
    explicit Shelter(const uint8_t* outStart) : outStart_(outStart) {}

    // Keeps the 16 bytes at `at`, none of which has been stored to yet.
    void Keep(const uint8_t* at) {
        const size_t slot = size_t(at - outStart_) & (Span - 1);
        Copy16(ring_ + Span + slot, at);
        Copy16(ring_ + slot, at);
    }
    // Before an instruction writes n bytes at `out`, where the 16 bytes past
    // `out` are kept already: keeps those its stores may first reach.
    void KeepFor(const uint8_t* out, size_t n) { Keep(out + (n > 16 ? n : 16)); }
    // Puts the 16 bytes at `out` back as they were kept.
    void Restore(uint8_t* out) const {
        const size_t slot = size_t(out - outStart_);
        for (size_t k = 0; k < 16; ++k) out[k] = ring_[Span + ((slot + k) & (Span - 1))];
    }

private:
    static constexpr size_t Span = 64;
    const uint8_t* outStart_;
    // Slot k at Span + k; the copy at `slot` puts what runs past the end at the start.
    uint8_t ring_[2 * Span + 16];
};

// Runs whole instructions from `at` while the bounds leave room, and stops
// before the first one it must leave to the careful step. Each turn copies
// the last match's 0..3 literals (always 4 bytes, which the next store
// covers or the shelter puts back) and takes the next instruction: below 16
// a literal run (with the match after it) or a 2-byte match, as the literals
// say. Each match keeps, with its own bytes, those its literals reach.
void ExpandFast(Cursor& at, const Bounds& b) {
    const uint8_t* ip = at.In;
    uint8_t* op = at.Out;
    if (b.InEnd - ip < FastInput || b.OutEnd - op < FastOutput) return;
    const uint8_t* const inLimit = b.InEnd - FastInput;
    uint8_t* const outStart = b.OutStart;
    uint8_t* const outLimit = b.OutEnd - FastOutput;
    Shelter shelter(outStart);
    shelter.Keep(op);

    uint32_t context = at.Context;
    const uint8_t* start;
    uint32_t t, lits;
    bool nearMatch;  // a code byte below 16 is a 2-byte match
    size_t n, dist;
    switch (context) {
        case 0: lits = 0; goto turn;
        case AfterRun: goto afterRun;
        case AfterLiterals: nearMatch = true; goto code;
        default:
            lits = context;
            shelter.KeepFor(op, lits);
            goto turn;
    }

turn:
    if (ip > inLimit || op > outLimit) {
        context = lits;
        goto done;
    }
    nearMatch = lits != 0;
    Store32(op, Load32(ip));
    op += lits;
    ip += lits;
code:
    start = ip;
    t = *ip++;
    if (t < 16) {
        if (nearMatch) {
            dist = 1 + (t >> 2) + (size_t(*ip++) << 2);
            if (dist > size_t(op - outStart)) goto leaveMatch;
            lits = t & 3;
            shelter.KeepFor(op, 2 + lits);
            const uint8_t* const from = op - dist;
            op[0] = from[0];
            op[1] = from[1];
            op += 2;
            goto turn;
        }
        n = t;
        if (n == 0) {
            while (*ip == 0) {
                n += 255;
                if (++ip > inLimit) goto leaveRun;
            }
            n += 15 + *ip++;
        }
        n += 3;
        if (ptrdiff_t(n) > inLimit - ip || ptrdiff_t(n) > outLimit - op) goto leaveRun;
        shelter.KeepFor(op, n);
        Copy16Spill(op, ip, n);
        op += n;
        ip += n;
    afterRun:
        start = ip;
        t = *ip++;
        if (t < 16) {
            dist = 1 + M1FarDistance + (t >> 2) + (size_t(*ip++) << 2);
            if (dist > size_t(op - outStart)) {
                ip = start;
                context = AfterRun;
                goto done;
            }
            lits = t & 3;
            shelter.KeepFor(op, 3 + lits);
            Copy8(op, op - dist);
            op += 3;
            goto turn;
        }
    }
    if (t >= 64) {
        n = 1 + (t >> 5);
        dist = 1 + ((t >> 2) & 7) + (size_t(*ip++) << 3);
        if (dist > size_t(op - outStart)) goto leaveMatch;
        lits = t & 3;
        shelter.KeepFor(op, n + lits);
        if (dist >= 8) {
            Copy8(op, op - dist);
        } else {
            CopyMatch(op, dist, n);
        }
        op += n;
        goto turn;
    }
    if (t >= 32) {
        n = t & 31;
        if (n == 0) {
            while (*ip == 0) {
                n += 255;
                if (++ip > inLimit) goto leaveMatch;
            }
            n += 31 + *ip++;
        }
        n += 2;
        dist = 1 + (size_t(ip[0] >> 2) | (size_t(ip[1]) << 6));
    } else {
        n = t & 7;
        if (n == 0) {
            while (*ip == 0) {
                n += 255;
                if (++ip > inLimit) goto leaveMatch;
            }
            n += 7 + *ip++;
        }
        n += 2;
        dist = (size_t(t & 8) << 11) + (size_t(ip[0] >> 2) | (size_t(ip[1]) << 6));
        if (dist == 0) goto leaveMatch;  // the end marker
        dist += M4Distance;
    }
    if (dist > size_t(op - outStart) || ptrdiff_t(n) > outLimit - op) goto leaveMatch;
    lits = ip[0] & 3;
    ip += 2;
    shelter.KeepFor(op, n + lits);
    if (dist >= 16) {
        Copy16Spill(op, op - dist, n);
    } else {
        CopyMatch(op, dist, n);
    }
    op += n;
    goto turn;

leaveRun:
    ip = start;
    context = 0;
    goto done;
leaveMatch:
    // The match's literals are copied; a code byte of 16 and up reads alike
    // in every context, and one below 16 comes here only after literals.
    ip = start;
    context = AfterLiterals;
done:
    shelter.Restore(op);
    at = {ip, op, context};
}

}  // namespace

LzoStatus Lzo1xExpand(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstCapacity, size_t& produced) {
    produced = 0;
    if (srcLen == 0) return LzoStatus::InputOverrun;
    const Bounds bounds{src + srcLen, dst, dst + dstCapacity};
    Cursor at{src, dst, 0};
    // A first byte above 17 is a literal run; below 4 bytes it is copied as
    // a match's literals are.
    if (src[0] > 17) {
        const size_t n = src[0] - 17u;
        at.In = src + 1;
        if (n < 4) {
            at.Context = uint32_t(n);
        } else {
            if (dstCapacity < n) return LzoStatus::OutputOverrun;
            if (srcLen - 1 < n + 3) return LzoStatus::InputOverrun;
            std::memcpy(dst, src + 1, n);
            at = {src + 1 + n, dst + n, AfterRun};
        }
    }
    LzoStatus status = LzoStatus::Ok;
    for (;;) {
        ExpandFast(at, bounds);
        if (CarefulInstruction(at, bounds, status)) break;
    }
    produced = size_t(at.Out - dst);
    return status;
}
