/*
 * Decodes one level of a texture file into a new BGRA buffer. It opens the file, sizes the buffer
 * from the level's record and lets ReadLevelInto fill it; the caller's level is written only after
 * that succeeds.
 */
#include "codec/LevelLoader.h"

#include <memory>
#include <new>

#include "codec/LevelReader.h"
#include "codec/unFile.h"

LevelLoad LoadLevel(const std::string& path, const TextureDirectory& directory, int32_t index, unMipmap& level) {
    const LevelRecord& record = directory.Levels[index];
    unFile file;
    if (!file.OpenExisting(path, 0x30)) return LevelLoad::CannotOpen;
    // The records were refused above MaxLevelPixels, so this cannot overflow.
    const int64_t bytes = int64_t(record.Width) * record.Height * 4;
    // A level with a side of 0 still gets one byte, so null means only that memory ran out.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]);
    if (!pixels) return LevelLoad::OutOfMemory;
    switch (ReadLevelInto(file, directory.Header, record, pixels.get())) {
        case LevelStatus::Ready: break;
        case LevelStatus::NotReadable: return LevelLoad::NotReadable;
        case LevelStatus::BadStream: return LevelLoad::BadStream;
        case LevelStatus::OutOfMemory: return LevelLoad::OutOfMemory;
    }
    level.Width = record.Width;
    level.Height = record.Height;
    level.Data = std::move(pixels);
    return LevelLoad::Loaded;
}
