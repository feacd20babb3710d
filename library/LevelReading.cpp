#include "library/LevelReading.h"

#include <new>

#include "codec/LevelDecoder.h"
#include "codec/unTextureLoader.h"
#include "platform/ParallelBands.h"

namespace {

// 16 DXT block rows: 64 pixel rows, 1 MiB of a 4096-wide level per band.
constexpr uint32_t MinBandUnits = 16;

}  // namespace

void DecodeLevelInBands(const unTexture& header, const LevelRecord& level, const uint8_t* stored, uint8_t* pixels) {
    const uint32_t units = LevelDecodeUnits(header.Type, level.Height);
    if (units <= MinBandUnits) {
        DecodeLevelInto(header, level.Width, level.Height, stored, level.StoredSize, pixels);
        return;
    }
    // Units touch disjoint pixels, so the bands give the one-thread bytes.
    RunInBands(units, MinBandUnits, [&](uint32_t begin, uint32_t end) {
        DecodeLevelInto(header, level.Width, level.Height, stored, level.StoredSize, pixels, begin, end);
    });
}

const char* LevelReadFailureText(LevelReadFailure failure) {
    switch (failure) {
        case LevelReadFailure::None: return "";
        case LevelReadFailure::NoSuchLevel: return "no such level";
        case LevelReadFailure::FileChanged: return "file changed on disk";
        case LevelReadFailure::Unreadable: return "cannot read the level";
        case LevelReadFailure::OutOfMemory: return "out of memory";
    }
    return "";
}

std::unique_ptr<unMipmap> ReadLevel(unFile& file, const unTexture& header, const LevelRecord& level,
                                    LevelReadFailure& failure) {
    failure = LevelReadFailure::None;
    const size_t pixelBytes = size_t(level.Width) * size_t(level.Height) * 4;
    std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[level.StoredSize ? level.StoredSize : 1]);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pixelBytes ? pixelBytes : 1]);
    if (!stored || !pixels) {
        failure = LevelReadFailure::OutOfMemory;
        return nullptr;
    }
    if (!unTextureLoader::ReadStoredLevel(file, level, stored.get())) {
        failure = LevelReadFailure::Unreadable;
        return nullptr;
    }
    DecodeLevelInBands(header, level, stored.get(), pixels.get());
    auto mip = std::make_unique<unMipmap>();
    mip->Width = level.Width;
    mip->Height = level.Height;
    mip->Data = std::move(pixels);
    return mip;
}
