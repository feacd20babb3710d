#include "export/PngWriter.h"

#include <zlib.h>

#include <array>
#include <vector>

#include "export/ExportFile.h"

namespace {

constexpr std::array<uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t MaxChunkData = size_t(256) << 10;
constexpr uint8_t NoFilter = 0;
constexpr uint8_t RgbaColourType = 6;

void PutU32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// Length, type, data, and the CRC-32 of type and data, as one chunk.
void PutChunk(const char (&type)[5], const uint8_t* data, size_t size,
              const std::function<void(const void*, size_t)>& sink) {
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

// One row as stored: the filter byte, then the pixels as RGBA.
void StoreRow(const uint8_t* bgra, int32_t width, uint8_t* row) {
    row[0] = NoFilter;
    uint8_t* out = row + 1;
    for (int32_t x = 0; x < width; ++x, bgra += 4, out += 4) {
        out[0] = bgra[2];
        out[1] = bgra[1];
        out[2] = bgra[0];
        out[3] = bgra[3];
    }
}

}  // namespace

bool EncodePng(int32_t width, int32_t height, const uint8_t* bgra,
               const std::function<void(const void* data, size_t size)>& sink) {
    sink(Signature.data(), Signature.size());
    uint8_t header[13] = {};
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = RgbaColourType;
    PutChunk("IHDR", header, sizeof header, sink);

    z_stream stream{};
    if (deflateInit(&stream, Z_NO_COMPRESSION) != Z_OK) return false;
    const size_t rowBytes = 1 + size_t(width) * 4;
    std::vector<uint8_t> row(rowBytes);
    std::vector<uint8_t> chunk(MaxChunkData);
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    // Feeds one row (or, with Z_FINISH, the end) and emits every full chunk.
    const auto deflateAll = [&](const uint8_t* input, size_t size, int flush) {
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR) return false;
            const bool full = stream.avail_out == 0;
            if (full) {
                PutChunk("IDAT", chunk.data(), chunk.size(), sink);
                stream.next_out = chunk.data();
                stream.avail_out = static_cast<uInt>(chunk.size());
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_in == 0 && !full) return true;
            if (result == Z_BUF_ERROR && !full) return false;
        }
    };
    bool ok = true;
    for (int32_t y = 0; y < height && ok; ++y) {
        StoreRow(bgra + size_t(y) * size_t(width) * 4, width, row.data());
        ok = deflateAll(row.data(), row.size(), Z_NO_FLUSH);
    }
    ok = ok && deflateAll(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    if (!ok) return false;
    const size_t pending = chunk.size() - stream.avail_out;
    if (pending > 0) PutChunk("IDAT", chunk.data(), pending, sink);
    PutChunk("IEND", nullptr, 0, sink);
    return true;
}

WriteResult WritePngFile(const std::string& path, int32_t width, int32_t height, const uint8_t* bgra,
                         const std::string& texturePath) {
    if (width <= 0 || height <= 0) return WriteResult::Failure("Empty picture");
    if (bgra == nullptr) return WriteResult::Failure("No picture to write");
    AtomicFileWriter file;
    if (WriteResult opened = OpenExportFile(file, path, texturePath); !opened) return opened;
    if (!EncodePng(width, height, bgra, [&](const void* data, size_t size) { file.Write(data, size); })) {
        file.Discard();
        return WriteResult::Failure("Out of memory");
    }
    return file.Commit();
}
