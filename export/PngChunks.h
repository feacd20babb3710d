#pragma once
// The pieces every PNG writer of the program lays out alike: signature,
// chunks with their CRC-32, the header of an 8-bit RGBA picture, and the
// zlib stream cut into IDAT chunks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

using PngSink = std::function<void(const void* data, size_t size)>;

// Where the file's bytes go, in order.
void PutPngSignature(const PngSink& sink);

// Length, type, data, and the CRC-32 of type and data, as one chunk.
void PutPngChunk(const char (&type)[5], const uint8_t* data, size_t size, const PngSink& sink);

// IHDR of width x height 8-bit RGBA (colour type 6), not interlaced.
void PutPngHeader(int32_t width, int32_t height, const PngSink& sink);

// The image data: bytes of the zlib stream in, IDAT chunks of exactly
// MaxChunkData bytes out as they fill, the rest by Finish.
class PngDataChunks {
public:
    static constexpr size_t MaxChunkData = size_t(256) << 10;

    explicit PngDataChunks(const PngSink& sink) : sink_(sink) { pending_.reserve(MaxChunkData); }

    void Add(const uint8_t* data, size_t size);
    // Emits the last, partly filled chunk.
    void Finish();

private:
    const PngSink& sink_;
    std::vector<uint8_t> pending_;
};
