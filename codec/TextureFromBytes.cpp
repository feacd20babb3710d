#include "codec/TextureFromBytes.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "codec/LevelReader.h"
#include "codec/unTextureLoader.h"

namespace {

bool ReadDirectory(const uint8_t* bytes, size_t size, TextureDirectory& directory) {
    if (!bytes || size > size_t(INT32_MAX)) return false;
    unTextureLoader loader;
    loader.LoadDirectory(bytes, static_cast<int32_t>(size), directory);
    return directory.Header.Type != TextureType::None && directory.LevelCount > 0;
}

// Bands shared out over `threads` threads, the caller's among them, all
// joined before it returns.
BandRunner ThreadsOfTheCall(unsigned threads) {
    return [threads](uint32_t count, uint32_t minBand, const std::function<void(uint32_t, uint32_t)>& work) {
        const uint32_t bands = std::max<uint32_t>(1, std::min<uint32_t>(threads, count / std::max(minBand, 1u)));
        if (bands <= 1) {
            work(0, count);
            return;
        }
        std::vector<std::thread> helpers;
        helpers.reserve(bands - 1);
        const auto band = [&](uint32_t k) { return uint32_t(uint64_t(count) * k / bands); };
        for (uint32_t k = 1; k < bands; ++k) helpers.emplace_back([&, k] { work(band(k), band(k + 1)); });
        work(0, band(1));
        for (std::thread& helper : helpers) helper.join();
    };
}

}  // namespace

bool ReadTextureLevels(const uint8_t* bytes, size_t size, TextureLevels& levels) {
    levels = TextureLevels();
    TextureDirectory directory;
    const bool texture = ReadDirectory(bytes, size, directory);
    levels.Type = directory.Header.Type;
    levels.PaletteSize = directory.Header.PaletteSize;
    levels.Count = directory.LevelCount;
    for (int32_t i = 0; i < directory.LevelCount; ++i)
        levels.Levels[i] = {directory.Levels[i].Width, directory.Levels[i].Height};
    return texture;
}

bool LevelWorthAPicture(const uint8_t* bytes, size_t size, int32_t index, uint64_t limitBytes) {
    TextureDirectory directory;
    if (!ReadDirectory(bytes, size, directory) || index < 0 || index >= directory.LevelCount) return false;
    const LevelRecord& level = directory.Levels[index];
    const uint64_t pictureBytes = uint64_t(std::max(level.Width, 0)) * uint64_t(std::max(level.Height, 0)) * 4;
    return pictureBytes <= limitBytes || StoredBytesFillLevel(directory.Header, level, int64_t(size));
}

const char* TextureDecodeText(TextureDecode result) {
    switch (result) {
        case TextureDecode::Decoded: return "decoded";
        case TextureDecode::NotATexture: return "not a texture";
        case TextureDecode::NoSuchLevel: return "no such level";
        case TextureDecode::BufferTooSmall: return "buffer too small";
        case TextureDecode::Unreadable: return "cannot read the level";
        case TextureDecode::BadStream: return "broken LZO stream";
        case TextureDecode::OutOfMemory: return "out of memory";
    }
    return "";
}

TextureDecode DecodeTextureLevel(const uint8_t* bytes, size_t size, int32_t index, uint8_t* bgra, size_t bgraBytes,
                                 unsigned threads) {
    TextureDirectory directory;
    if (!ReadDirectory(bytes, size, directory)) return TextureDecode::NotATexture;
    if (index < 0 || index >= directory.LevelCount) return TextureDecode::NoSuchLevel;
    const LevelRecord& level = directory.Levels[index];
    if (!bgra || bgraBytes < uint64_t(level.Width) * uint64_t(level.Height) * 4) return TextureDecode::BufferTooSmall;
    unFile file;
    file.OpenMemory(bytes, static_cast<int32_t>(size));
    const BandRunner bands = threads > 1 ? ThreadsOfTheCall(threads) : BandRunner();
    switch (ReadLevelInto(file, directory.Header, level, bgra, bands)) {
        case LevelStatus::Ready: return TextureDecode::Decoded;
        case LevelStatus::NotReadable: return TextureDecode::Unreadable;
        case LevelStatus::BadStream: return TextureDecode::BadStream;
        case LevelStatus::OutOfMemory: return TextureDecode::OutOfMemory;
    }
    return TextureDecode::Unreadable;
}
