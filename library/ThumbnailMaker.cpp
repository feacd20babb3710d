#include "library/ThumbnailMaker.h"

#include <algorithm>
#include <memory>
#include <new>

#include "codec/LevelDecoder.h"
#include "codec/unTextureLoader.h"
#include "platform/ParallelBands.h"

namespace {

int32_t LargerSide(const LevelRecord& level) { return std::max(level.Width, level.Height); }
int64_t Area(const LevelRecord& level) { return int64_t(level.Width) * level.Height; }

// Where source pixel i of a side of `from` pixels lands on a side of `to`
// pixels (to <= from): measured in units of 1/from of an output pixel (and
// 1/to of a source pixel), it covers [i * to, (i + 1) * to), which lies in
// output pixel `first` and, past its end, in the next one.
struct Coverage {
    int32_t first;
    uint32_t inFirst;  // units inside `first`
    uint32_t inNext;   // units inside first + 1
};

std::vector<Coverage> Coverages(int32_t from, int32_t to) {
    std::vector<Coverage> result(static_cast<size_t>(from));
    for (int32_t i = 0; i < from; ++i) {
        const int64_t begin = int64_t(i) * to, end = begin + to;
        const int32_t first = static_cast<int32_t>(begin / from);
        const int64_t firstEnd = int64_t(first + 1) * from;
        const uint32_t inFirst = static_cast<uint32_t>(std::min(end, firstEnd) - begin);
        result[static_cast<size_t>(i)] = {first, inFirst, static_cast<uint32_t>(to - inFirst)};
    }
    return result;
}

// Weighted sums of one output pixel: weight, alpha, colours times alpha, and
// plain colours (used where everything is transparent).
struct Sums {
    uint64_t weight = 0, alpha = 0;
    uint64_t premultiplied[3] = {0, 0, 0};
    uint64_t plain[3] = {0, 0, 0};

    void Add(const uint8_t* pixel, uint64_t w) {
        const uint64_t a = pixel[3];
        weight += w;
        alpha += w * a;
        for (int c = 0; c < 3; ++c) {
            premultiplied[c] += w * a * pixel[c];
            plain[c] += w * pixel[c];
        }
    }
    void Add(const Sums& row, uint64_t w) {
        weight += w * row.weight;
        alpha += w * row.alpha;
        for (int c = 0; c < 3; ++c) {
            premultiplied[c] += w * row.premultiplied[c];
            plain[c] += w * row.plain[c];
        }
    }
};

uint8_t RoundedRatio(uint64_t numerator, uint64_t denominator) {
    return static_cast<uint8_t>((2 * numerator + denominator) / (2 * denominator));
}

void Finish(const Sums& s, uint8_t* out) {
    for (int c = 0; c < 3; ++c)
        out[c] = s.alpha > 0 ? RoundedRatio(s.premultiplied[c], s.alpha) : RoundedRatio(s.plain[c], s.weight);
    out[3] = RoundedRatio(s.alpha, s.weight);
}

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
    const std::vector<Coverage> across = Coverages(width, outWidth);
    const std::vector<Coverage> down = Coverages(height, outHeight);
    // Each band of output rows reads the source rows that reach into it.
    RunInBands(static_cast<uint32_t>(outHeight), 8, [&](uint32_t firstRow, uint32_t endRow) {
        std::vector<Sums> rowSums(static_cast<size_t>(outWidth) + 1);
        std::vector<Sums> done(static_cast<size_t>(outWidth));
        for (uint32_t oy = firstRow; oy < endRow; ++oy) {
            std::fill(done.begin(), done.end(), Sums());
            // Source rows whose span reaches output row oy.
            const int32_t yBegin = static_cast<int32_t>(int64_t(oy) * height / outHeight);
            const int32_t yEnd =
                static_cast<int32_t>(std::min<int64_t>(height, (int64_t(oy + 1) * height + outHeight - 1) / outHeight));
            for (int32_t y = yBegin; y < yEnd; ++y) {
                const Coverage& v = down[static_cast<size_t>(y)];
                const uint64_t wy = v.first == int32_t(oy) ? v.inFirst : (v.first + 1 == int32_t(oy) ? v.inNext : 0);
                if (wy == 0) continue;
                std::fill(rowSums.begin(), rowSums.end(), Sums());
                const uint8_t* src = bgra + size_t(y) * size_t(width) * 4;
                for (int32_t x = 0; x < width; ++x) {
                    const Coverage& h = across[static_cast<size_t>(x)];
                    rowSums[static_cast<size_t>(h.first)].Add(src + size_t(x) * 4, h.inFirst);
                    if (h.inNext) rowSums[static_cast<size_t>(h.first) + 1].Add(src + size_t(x) * 4, h.inNext);
                }
                for (int32_t ox = 0; ox < outWidth; ++ox) done[static_cast<size_t>(ox)].Add(rowSums[ox], wy);
            }
            uint8_t* row = out + size_t(oy) * size_t(outWidth) * 4;
            for (int32_t ox = 0; ox < outWidth; ++ox) Finish(done[static_cast<size_t>(ox)], row + size_t(ox) * 4);
        }
    });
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

    std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[level.StoredSize ? level.StoredSize : 1]);
    const size_t pixelBytes = size_t(level.Width) * size_t(level.Height) * 4;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pixelBytes]);
    if (!stored || !pixels) return ThumbnailFailure::OutOfMemory;
    unFile file;
    if (!file.OpenExisting(path, 0x30)) return ThumbnailFailure::CannotOpen;
    if (!unTextureLoader::ReadStoredLevel(file, level, stored.get())) return ThumbnailFailure::NoLevel;
    file.Close();
    const uint32_t units = LevelDecodeUnits(directory.Header.Type, level.Height);
    RunInBands(units, 16, [&](uint32_t first, uint32_t end) {
        DecodeLevelInto(directory.Header, level.Width, level.Height, stored.get(), level.StoredSize, pixels.get(),
                        first, end);
    });

    int32_t width = 0, height = 0;
    ThumbnailSize(level.Width, level.Height, size, width, height);
    out.Width = width;
    out.Height = height;
    out.Bgra.resize(size_t(width) * size_t(height) * 4);
    AreaScale(pixels.get(), level.Width, level.Height, width, height, out.Bgra.data());
    return ThumbnailFailure::None;
}
