#include "bench/GreedyLzss.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t Window = 4096;
constexpr int32_t MaxDistance = Window - 1;
constexpr int32_t MinMatch = 3;
constexpr int32_t MaxMatch = 18;
constexpr int HashBits = 15;

inline uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    return (v * 2654435761u) >> (32 - HashBits);
}

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void Literal(uint8_t byte) {
        Item(true);
        out_.push_back(byte);
    }
    void Reference(int32_t distance, int32_t count) {
        Item(false);
        out_.push_back(static_cast<uint8_t>(distance & 0xFF));
        out_.push_back(static_cast<uint8_t>(((distance >> 8) << 4) | (count - MinMatch)));
    }

private:
    void Item(bool literal) {
        if (bit_ == 8) {
            flagAt_ = out_.size();
            out_.push_back(0);
            bit_ = 0;
        }
        if (literal) out_[flagAt_] |= static_cast<uint8_t>(1u << bit_);
        ++bit_;
    }

    std::vector<uint8_t>& out_;
    size_t flagAt_ = 0;
    int bit_ = 8;
};

}  // namespace

std::vector<uint8_t> GreedyLzssCompress(const uint8_t* data, size_t size, int maxChain) {
    std::vector<uint8_t> out;
    out.reserve(size + size / 8 + 16);
    Writer writer(out);

    // head: latest position per hash; prev: the position before it with the
    // same hash, kept for one window only.
    std::vector<int64_t> head(size_t(1) << HashBits, -1);
    std::vector<int64_t> prev(Window, -1);
    const int64_t n = static_cast<int64_t>(size);

    auto insert = [&](int64_t pos) {
        if (pos + MinMatch > n) return;
        const uint32_t h = Hash3(data + pos);
        prev[pos & (Window - 1)] = head[h];
        head[h] = pos;
    };

    int64_t i = 0;
    while (i < n) {
        int32_t bestLen = 0;
        int32_t bestDist = 0;
        const int32_t limit = static_cast<int32_t>(std::min<int64_t>(MaxMatch, n - i));
        if (limit >= MinMatch) {
            int64_t cand = head[Hash3(data + i)];
            for (int chain = 0; chain < maxChain && cand >= 0 && i - cand <= MaxDistance; ++chain) {
                if (data[cand + bestLen] == data[i + bestLen] || bestLen == 0) {
                    int32_t len = 0;
                    while (len < limit && data[cand + len] == data[i + len]) ++len;
                    if (len > bestLen) {
                        bestLen = len;
                        bestDist = static_cast<int32_t>(i - cand);
                        if (len == limit) break;
                    }
                }
                const int64_t next = prev[cand & (Window - 1)];
                if (next >= cand) break;  // slot reused by a newer position
                cand = next;
            }
        }
        if (bestLen >= MinMatch) {
            writer.Reference(bestDist, bestLen);
            for (int32_t k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            writer.Literal(data[i]);
            insert(i);
            ++i;
        }
    }
    return out;
}
