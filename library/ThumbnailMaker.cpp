#include "library/ThumbnailMaker.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include <cstring>

#include "codec/DxtDecoders.h"
#include "codec/LevelReader.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "library/AreaFilter.h"
#include "platform/FileStamp.h"
#include "platform/RegularFileOpen.h"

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
        case ThumbnailFailure::NotRegular: return NotRegularFileText;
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

namespace {

// Bytes one LevelReader::Open holds for `level` of `shape` read whole: the
// stored bytes, and for an LZO level its expanded blocks beside them.
uint64_t OpenBytes(const LevelRecord& level, const LevelShape& shape) {
    if (shape.AllZero && level.Compression != LevelCompression::Lzo) return 0;
    return level.Compression == LevelCompression::Lzo ? uint64_t(level.StoredSize) + shape.UnitBytes
                                                      : uint64_t(level.StoredSize);
}

// The stored bytes of one DXT block row, as DecodeBand reads them per band.
uint64_t BlockRowBytes(uint16_t type, int32_t width) { return DxtWholeBlockBytes(type == TextureType::DXT5, width, 4); }

}  // namespace

ThumbnailFailure PlanThumbnail(const std::string& path, int32_t size, ThumbnailPlan& plan) {
    return PlanThumbnail([&](unFile& file) { return file.OpenExisting(path, ReadAccess); }, size, plan);
}

ThumbnailFailure PlanThumbnail(const std::function<bool(unFile&)>& open, int32_t size, ThumbnailPlan& plan) {
    plan.needBytes_ = 0;
    const auto fail = [&](ThumbnailFailure failure) { return plan.failure_ = failure; };
    if (size < 1) size = 1;
    // One open for the records and the level, so the level is read from the
    // file whose records were read; its stamp tells whether it held still.
    unTextureLoader& loader = plan.loader_;
    if (!open(loader.File))
        return fail(loader.File.Refusal == FileRefusal::NotRegular ? ThumbnailFailure::NotRegular
                                                                   : ThumbnailFailure::CannotOpen);
    plan.stamped_ = loader.File.InMemory() || StampOfHandle(loader.File.Handle, plan.before_);
    TextureDirectory& directory = plan.directory_;
    loader.Texture = &directory.Header;
    loader.ReadHeader();
    directory.LevelCount = loader.ReadLevelRecords(MaxMipmaps, directory.Levels);
    loader.Texture = nullptr;

    if (directory.Header.Type == 0) return fail(ThumbnailFailure::UnknownFormat);
    const int32_t chosen = ThumbnailLevel(directory, size);
    if (chosen < 0) return fail(ThumbnailFailure::NoLevel);
    const LevelRecord& level = plan.level_ = directory.Levels[chosen];
    if (level.Width == 0 || level.Height == 0) return fail(ThumbnailFailure::EmptyLevel);
    const LevelShape& shape = plan.shape_ = ShapeOfLevel(directory.Header, level);
    // An LZO stream too short for the level's blocks: refused before a byte is read.
    if (shape.ImpossibleStream) return fail(ThumbnailFailure::NoLevel);

    ThumbnailSize(level.Width, level.Height, size, plan.width_, plan.height_);
    const uint64_t thumbnail = uint64_t(plan.width_) * uint64_t(plan.height_) * 4;
    const bool scaled = plan.width_ != level.Width || plan.height_ != level.Height;
    uint64_t need = 0;
    if (shape.AllZero) {
        need = 0;
    } else if (!scaled) {
        need = OpenBytes(level, shape);
    } else if (shape.Units > 1) {
        // An LZO level is expanded whole first; other DXT levels read each
        // band's blocks on the thread that decodes it.
        const bool lzo = level.Compression == LevelCompression::Lzo;
        need = (lzo ? OpenBytes(level, shape) : 0) +
               AreaScaleProducedBytes(level.Width, plan.width_, plan.height_, shape.Units, shape.UnitRows,
                                      lzo ? 0 : BlockRowBytes(directory.Header.Type, level.Width));
    } else {
        const uint64_t width = uint64_t(level.Width);
        plan.reachedRows_ = std::min<uint64_t>((shape.PixelsReached + width - 1) / width, uint64_t(level.Height));
        need = OpenBytes(level, shape) + plan.reachedRows_ * width * 4 +
               AreaScaleProducedBytes(level.Width, plan.width_, plan.height_, uint32_t(plan.reachedRows_), 1, 0);
    }
    plan.needBytes_ = thumbnail + need;
    return fail(ThumbnailFailure::None);
}

ThumbnailFailure MakeThumbnail(ThumbnailPlan& plan, Thumbnail& out) {
    out = Thumbnail();
    if (plan.failure_ != ThumbnailFailure::None) return plan.failure_;
    const unFile& file = plan.loader_.File;
    const unTexture& header = plan.directory_.Header;
    const LevelRecord& level = plan.level_;
    const LevelShape& shape = plan.shape_;
    const int32_t width = plan.width_, height = plan.height_;
    const auto heldStill = [&] {
        if (file.InMemory()) return true;
        FileStamp after;
        return plan.stamped_ && StampOfHandle(file.Handle, after) && after == plan.before_;
    };
    // A read that came up short, or a file written to meanwhile, is a file
    // that changed under the read; a read error on a still file, unreadable.
    const auto readFailure = [&] { return heldStill() ? ThumbnailFailure::CannotRead : ThumbnailFailure::Changed; };
    const auto openFailure = [&](LevelStatus status) {
        switch (status) {
            case LevelStatus::Ready: break;
            case LevelStatus::NotReadable: return readFailure();
            case LevelStatus::BadStream: return ThumbnailFailure::NoLevel;
            case LevelStatus::OutOfMemory: return ThumbnailFailure::OutOfMemory;
        }
        return ThumbnailFailure::None;
    };

    Thumbnail made;
    made.Width = width;
    made.Height = height;
    // Zeros: the picture of a level that is 0 throughout, and the output rows
    // that the rows an LZSS stream reaches do not.
    made.Bgra.resize(size_t(width) * size_t(height) * 4);
    const bool scaled = width != level.Width || height != level.Height;

    if (shape.AllZero) {
        // Every pixel 0 (transparent black): so is every average of them,
        // without a pixel of the level being made.
    } else if (!scaled || shape.Units > 1) {
        LevelReader reader;
        if (const ThumbnailFailure failure =
                openFailure(reader.Open(file, header, level, scaled ? LevelAccess::Bands : LevelAccess::Whole));
            failure != ThumbnailFailure::None)
            return failure;
        if (!scaled) {
            reader.DecodeInto(made.Bgra.data(), 0, shape.Units);
        } else {
            // DXT block rows: each band decodes a few block rows (reading
            // their bytes at their place in the file, unless the level is an
            // LZO stream, expanded once) in a buffer that stays in cache, and
            // adds them into the sums. The level is never held whole.
            const auto decode = [&](uint32_t first, uint32_t end, uint8_t* rows) {
                return reader.DecodeBand(rows, first, end);
            };
            if (!AreaScaleProduced(level.Width, level.Height, width, height, made.Bgra.data(), shape.Units,
                                   shape.UnitRows, decode))
                return readFailure();
        }
    } else {
        // One LZSS stream: only the rows its bytes can reach are decoded and
        // summed; every row below them is 0 and adds nothing.
        const uint64_t reachedRows = plan.reachedRows_;
        LevelRecord reached = level;
        reached.Height = static_cast<int32_t>(reachedRows);
        const size_t rowBytes = size_t(level.Width) * 4;
        std::unique_ptr<uint8_t[]> top(new (std::nothrow) uint8_t[std::max<size_t>(reachedRows * rowBytes, 1)]);
        if (!top) return ThumbnailFailure::OutOfMemory;
        LevelReader reader;
        if (const ThumbnailFailure failure = openFailure(reader.Open(file, header, reached));
            failure != ThumbnailFailure::None)
            return failure;
        reader.DecodeInto(top.get(), 0, reader.Shape().Units);
        if (reachedRows == uint64_t(level.Height)) {
            AreaScale(top.get(), level.Width, level.Height, width, height, made.Bgra.data());
        } else {
            AreaScaleProduced(level.Width, level.Height, width, height, made.Bgra.data(), uint32_t(reachedRows), 1,
                              [&](uint32_t first, uint32_t end, uint8_t* rows) {
                                  std::memcpy(rows, top.get() + size_t(first) * rowBytes, (end - first) * rowBytes);
                                  return true;
                              });
        }
    }
    if (!heldStill()) return ThumbnailFailure::Changed;
    out = std::move(made);
    return ThumbnailFailure::None;
}

ThumbnailFailure MakeThumbnail(const std::string& path, int32_t size, Thumbnail& out) {
    out = Thumbnail();
    ThumbnailPlan plan;
    if (const ThumbnailFailure failure = PlanThumbnail(path, size, plan); failure != ThumbnailFailure::None)
        return failure;
    return MakeThumbnail(plan, out);
}
