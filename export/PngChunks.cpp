#include "export/PngChunks.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t RgbaColourType = 6;

void PutU32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

}  // namespace

void PutPngSignature(const PngSink& sink) { sink(Signature.data(), Signature.size()); }

void PutPngChunk(const char (&type)[5], const uint8_t* data, size_t size, const PngSink& sink) {
    uint8_t head[8];
    PutU32(head, static_cast<uint32_t>(size));
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(type[i]);
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    uint8_t tail[4];
    PutU32(tail, static_cast<uint32_t>(crc));
    sink(head, sizeof head);
    if (size > 0) sink(data, size);
    sink(tail, sizeof tail);
}

void PutPngHeader(int32_t width, int32_t height, const PngSink& sink) {
    uint8_t header[13] = {};
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = RgbaColourType;
    PutPngChunk("IHDR", header, sizeof header, sink);
}

void PngDataChunks::Add(const uint8_t* data, size_t size) {
    while (size > 0) {
        const size_t taken = std::min(size, MaxChunkData - pending_.size());
        pending_.insert(pending_.end(), data, data + taken);
        data += taken;
        size -= taken;
        if (pending_.size() == MaxChunkData) {
            PutPngChunk("IDAT", pending_.data(), pending_.size(), sink_);
            pending_.clear();
        }
    }
}

void PngDataChunks::Finish() {
    if (!pending_.empty()) PutPngChunk("IDAT", pending_.data(), pending_.size(), sink_);
    pending_.clear();
}
