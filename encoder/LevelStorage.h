#pragma once
// How a level's bytes are kept in the file: DXT blocks as they are or as one
// LZO1X stream, the other formats' pixels as one LZSS stream. Every stream
// is expanded back with the codec and compared before it is used.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/LevelReader.h"

// The bytes as one LZO1X stream made by liblzo2's lzo1x_999_compress (its
// smallest output), checked by expanding it with codec/Lzo1xExpand.h.
// Throws std::runtime_error when liblzo2 fails, std::logic_error when the
// stream does not expand to the bytes.
std::vector<uint8_t> CompressLzoBest(const uint8_t* bytes, size_t size);

struct StoredBytes {
    std::vector<uint8_t> Bytes;
    bool Lzo = false;  // one LZO1X stream of the blocks
};

enum class LzoChoice {
    WhenSmaller,     // LZO whenever it is smaller, and always when the blocks do not fit 24 bits
    OnlyWhenNeeded,  // LZO only when the blocks do not fit 24 bits (quick previews)
};

// A DXT level's blocks as stored: LZO (only for a width up to 32767, which
// the width field can flag) as `choice` says, else the blocks as they are.
// The result may still exceed 24 bits; the caller refuses it then.
StoredBytes StoreDxtBlocks(std::vector<uint8_t> blocks, int32_t width, LzoChoice choice);

// A level's stored pixels as one LZSS stream (encoder/LzssCompression.h).
std::vector<uint8_t> StoreLzssPixels(const std::vector<uint8_t>& pixels, const BandRunner& bands = {});
