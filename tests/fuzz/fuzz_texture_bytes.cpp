// Arbitrary bytes through the entry point the image plugins share, as they
// call it: the directory, then every level into a buffer of exactly its size
// (ASan catches a write past it) on the caller's thread and on two threads,
// which must give the same pixels; a buffer one byte short is refused. As a
// host with a small limit would, it makes a picture only of a level its
// bytes can fill or that is small: a claim beyond the bytes must never cost
// its whole size (the run's memory limit makes that a finding).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codec/TextureFromBytes.h"

namespace {

constexpr uint64_t SmallLevelBytes = uint64_t(16) << 20;

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextureLevels levels;
    const bool texture = ReadTextureLevels(data, size, levels);
    Require(levels.Count >= 0 && levels.Count <= TextureMaxLevels);
    Require(texture == (levels.Type != 0 && levels.Count > 0));
    if (!texture) {
        uint8_t pixel[4];
        Require(DecodeTextureLevel(data, size, 0, pixel, sizeof pixel) == TextureDecode::NotATexture);
        return 0;
    }
    for (int32_t i = 0; i < levels.Count; ++i) {
        if (!LevelWorthAPicture(data, size, i, SmallLevelBytes)) continue;
        const size_t bytes = size_t(levels.Levels[i].Width) * size_t(levels.Levels[i].Height) * 4;
        std::unique_ptr<uint8_t[]> alone(new uint8_t[bytes + 1]), shared(new uint8_t[bytes + 1]);
        std::memset(alone.get(), 0xA5, bytes + 1);
        if (bytes > 0) {
            Require(DecodeTextureLevel(data, size, i, alone.get(), bytes - 1) == TextureDecode::BufferTooSmall);
            Require(alone[0] == 0xA5);
        }
        const TextureDecode one = DecodeTextureLevel(data, size, i, alone.get(), bytes, 1);
        const TextureDecode two = DecodeTextureLevel(data, size, i, shared.get(), bytes, 2);
        Require(one == two);
        Require(alone[bytes] == 0xA5);
        if (one == TextureDecode::Decoded) Require(std::memcmp(alone.get(), shared.get(), bytes) == 0);
    }
    Require(DecodeTextureLevel(data, size, levels.Count, nullptr, 0) == TextureDecode::NoSuchLevel);
    return 0;
}
