#include "library/ThumbnailMaker.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "codec/LevelDecoder.h"
#include "codec/unTextureLoader.h"
#include "library/AreaFilter.h"
#include "platform/ParallelBands.h"

namespace {

int32_t LargerSide(const LevelRecord& level) { return std::max(level.Width, level.Height); }
int64_t Area(const LevelRecord& level) { return int64_t(level.Width) * level.Height; }

}  // namespace

const char* ThumbnailFailureText(ThumbnailFailure failure) {
    switch (failure) {
        case ThumbnailFailure::None: return "";
        case ThumbnailFailure::CannotOpen: return "cannot open";
        case ThumbnailFailure::UnknownFormat: return "unknown format";
        case ThumbnailFailure::NoLevel: return "no readable level";
        case ThumbnailFailure::EmptyLevel: return "empty level";
        case ThumbnailFailure::OutOfMemory: return "out of memory";
    }
    return "";
}

int32_t ThumbnailLevel(const TextureDirectory& directory, int32_t size) {
    int32_t fitting = -1, largest = -1;
    for (int32_t i = 0; i < directory.LevelCount; ++i) {
        const LevelRecord& level = directory.Levels[i];
        if (LargerSide(level) >= size && (fitting < 0 || LargerSide(level) < LargerSide(directory.Levels[fitting]) ||
                                          (LargerSide(level) == LargerSide(directory.Levels[fitting]) &&
                                           Area(level) < Area(directory.Levels[fitting]))))
            fitting = i;
        if (largest < 0 || LargerSide(level) > LargerSide(directory.Levels[largest]) ||
            (LargerSide(level) == LargerSide(directory.Levels[largest]) &&
             Area(level) > Area(directory.Levels[largest])))
            largest = i;
    }
    return fitting >= 0 ? fitting : largest;
}

void ThumbnailSize(int32_t width, int32_t height, int32_t size, int32_t& outWidth, int32_t& outHeight) {
    const int32_t larger = std::max(width, height);
    if (larger <= size) {
        outWidth = width;
        outHeight = height;
        return;
    }
    const auto scaled = [&](int32_t side) {
        return std::max<int32_t>(1, static_cast<int32_t>((2 * int64_t(side) * size + larger) / (2 * int64_t(larger))));
    };
    outWidth = width == larger ? size : scaled(width);
    outHeight = height == larger ? size : scaled(height);
}

void AreaScale(const uint8_t* bgra, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, uint8_t* out) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return;
    // The same size: each output pixel is its one source pixel (the weighted
    // average of one value is that value), so a copy.
    if (outWidth == width && outHeight == height) {
        std::copy(bgra, bgra + size_t(width) * size_t(height) * 4, out);
        return;
    }
    AreaScaleInBands(bgra, width, height, outWidth, outHeight, out);
}

ThumbnailFailure MakeThumbnail(const std::string& path, int32_t size, Thumbnail& out) {
    out = Thumbnail();
    if (size < 1) size = 1;
    unTextureLoader loader;
    loader.CreateMissing = false;
    TextureDirectory directory;
    if (!loader.LoadDirectory(path, directory)) return ThumbnailFailure::CannotOpen;
    if (directory.Header.Type == 0) return ThumbnailFailure::UnknownFormat;
    const int32_t chosen = ThumbnailLevel(directory, size);
    if (chosen < 0) return ThumbnailFailure::NoLevel;
    const LevelRecord& level = directory.Levels[chosen];
    if (level.Width == 0 || level.Height == 0) return ThumbnailFailure::EmptyLevel;

    unFile file;
    if (!file.OpenExisting(path, 0x30)) return ThumbnailFailure::CannotOpen;
    int32_t width = 0, height = 0;
    ThumbnailSize(level.Width, level.Height, size, width, height);
    Thumbnail made;
    made.Width = width;
    made.Height = height;
    made.Bgra.resize(size_t(width) * size_t(height) * 4);
    const uint16_t type = directory.Header.Type;
    const uint32_t units = LevelDecodeUnits(type, level.Height);
    uint64_t offset = 0, length = 0;
    if ((width != level.Width || height != level.Height) &&
        LevelUnitBytes(directory.Header, level.Width, level.Height, level.StoredSize, 0, units, offset, length)) {
        // DXT block rows have bytes of their own: each band reads a few block
        // rows' bytes and decodes and scales them in a buffer that stays in
        // cache. The level is never held whole, neither stored nor decoded.
        if (uint64_t(level.DataPosition) + level.StoredSize > uint64_t(std::max(file.Size(), 0)))
            return ThumbnailFailure::NoLevel;
        const bool read = AreaScaleProduced(
            level.Width, level.Height, width, height, made.Bgra.data(), units, LevelUnitRows(type, level.Height),
            [&](uint32_t first, uint32_t end, uint8_t* rows) {
                thread_local std::vector<uint8_t> stored;
                uint64_t at = 0, count = 0;
                LevelUnitBytes(directory.Header, level.Width, level.Height, level.StoredSize, first, end, at, count);
                try {
                    stored.resize(std::max<uint64_t>(count, 1));
                } catch (const std::bad_alloc&) {
                    return false;
                }
                if (file.ReadAt(stored.data(), int32_t(count), int64_t(level.DataPosition) + int64_t(at)) !=
                    int32_t(count))
                    return false;
                DecodeLevelBandInto(directory.Header, level.Width, level.Height, stored.data(), level.StoredSize, rows,
                                    first, end);
                return true;
            });
        if (!read) return ThumbnailFailure::NoLevel;
        out = std::move(made);
        return ThumbnailFailure::None;
    }

    std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[level.StoredSize ? level.StoredSize : 1]);
    const size_t pixelBytes = size_t(level.Width) * size_t(level.Height) * 4;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pixelBytes]);
    if (!stored || !pixels) return ThumbnailFailure::OutOfMemory;
    if (!unTextureLoader::ReadStoredLevel(file, level, stored.get())) return ThumbnailFailure::NoLevel;
    file.Close();
    RunInBands(units, 16, [&](uint32_t first, uint32_t end) {
        DecodeLevelInto(directory.Header, level.Width, level.Height, stored.get(), level.StoredSize, pixels.get(),
                        first, end);
    });
    AreaScale(pixels.get(), level.Width, level.Height, width, height, made.Bgra.data());
    out = std::move(made);
    return ThumbnailFailure::None;
}
