#include "encoder/LzssCompression.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "codec/LzssExpand.h"
#include "codec/LzssStreamExpander.h"

namespace {

constexpr int32_t Reach = LzssReach;  // 4096
constexpr int32_t MinCount = 3;
constexpr int32_t MaxCount = 18;
constexpr uint32_t LiteralBits = 9;
constexpr uint32_t ReferenceBits = 17;
constexpr uint8_t RingFill = 0x20;

// Positions whose tree nodes are kept: twice the reach, so that a node is
// reused only once its position has left the window.
constexpr int32_t NodeSlots = 2 * Reach;
static_assert((NodeSlots & (NodeSlots - 1)) == 0 && NodeSlots > Reach);
constexpr int HashBits = 16;
constexpr int32_t NoNode = -1;
// Nodes visited per position at most. Deep enough that real pictures never
// reach it (so the parse stays optimal); it only bounds made-up worst cases.
constexpr int32_t MaxDepth = 1024;
// Positions a band finds matches for at least, beside the 4096 it reads first.
constexpr uint32_t MinBandPositions = 1 << 16;
constexpr size_t MaxLzssInput = size_t(1) << 30;

// The longest match of each position, found over a binary tree of the
// positions within reach (sorted by their next 18 bytes), as LZMA's bt
// match finder does: each new position becomes the root, and the old tree
// is split beneath it. A node's subtrees hold only older positions, so the
// walk stops at the first one out of reach.
class MatchTree {
public:
    // text[0, end): the data behind `Reach` spaces.
    MatchTree(const uint8_t* text, int64_t end)
        : text_(text), end_(end), head_(size_t(1) << HashBits, NoNode), nodes_(2 * NodeSlots, NoNode) {}

    // Adds position p; with `find`, also gives its longest match within
    // reach (count 0 when below 3).
    void Insert(int32_t p, bool find, uint8_t& count, uint16_t& distance) {
        count = 0;
        distance = 0;
        const int32_t limit = static_cast<int32_t>(std::min<int64_t>(MaxCount, end_ - p));
        if (limit < MinCount) return;  // no match can start here, and no later position looks back at it
        const uint8_t* here = text_ + p;
        const uint32_t h = Hash(here);
        int32_t candidate = head_[h];
        head_[h] = p;
        int32_t* smaller = &nodes_[2 * size_t(p & (NodeSlots - 1))];
        int32_t* larger = smaller + 1;
        int32_t smallerLength = 0, largerLength = 0;
        int32_t best = 0;
        for (int32_t depth = MaxDepth;; --depth) {
            if (candidate == NoNode || p - candidate > Reach || depth == 0) {
                *smaller = *larger = NoNode;
                break;
            }
            int32_t* pair = &nodes_[2 * size_t(candidate & (NodeSlots - 1))];
            const uint8_t* there = text_ + candidate;
            int32_t length = std::min(smallerLength, largerLength);
            while (length < limit && there[length] == here[length]) ++length;
            if (length > best) {
                best = length;
                distance = static_cast<uint16_t>(p - candidate);
            }
            if (length == limit) {
                // Equal as far as the tree orders: the old node's subtrees become p's.
                *smaller = pair[0];
                *larger = pair[1];
                break;
            }
            if (there[length] < here[length]) {
                *smaller = candidate;
                smaller = pair + 1;
                candidate = *smaller;
                smallerLength = length;
            } else {
                *larger = candidate;
                larger = pair;
                candidate = *larger;
                largerLength = length;
            }
        }
        if (find && best >= MinCount) count = static_cast<uint8_t>(best);
        if (!find) distance = 0;
    }

private:
    static uint32_t Hash(const uint8_t* p) {
        const uint32_t v = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        return (v * 2654435761u) >> (32 - HashBits);
    }

    const uint8_t* text_;
    int64_t end_;
    std::vector<int32_t> head_;
    std::vector<int32_t> nodes_;  // per slot: the smaller subtree, the larger one
};

// The longest match at each data position [begin, end), into count[] and
// distance[] (indexed by data position). The tree first takes the 4096
// positions before begin, so a band finds exactly what one pass would.
void FindMatches(const uint8_t* text, int64_t textEnd, uint32_t begin, uint32_t end, uint8_t* count,
                 uint16_t* distance) {
    MatchTree tree(text, textEnd);
    uint8_t c;
    uint16_t d;
    // Data position i is text position i + Reach.
    for (int64_t p = begin; p < int64_t(begin) + Reach; ++p) tree.Insert(static_cast<int32_t>(p), false, c, d);
    for (uint32_t i = begin; i < end; ++i) tree.Insert(static_cast<int32_t>(i + Reach), true, count[i], distance[i]);
}

class StreamWriter {
public:
    void Literal(uint8_t byte) {
        const size_t flag = Next();
        out_[flag] |= static_cast<uint8_t>(1u << bit_++);
        out_.push_back(byte);
    }
    void Reference(uint32_t distance, uint32_t count) {
        Next();
        ++bit_;
        const uint32_t d = distance & 0xFFF;  // 4096 is written as 0
        out_.push_back(static_cast<uint8_t>(d & 0xFF));
        out_.push_back(static_cast<uint8_t>(((d >> 8) << 4) | (count - MinCount)));
    }
    std::vector<uint8_t>& Bytes() { return out_; }
    void Reserve(size_t bytes) { out_.reserve(bytes); }

private:
    // Starts a flag byte every eight items; returns where the current one is.
    size_t Next() {
        if (bit_ == 8) {
            flagAt_ = out_.size();
            out_.push_back(0);
            bit_ = 0;
        }
        return flagAt_;
    }

    std::vector<uint8_t> out_;
    size_t flagAt_ = 0;
    int bit_ = 8;
};

}  // namespace

std::vector<uint8_t> CompressLzss(const uint8_t* data, size_t size, const BandRunner& bands) {
    if (size == 0) return {};
    // The stream (at most 9/8 of the input) must stay within the expander's int32_t lengths.
    if (size > MaxLzssInput) throw std::length_error("LZSS: input above 1 GiB");
    const uint32_t n = static_cast<uint32_t>(size);

    std::vector<uint8_t> text(size_t(Reach) + n);
    std::memset(text.data(), RingFill, Reach);
    std::memcpy(text.data() + Reach, data, n);

    std::vector<uint8_t> count(n);
    std::vector<uint16_t> distance(n);
    const auto find = [&](uint32_t begin, uint32_t end) {
        FindMatches(text.data(), int64_t(text.size()), begin, end, count.data(), distance.data());
    };
    if (bands) bands(n, MinBandPositions, find);
    else find(0, n);

    // Fewest bits to each position, in a ring as long as the longest step;
    // step[j] is the last item of the best way to position j.
    constexpr uint32_t RingSize = 32;
    static_assert(RingSize > MaxCount);
    constexpr uint64_t Unreached = std::numeric_limits<uint64_t>::max();
    uint64_t bits[RingSize];
    std::fill(std::begin(bits), std::end(bits), Unreached);
    bits[0] = 0;
    std::vector<uint8_t> step(size_t(n) + 1, 0);
    const auto relax = [&](uint32_t j, uint64_t cost, uint8_t length) {
        uint64_t& slot = bits[j % RingSize];
        // Among equal costs the longer step: fewer items to expand.
        if (cost < slot || (cost == slot && length > step[j])) {
            slot = cost;
            step[j] = length;
        }
    };
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t here = bits[i % RingSize];
        bits[i % RingSize] = Unreached;
        relax(i + 1, here + LiteralBits, 1);
        for (uint32_t length = MinCount; length <= count[i]; ++length)
            relax(i + length, here + ReferenceBits, static_cast<uint8_t>(length));
    }

    // Back from the end, each item's length is marked at its start (count[]
    // is free now), then the items are written from the front.
    uint64_t literals = 0, references = 0;
    for (uint32_t j = n; j > 0;) {
        const uint8_t length = step[j];
        j -= length;
        count[j] = length;
        (length == 1 ? literals : references) += 1;
    }
    step = {};
    StreamWriter writer;
    writer.Reserve(LzssStreamBytes(literals, references));
    for (uint32_t i = 0; i < n;) {
        const uint8_t length = count[i];
        if (length == 1) writer.Literal(data[i]);
        else writer.Reference(distance[i], length);
        i += length;
    }
    std::vector<uint8_t>& stream = writer.Bytes();

    // The codec's own expansion must give the data back.
    int32_t produced = 0;
    LzssExpandCounted(stream.data(), text.data(), static_cast<int32_t>(stream.size()), static_cast<int32_t>(n),
                      &produced);
    if (produced != static_cast<int32_t>(n) || std::memcmp(text.data(), data, n) != 0)
        throw std::logic_error("LZSS: the stream does not expand to its input");
    return std::move(stream);
}
