#include "codec/LevelLoader.h"

#include <memory>
#include <new>

#include "codec/LevelDecoder.h"
#include "codec/unFile.h"
#include "codec/unTextureLoader.h"

LevelLoad LoadLevel(const std::string& path, const TextureDirectory& directory, int32_t index, unMipmap& level) {
    const LevelRecord& record = directory.Levels[index];
    unFile file;
    if (!file.OpenExisting(path, 0x30)) return LevelLoad::CannotOpen;
    std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[record.StoredSize ? record.StoredSize : 1]);
    if (!stored) return LevelLoad::OutOfMemory;
    if (!unTextureLoader::ReadStoredLevel(file, record, stored.get())) return LevelLoad::NotReadable;
    file.Close();
    // The records were refused above MaxLevelPixels, so this cannot overflow.
    const int64_t bytes = int64_t(record.Width) * record.Height * 4;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]);
    if (!pixels) return LevelLoad::OutOfMemory;
    DecodeLevelInto(directory.Header, record.Width, record.Height, stored.get(), record.StoredSize, pixels.get());
    level.Width = record.Width;
    level.Height = record.Height;
    level.Data = std::move(pixels);
    return LevelLoad::Loaded;
}
