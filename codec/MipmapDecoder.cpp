// Stored level bytes to a BGRA buffer.
#include <memory>
#include <new>

#include "codec/LevelReader.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"

void unTextureLoader::DecodeMipmap(unMipmap* mip, const uint8_t* data, uint32_t size) {
    const int32_t width = mip->Width;
    const int32_t height = mip->Height;
    if (width < 0 || height < 0) return;
    const int64_t n = int64_t(width) * height;
    if (n > MaxLevelPixels || size > uint32_t(INT32_MAX)) return;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[n > 0 ? 4 * n : 1]);
    if (!out) return;
    // The bytes as a file of their own, holding just this level: the one
    // reading path decodes them.
    unFile bytes;
    bytes.OpenMemory(data, static_cast<int32_t>(size));
    LevelRecord level;
    level.Width = width;
    level.Height = height;
    level.StoredSize = size;
    level.Compression = IsDxtType(Texture->Type) ? LevelCompression::None : LevelCompression::Lzss;
    if (ReadLevelInto(bytes, *Texture, level, out.get()) != LevelStatus::Ready) return;
    mip->Data = std::move(out);
}
