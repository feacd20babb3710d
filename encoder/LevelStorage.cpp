/*
 * Chooses and makes the stored form of a level's bytes. StoreDxtBlocks weighs raw blocks against
 * the stream from CompressLzoBest, while StoreLzssPixels always compresses. Failures in the LZO
 * path leave as exceptions.
 */
#include "encoder/LevelStorage.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <stdexcept>

#include "codec/ContainerLayout.h"
#include "codec/Lzo1xExpand.h"
#include "encoder/LzssCompression.h"

namespace {

bool LzoReady() {
    // Initialised once, on the first call; a failure is remembered too.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

}  // namespace

std::vector<uint8_t> CompressLzoBest(const uint8_t* bytes, size_t size) {
    if (!LzoReady()) throw std::runtime_error("LZO: cannot initialise liblzo2");
    // LZO's worst case: the input plus a sixteenth, 64 and 3 bytes.
    std::vector<uint8_t> out(size + size / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
    // Goes in as the room available and comes back as the bytes written, hence the resize after
    // the call.
    lzo_uint length = out.size();
    if (lzo1x_999_compress(bytes, size, out.data(), &length, work.data()) != LZO_E_OK)
        throw std::runtime_error("LZO: lzo1x_999_compress failed");
    out.resize(length);

    std::vector<uint8_t> back(size);
    size_t produced = 0;
    if (Lzo1xExpand(out.data(), out.size(), back.data(), back.size(), produced) != LzoStatus::Ok || produced != size ||
        (size > 0 && std::memcmp(back.data(), bytes, size) != 0))
        throw std::logic_error("LZO: the stream does not expand to its input");
    return out;
}

StoredBytes StoreDxtBlocks(std::vector<uint8_t> blocks, int32_t width, LzoChoice choice) {
    const bool fits = blocks.size() <= ContainerLayout::MaxStoredSize;
    // A level too wide for the flag stays raw even when its blocks do not fit.
    if (width > ContainerLayout::MaxLzoLevelSide || (fits && choice == LzoChoice::OnlyWhenNeeded))
        return {std::move(blocks), false};
    std::vector<uint8_t> stream = CompressLzoBest(blocks.data(), blocks.size());
    // Blocks that do not fit give way to the stream whatever its size; otherwise a tie keeps the
    // blocks.
    if (stream.size() < blocks.size() || !fits) return {std::move(stream), true};
    return {std::move(blocks), false};
}

std::vector<uint8_t> StoreLzssPixels(const std::vector<uint8_t>& pixels, const BandRunner& bands) {
    return CompressLzss(pixels.data(), pixels.size(), bands);
}
