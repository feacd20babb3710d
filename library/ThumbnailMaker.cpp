#include "library/ThumbnailMaker.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include <cstring>

#include "codec/LevelReader.h"
#include "codec/unTextureLoader.h"
#include "library/AreaFilter.h"
#include "platform/FileStamp.h"

namespace {

// Read access; the sharing bits have no meaning on this platform.
constexpr uint8_t ReadAccess = 0x30;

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
        case ThumbnailFailure::Changed: return "changed while reading";
        case ThumbnailFailure::CannotRead: return "cannot read";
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
    // One open for the records and the level, so the level is read from the
    // file whose records were read; its stamp tells whether it held still.
    unTextureLoader loader;
    if (!loader.File.OpenExisting(path, ReadAccess)) return ThumbnailFailure::CannotOpen;
    FileStamp before;
    const bool stamped = StampOfHandle(loader.File.Handle, before);
    TextureDirectory directory;
    loader.Texture = &directory.Header;
    loader.ReadHeader();
    directory.LevelCount = loader.ReadLevelRecords(MaxMipmaps, directory.Levels);
    loader.Texture = nullptr;
    const auto heldStill = [&] {
        FileStamp after;
        return stamped && StampOfHandle(loader.File.Handle, after) && after == before;
    };
    // A read that came up short, or a file written to meanwhile, is a file
    // that changed under the read; a read error on a still file, unreadable.
    const auto readFailure = [&] { return heldStill() ? ThumbnailFailure::CannotRead : ThumbnailFailure::Changed; };

    if (directory.Header.Type == 0) return ThumbnailFailure::UnknownFormat;
    const int32_t chosen = ThumbnailLevel(directory, size);
    if (chosen < 0) return ThumbnailFailure::NoLevel;
    const LevelRecord& level = directory.Levels[chosen];
    if (level.Width == 0 || level.Height == 0) return ThumbnailFailure::EmptyLevel;

    int32_t width = 0, height = 0;
    ThumbnailSize(level.Width, level.Height, size, width, height);
    Thumbnail made;
    made.Width = width;
    made.Height = height;
    made.Bgra.resize(size_t(width) * size_t(height) * 4);

    const bool scaled = width != level.Width || height != level.Height;
    LevelReader reader;
    switch (reader.Open(loader.File, directory.Header, level, scaled ? LevelAccess::Bands : LevelAccess::Whole)) {
        case LevelStatus::Ready: break;
        case LevelStatus::NotReadable: return readFailure();
        case LevelStatus::BadStream: return ThumbnailFailure::NoLevel;
        case LevelStatus::OutOfMemory: return ThumbnailFailure::OutOfMemory;
    }
    const LevelShape& shape = reader.Shape();
    if (shape.AllZero) {
        // Every pixel 0 (transparent black): so is every average of them,
        // without a pixel of the level being made.
        if (!heldStill()) return ThumbnailFailure::Changed;
        out = std::move(made);
        return ThumbnailFailure::None;
    }
    if (!scaled) {
        reader.DecodeInto(made.Bgra.data(), 0, shape.Units);
    } else if (shape.Units > 1) {
        // DXT block rows: each band decodes a few block rows (reading their
        // bytes at their place in the file, unless the level is an LZO
        // stream, expanded once) in a buffer that stays in cache, and adds
        // them into the sums. The level is never held whole.
        if (!AreaScaleProduced(
                level.Width, level.Height, width, height, made.Bgra.data(), shape.Units, shape.UnitRows,
                [&](uint32_t first, uint32_t end, uint8_t* rows) { return reader.DecodeBand(rows, first, end); }))
            return readFailure();
    } else {
        // One LZSS stream: only the rows its bytes can reach are decoded;
        // every row past them is 0.
        const uint64_t reachedRows = std::min<uint64_t>(
            (shape.PixelsReached + uint64_t(level.Width) - 1) / uint64_t(level.Width), uint64_t(level.Height));
        LevelRecord reached = level;
        reached.Height = static_cast<int32_t>(reachedRows);
        const size_t rowBytes = size_t(level.Width) * 4;
        std::unique_ptr<uint8_t[]> top(new (std::nothrow) uint8_t[std::max<size_t>(reachedRows * rowBytes, 1)]);
        if (!top) return ThumbnailFailure::OutOfMemory;
        LevelReader topReader;
        switch (topReader.Open(loader.File, directory.Header, reached)) {
            case LevelStatus::Ready: break;
            case LevelStatus::NotReadable: return readFailure();
            case LevelStatus::BadStream: return ThumbnailFailure::NoLevel;
            case LevelStatus::OutOfMemory: return ThumbnailFailure::OutOfMemory;
        }
        topReader.DecodeInto(top.get(), 0, topReader.Shape().Units);
        if (reachedRows == uint64_t(level.Height)) {
            AreaScale(top.get(), level.Width, level.Height, width, height, made.Bgra.data());
        } else {
            // The rows past the stream's reach are 0: the filter skips them.
            AreaScaleProduced(
                level.Width, level.Height, width, height, made.Bgra.data(), uint32_t(level.Height), 1,
                [&](uint32_t first, uint32_t end, uint8_t* rows) {
                    std::memcpy(rows, top.get() + size_t(first) * rowBytes, size_t(end - first) * rowBytes);
                    return true;
                },
                static_cast<uint32_t>(reachedRows));
        }
    }
    if (!heldStill()) return ThumbnailFailure::Changed;
    out = std::move(made);
    return ThumbnailFailure::None;
}
