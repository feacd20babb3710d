#pragma once
// Archives (.pbo) written byte by byte for tests, samples and benchmarks,
// from the format's description: header entries (name, method, original
// size, reserved, time stamp, data size), an optional properties entry
// first, the entries' data in order, an optional trailer (a zero byte and
// the SHA-1 of everything before it). Compressed entries are LZSS streams
// made here (a greedy matcher over the 4096-byte window, spaces before the
// start) followed by the sum of the expanded bytes. Plain C++ and nettle.
#include <nettle/sha1.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace archive_test {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t Stored = 0;
constexpr uint32_t Compressed = 0x43707273;  // "srpC"
constexpr uint32_t Properties = 0x56657273;  // "sreV"
constexpr uint32_t Encrypted = 0x456E6372;   // "rcnE"

inline void PutNumber(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// An LZSS stream of data: flag bytes LSB first (1: a literal), references
// as a 12-bit distance back (4096 written as 0) and a count of 3 to 18;
// positions before the start read as spaces.
inline Bytes LzssStream(const Bytes& data) {
    const auto at = [&](int64_t p) -> uint8_t { return p < 0 ? uint8_t(' ') : data[size_t(p)]; };
    Bytes out;
    size_t flagAt = 0;
    int bit = 8;
    const int64_t size = int64_t(data.size());
    for (int64_t p = 0; p < size;) {
        if (bit == 8) {
            flagAt = out.size();
            out.push_back(0);
            bit = 0;
        }
        int64_t bestCount = 0, bestDistance = 0;
        const int64_t most = std::min<int64_t>(18, size - p);
        for (int64_t distance = 1; distance <= 4096 && most >= 3; ++distance) {
            int64_t count = 0;
            while (count < most && at(p - distance + count) == data[size_t(p + count)]) ++count;
            if (count > bestCount) {
                bestCount = count;
                bestDistance = distance;
                if (count == most) break;
            }
        }
        if (bestCount >= 3) {
            const uint32_t d = uint32_t(bestDistance) & 0xFFF;  // 4096 as 0
            out.push_back(uint8_t(d & 0xFF));
            out.push_back(uint8_t(((d >> 8) << 4) | uint32_t(bestCount - 3)));
            p += bestCount;
        } else {
            out[flagAt] |= uint8_t(1 << bit);
            out.push_back(data[size_t(p)]);
            ++p;
        }
        ++bit;
    }
    return out;
}

inline uint32_t ByteSum(const Bytes& data) {
    uint32_t sum = 0;
    for (uint8_t b : data) sum += b;
    return sum;
}

struct EntryPlan {
    std::string Name;
    Bytes Content;
    bool Compress = false;
    uint32_t TimeStamp = 0;
    // What a bad archive says instead of the truth.
    std::optional<uint32_t> Method;
    std::optional<uint32_t> OriginalSize;
    std::optional<uint32_t> DataSize;
    uint32_t SumChange = 0;  // added to a compressed entry's stored sum
};

inline EntryPlan Entry(std::string name, Bytes content, bool compress = false, uint32_t timeStamp = 0) {
    EntryPlan entry;
    entry.Name = std::move(name);
    entry.Content = std::move(content);
    entry.Compress = compress;
    entry.TimeStamp = timeStamp;
    return entry;
}

struct ArchivePlan {
    bool WithProperties = true;
    std::vector<std::pair<std::string, std::string>> PropertyList = {{"prefix", "test\\data"}};
    std::vector<EntryPlan> Entries;
    bool Trailer = true;
};

// An entry's data as the archive stores it.
inline Bytes EntryData(const EntryPlan& entry) {
    if (!entry.Compress) return entry.Content;
    Bytes data = LzssStream(entry.Content);
    PutNumber(data, ByteSum(entry.Content) + entry.SumChange);
    return data;
}

inline Bytes Sha1Of(const Bytes& bytes) {
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, bytes.size(), bytes.data());
    Bytes digest(SHA1_DIGEST_SIZE);
    sha1_digest(&context, digest.size(), digest.data());
    return digest;
}

inline Bytes ArchiveBytes(const ArchivePlan& plan) {
    Bytes out;
    if (plan.WithProperties) {
        PutText(out, "");
        PutNumber(out, Properties);
        for (int i = 0; i < 4; ++i) PutNumber(out, 0);
        for (const auto& [key, value] : plan.PropertyList) {
            PutText(out, key);
            PutText(out, value);
        }
        PutText(out, "");
    }
    std::vector<Bytes> data;
    for (const EntryPlan& entry : plan.Entries) {
        data.push_back(EntryData(entry));
        PutText(out, entry.Name);
        PutNumber(out, entry.Method.value_or(entry.Compress ? Compressed : Stored));
        PutNumber(out, entry.OriginalSize.value_or(entry.Compress ? uint32_t(entry.Content.size()) : 0));
        PutNumber(out, 0);
        PutNumber(out, entry.TimeStamp);
        PutNumber(out, entry.DataSize.value_or(uint32_t(data.back().size())));
    }
    // The closing entry: an empty name and zero numbers.
    PutText(out, "");
    for (int i = 0; i < 5; ++i) PutNumber(out, 0);
    for (const Bytes& d : data) out.insert(out.end(), d.begin(), d.end());
    if (plan.Trailer) {
        const Bytes digest = Sha1Of(out);
        out.push_back(0);
        out.insert(out.end(), digest.begin(), digest.end());
    }
    return out;
}

}  // namespace archive_test
