#include "library/TopLevelReading.h"

#include <algorithm>

#include "library/LevelReading.h"
#include "library/PooledByteArrays.h"

#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"

namespace {

// Read access; the sharing bits have no meaning on this platform.
constexpr uint8_t ReadAccess = 0x30;

}  // namespace

bool DecodesIntoZeros(const LevelShape& shape, const LevelRecord& level) {
    const uint64_t pixels = uint64_t(std::max(level.Width, 0)) * uint64_t(std::max(level.Height, 0));
    return shape.AllZero || shape.PixelsReached < pixels;
}

size_t LevelPixelBytes(const LevelRecord& level) {
    const size_t bytes = size_t(level.Width) * size_t(level.Height) * 4;
    return bytes > 0 ? bytes : 1;
}

TopLevelRead ReadTopLevel(const std::string& path, BufferPool& pool, const LevelAdmission& admit) {
    TopLevelRead read;
    unTextureLoader loader;
    if (!loader.File.OpenExisting(path, ReadAccess)) {
        read.Refusal = loader.File.Refusal;
        return read;
    }
    const bool stamped = StampOfHandle(loader.File.Handle, read.Stamp);
    read.FileSize = loader.File.Size();

    // The header and the records exactly as Load reads them, through the
    // same open file.
    TextureDirectory directory;
    loader.Texture = &directory.Header;
    loader.TagsRead = &read.Tags;
    loader.ReadHeader();
    loader.TagsRead = nullptr;
    directory.LevelCount = loader.ReadLevelRecords(MaxMipmaps, directory.Levels);
    loader.Texture = nullptr;
    read.Levels.assign(directory.Levels, directory.Levels + directory.LevelCount);

    read.Texture.reset(new unTexture());
    unTexture& texture = *read.Texture;
    CopyTextureHeader(directory.Header, texture);
    texture.MipCount = 0;

    if (directory.LevelCount > 0) {
        const LevelRecord& top = directory.Levels[0];
        const size_t pixelBytes = LevelPixelBytes(top);
        if (admit && !admit(pixelBytes)) {
            read.Texture.reset();
            read.Declined = true;
            return read;
        }
        // Load gives MipCount 0 when a buffer cannot be allocated, the
        // stored bytes cannot be read or its LZO stream is broken; so does this.
        PooledByteArrays arrays(pool);
        LevelReader reader;
        read.TopStatus = reader.Open(loader.File, texture, top, LevelAccess::Whole, arrays);
        if (read.TopStatus == LevelStatus::Ready) {
            // Work and memory follow what the bytes hold: pixels they cannot
            // reach stay untouched zero pages.
            const bool zeroed = DecodesIntoZeros(reader.Shape(), top);
            PooledBuffer pixels = zeroed ? pool.AcquireZeroed(pixelBytes) : pool.Acquire(pixelBytes);
            if (!pixels.Data) read.TopStatus = LevelStatus::OutOfMemory;
            if (pixels.Data) {
                EveryCore()(reader.Shape().Units, 16, [&](uint32_t begin, uint32_t end) {
                    reader.DecodeInto(pixels.Data.get(), begin, end, zeroed);
                });
                auto mip = std::make_unique<unMipmap>();
                mip->Width = top.Width;
                mip->Height = top.Height;
                mip->Data = std::move(pixels.Data);
                read.PixelCapacity = pixels.Capacity;
                texture.Mipmaps[0] = std::move(mip);
                texture.MipCount = 1;
            }
        }
    }

    FileStamp after;
    read.Stable = stamped && StampOfHandle(loader.File.Handle, after) && after == read.Stamp;
    return read;
}

void ReleaseToPool(TopLevelRead& read, BufferPool& pool) {
    if (read.Texture && read.Texture->Mipmaps[0] && read.Texture->Mipmaps[0]->Data && read.PixelCapacity > 0)
        pool.Recycle({std::move(read.Texture->Mipmaps[0]->Data), read.PixelCapacity});
    read.Texture.reset();
    read.PixelCapacity = 0;
}
