#include "export/PngWriter.h"

#include <zlib.h>

#include <vector>

#include "export/ExportFile.h"
#include "export/PngChunks.h"

namespace {

constexpr uint8_t NoFilter = 0;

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
    PutPngSignature(sink);
    PutPngHeader(width, height, sink);

    z_stream stream{};
    if (deflateInit(&stream, Z_NO_COMPRESSION) != Z_OK) return false;
    const size_t rowBytes = 1 + size_t(width) * 4;
    std::vector<uint8_t> row(rowBytes);
    std::vector<uint8_t> chunk(PngDataChunks::MaxChunkData);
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
                PutPngChunk("IDAT", chunk.data(), chunk.size(), sink);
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
    if (pending > 0) PutPngChunk("IDAT", chunk.data(), pending, sink);
    PutPngChunk("IEND", nullptr, 0, sink);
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
