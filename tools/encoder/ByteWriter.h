#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace sample_encoder {

// Appends little-endian numbers to a growing byte buffer.
class ByteWriter {
public:
    void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U24(uint32_t v) {
        U16(v);
        U8(v >> 16);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void Text(std::string_view s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    void Bytes(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Buffer() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace sample_encoder
