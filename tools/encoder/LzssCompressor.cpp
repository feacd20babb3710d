#include "tools/encoder/LzssCompressor.h"

#include <algorithm>
#include <cstring>

namespace sample_encoder {
namespace {

constexpr int64_t Window = 4096;
constexpr int64_t MinMatch = 3;
constexpr int64_t MaxMatch = 18;
constexpr int HashBits = 15;
constexpr int64_t NoPosition = -1;
// A match this long is taken without looking one byte further: the lazy
// step rarely pays off there and would double the search work.
constexpr int64_t LazyLimit = 8;

struct Match {
    int64_t Length = 0;
    int64_t Distance = 0;
};

// Emits items into flag-byte groups.
class StreamWriter {
public:
    explicit StreamWriter(size_t expectedInput) { out_.reserve(expectedInput / 2 + 16); }

    void Literal(uint8_t byte) {
        const uint8_t bit = NextItem();
        out_[flagAt_] |= bit;
        out_.push_back(byte);
    }
    void Reference(const Match& m) {
        NextItem();
        const uint32_t d = static_cast<uint32_t>(m.Distance) & 0xFFF;  // 4096 is written as 0
        out_.push_back(static_cast<uint8_t>(d & 0xFF));
        out_.push_back(static_cast<uint8_t>(((d >> 8) << 4) | static_cast<uint32_t>(m.Length - MinMatch)));
    }
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    // Starts a new flag byte every eight items; returns the item's flag bit.
    uint8_t NextItem() {
        if (items_ % 8 == 0) {
            flagAt_ = out_.size();
            out_.push_back(0);
        }
        return static_cast<uint8_t>(1u << (items_++ % 8));
    }

    std::vector<uint8_t> out_;
    size_t flagAt_ = 0;
    uint64_t items_ = 0;
};

// Hash chains over 3-byte prefixes. prev is indexed by position modulo the
// window: a slot is only overwritten once its position has left the window.
class MatchFinder {
public:
    MatchFinder(const uint8_t* data, int64_t size, int maxChain)
        : data_(data),
          size_(size),
          maxChain_(std::max(1, maxChain)),
          head_(size_t(1) << HashBits, NoPosition),
          prev_(Window, NoPosition) {}

    // Finds the longest match for position p, then records p.
    Match FindAndInsert(int64_t p) {
        const Match m = Find(p);
        Insert(p);
        return m;
    }

    void Insert(int64_t p) {
        if (p + MinMatch > size_) return;
        const uint32_t h = Hash(p);
        prev_[size_t(p % Window)] = head_[h];
        head_[h] = p;
    }

private:
    uint32_t Hash(int64_t p) const {
        const uint32_t v = data_[p] | (uint32_t(data_[p + 1]) << 8) | (uint32_t(data_[p + 2]) << 16);
        return (v * 2654435761u) >> (32 - HashBits);
    }

    Match Find(int64_t p) const {
        Match best;
        const int64_t limit = std::min(MaxMatch, size_ - p);
        if (limit < MinMatch) return best;
        const uint8_t* here = data_ + p;
        int64_t candidate = head_[Hash(p)];
        int64_t previous = p;
        for (int tries = 0; tries < maxChain_; ++tries) {
            // Stale slots can point forward or out of the window: both end the chain.
            if (candidate < 0 || candidate >= previous || p - candidate > Window) break;
            const uint8_t* there = data_ + candidate;
            // The byte that would extend the best match decides first.
            if (there[best.Length] == here[best.Length]) {
                int64_t n = 0;
                while (n < limit && there[n] == here[n]) ++n;
                if (n > best.Length) {
                    best.Length = n;
                    best.Distance = p - candidate;
                    if (n == limit) break;
                }
            }
            previous = candidate;
            candidate = prev_[size_t(candidate % Window)];
        }
        if (best.Length < MinMatch) best = Match{};
        return best;
    }

    const uint8_t* data_;
    int64_t size_;
    int maxChain_;
    std::vector<int64_t> head_;
    std::vector<int64_t> prev_;
};

}  // namespace

// Matches may overlap the bytes they produce (distance below count): the
// expander copies byte by byte, so comparing input against input is exact.
std::vector<uint8_t> LzssCompress(const uint8_t* data, size_t size, int maxChain) {
    StreamWriter writer(size);
    if (size == 0) return writer.Take();
    const int64_t n = static_cast<int64_t>(size);
    MatchFinder finder(data, n, maxChain);

    int64_t p = 0;
    Match current = finder.FindAndInsert(0);
    while (p < n) {
        if (current.Length < MinMatch) {
            writer.Literal(data[p]);
            if (++p < n) current = finder.FindAndInsert(p);
            continue;
        }
        int64_t inserted = p;  // last position already in the chains
        if (current.Length < LazyLimit && p + 1 < n) {
            // Lazy step: a longer match one byte on is worth a literal.
            const Match next = finder.FindAndInsert(p + 1);
            inserted = p + 1;
            if (next.Length > current.Length) {
                writer.Literal(data[p]);
                ++p;
                current = next;
                continue;
            }
        }
        writer.Reference(current);
        const int64_t end = p + current.Length;
        for (int64_t q = inserted + 1; q < end; ++q) finder.Insert(q);
        p = end;
        if (p < n) current = finder.FindAndInsert(p);
    }
    return writer.Take();
}

}  // namespace sample_encoder
