/*
 * Turns a level's stored bytes into pixels. ShapeOfLevel works out from the record how the level
 * splits into units, how many bytes its decoder takes and whether it is zero throughout. Open acts
 * on that shape and, where needed, reads and expands the bytes into an array taken from a
 * ByteArrays. DecodeInto and DecodeBand then only read this state, so Open must have returned
 * Ready before either is called. ReadLevelInto joins both steps for a whole level.
 */
#include "codec/LevelReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "codec/DxtDecoders.h"
#include "codec/Lzo1xExpand.h"

namespace {

class NewDeleteArrays final : public ByteArrays {
public:
    ByteArray Acquire(size_t bytes) override {
        // A request for 0 bytes still gets one, so null Data can only mean that memory was short.
        const size_t capacity = bytes > 0 ? bytes : 1;
        return {std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[capacity]), capacity};
    }
    // The array arrives by value, so it is freed when the parameter goes out of scope.
    void Recycle(ByteArray) override {}
};

// An LZSS stream's flag byte serves 8 items, and an item of 2 bytes copies
// at most 18: no stream gives more than 9 bytes for each of its own.
constexpr uint64_t LzssMaxExpansion = 9;

bool IsDxt(const PixelFormat* format) { return format && format->Storage == LevelStorage::DxtBlocks; }

// Reads `count` bytes at `position` of the file; false when it holds fewer.
bool ReadExactly(const unFile& file, uint8_t* to, uint64_t count, uint64_t position) {
    if (count == 0) return true;
    // The count must fit the int32_t that ReadAt is given; a larger one is refused before the cast
    // could change it.
    if (count > uint64_t(INT32_MAX) || position > uint64_t(INT32_MAX)) return false;
    return file.ReadAt(to, static_cast<int32_t>(count), int64_t(position)) == static_cast<int32_t>(count);
}

}  // namespace

ByteArrays& PlainByteArrays() {
    static NewDeleteArrays arrays;
    return arrays;
}

LevelShape ShapeOfLevel(const unTexture& header, const LevelRecord& level) {
    LevelShape shape;
    shape.Format = FindPixelFormat(header.Type);
    // Negative sides count as 0, so the product below cannot wrap to a huge pixel count.
    const int32_t width = std::max(level.Width, 0), height = std::max(level.Height, 0);
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    const bool dxt = IsDxt(shape.Format);
    shape.Units = dxt ? DxtBlockRows(height) : 1;
    shape.UnitRows = dxt ? 4 : uint32_t(height);
    shape.UnitBytes = level.StoredSize;
    if (dxt) {
        const bool dxt5 = header.Type == TextureType::DXT5;
        if (level.Compression == LevelCompression::Lzo) {
            // The stream must give one of the counts the decoder takes; the
            // larger (whole blocks) bounds the expansion.
            shape.UnitBytes = DxtWholeBlockBytes(dxt5, width, height);
            // A 6 x 6 DXT1 level may take 18 bytes or, as whole blocks, 2 x 2 x 8 = 32. Testing
            // the smaller count refuses only streams too short for either.
            const uint64_t smallest = dxt5 ? pixels : pixels / 2;
            shape.ImpossibleStream = smallest > Lzo1xMaxExpansion(level.StoredSize);
            // A stream of the wrong count does not make the level zero, as it does for plain DXT
            // bytes: Open reports BadStream.
            shape.AllZero = pixels == 0;
        } else {
            shape.AllZero = !DxtSizeDecodes(dxt5, width, height, level.StoredSize);
        }
        shape.PixelsReached = shape.AllZero ? 0 : pixels;
    } else if (!shape.Format) {
        shape.AllZero = true;  // a code that names no format writes no pixel
    } else {
        // 100 stored bytes give at most 900; with a format UnitBytes of 4 they reach 225 pixels,
        // or fewer if the level has fewer.
        const uint64_t reach = uint64_t(level.StoredSize) * LzssMaxExpansion / shape.Format->UnitBytes;
        shape.PixelsReached = std::min(pixels, reach);
        shape.AllZero = shape.PixelsReached == 0;
    }
    return shape;
}

bool StoredBytesFillLevel(const unTexture& header, const LevelRecord& level, int64_t fileSize) {
    const uint64_t pixels = uint64_t(std::max(level.Width, 0)) * uint64_t(std::max(level.Height, 0));
    if (pixels == 0) return true;
    if (fileSize < 0 || uint64_t(level.DataPosition) + level.StoredSize > uint64_t(fileSize)) return false;
    const LevelShape shape = ShapeOfLevel(header, level);
    if (!shape.Format || shape.AllZero || shape.ImpossibleStream) return false;
    // A DXT level that passed the line above reaches all its pixels, so this comparison decides
    // only for LZSS streams.
    return shape.PixelsReached >= pixels;
}

LevelReader::~LevelReader() { Release(); }

// Leaves the reader empty, so a later call or the destructor hands nothing back twice. The
// ByteArrays must outlive the reader.
void LevelReader::Release() {
    if (bytes_.Data && arrays_) arrays_->Recycle(std::move(bytes_));
    bytes_ = ByteArray();
}

LevelStatus LevelReader::Open(const unFile& file, const unTexture& header, const LevelRecord& level, LevelAccess access,
                              ByteArrays& arrays) {
    // Must come before arrays_ is replaced, or an array from an earlier Open would go back to the
    // wrong ByteArrays.
    Release();
    // The file and header are kept by pointer and must outlive the decoding; the record is copied.
    file_ = &file;
    header_ = &header;
    level_ = level;
    arrays_ = &arrays;
    shape_ = ShapeOfLevel(header, level);
    bandsFromFile_ = false;

    // Nothing of a level that is zero throughout is read: no rule lets its
    // bytes change a pixel.
    if (shape_.AllZero && level.Compression != LevelCompression::Lzo) return LevelStatus::Ready;
    if (shape_.ImpossibleStream) return LevelStatus::BadStream;

    const uint64_t stored = level.StoredSize;
    if (uint64_t(level.DataPosition) + stored > uint64_t(INT32_MAX)) return LevelStatus::NotReadable;

    // A DXT level without pixels comes here too: its stream must still expand without error, to
    // exactly 0 bytes.
    if (level.Compression == LevelCompression::Lzo) {
        ByteArray compressed = arrays.Acquire(stored);
        if (!compressed.Data) return LevelStatus::OutOfMemory;
        if (!ReadExactly(file, compressed.Data.get(), stored, level.DataPosition)) {
            arrays.Recycle(std::move(compressed));
            return LevelStatus::NotReadable;
        }
        // The whole-block count is the larger of the two the decoder takes, so a stream that
        // overruns this array fits neither.
        bytes_ = arrays.Acquire(shape_.UnitBytes);
        if (!bytes_.Data) {
            arrays.Recycle(std::move(compressed));
            return LevelStatus::OutOfMemory;
        }
        size_t produced = 0;
        const LzoStatus status =
            Lzo1xExpand(compressed.Data.get(), stored, bytes_.Data.get(), shape_.UnitBytes, produced);
        // Handed back before the result is judged, so the failure path below has only bytes_ to
        // release.
        arrays.Recycle(std::move(compressed));
        const bool dxt5 = header.Type == TextureType::DXT5;
        // Exactly a count the blocks may have: w x h / 2 (or w x h), or whole
        // blocks; nothing at all for a level without pixels.
        const bool counted =
            shape_.UnitBytes == 0 ? produced == 0 : DxtSizeDecodes(dxt5, level.Width, level.Height, produced);
        if (status != LzoStatus::Ok || !counted) {
            Release();
            return LevelStatus::BadStream;
        }
        // Replaces the bound with the count the stream gave: InputFor passes it on as the size,
        // which tells the two block layouts apart.
        shape_.UnitBytes = produced;
        return LevelStatus::Ready;
    }

    if (access == LevelAccess::Bands && IsDxt(shape_.Format)) {
        // Each band reads its own blocks; the file must still hold them all.
        if (uint64_t(level.DataPosition) + stored > uint64_t(std::max(file.Size(), 0))) return LevelStatus::NotReadable;
        bandsFromFile_ = true;
        return LevelStatus::Ready;
    }

    // Bands access also ends here for a format that is not DXT, since its stream decodes in one
    // piece.
    bytes_ = arrays.Acquire(stored);
    if (!bytes_.Data) return LevelStatus::OutOfMemory;
    if (!ReadExactly(file, bytes_.Data.get(), stored, level.DataPosition)) {
        Release();
        return LevelStatus::NotReadable;
    }
    return LevelStatus::Ready;
}

LevelDecodeInput LevelReader::InputFor(const uint8_t* bytes, bool zeroed) const {
    LevelDecodeInput input;
    input.Bytes = bytes;
    // The whole level's count, even when bytes holds a single band: the block layout is judged
    // from it.
    input.Size = static_cast<uint32_t>(shape_.UnitBytes);
    input.Width = level_.Width;
    input.Height = level_.Height;
    input.AlphaFlag = static_cast<uint8_t>(header_->AlphaFlag & 0xFF);
    input.Palette = header_->Palette.get();
    input.PaletteSize = header_->Palette ? header_->PaletteSize : 0;
    input.PixelsZeroed = zeroed;
    return input;
}

void LevelReader::DecodeInto(uint8_t* pixels, uint32_t firstUnit, uint32_t endUnit, bool zeroed) const {
    endUnit = std::min(endUnit, shape_.Units);
    if (firstUnit >= endUnit || level_.Width <= 0 || level_.Height <= 0) return;
    // Unit 3 of a 256-wide DXT level starts at 3 x 4 x 256 x 4 = 12288 bytes.
    DecodeUnits(pixels + size_t(firstUnit) * shape_.UnitRows * size_t(level_.Width) * 4, firstUnit, endUnit, zeroed);
}

void LevelReader::DecodeUnits(uint8_t* band, uint32_t firstUnit, uint32_t endUnit, bool zeroed) const {
    const size_t rowBytes = size_t(level_.Width) * 4;
    if (!shape_.Format || (shape_.AllZero && IsDxt(shape_.Format))) {
        if (!zeroed) {
            // The last unit may be cut short: at height 10, unit 2 alone gives min(12, 10) - 8 = 2
            // rows, so the clearing stays inside the band.
            const size_t rows = std::min<size_t>(size_t(endUnit) * shape_.UnitRows, size_t(level_.Height)) -
                                size_t(firstUnit) * shape_.UnitRows;
            std::memset(band, 0, rows * rowBytes);
        }
        return;
    }
    const uint8_t* bytes = bytes_.Data.get();
    if (IsDxt(shape_.Format)) {
        // bytes_ holds the whole level, but the decoder expects the band's own bytes first, so the
        // pointer moves to them.
        uint64_t offset = 0, length = 0;
        if (DxtBandBytes(header_->Type == TextureType::DXT5, level_.Width, level_.Height,
                         static_cast<uint32_t>(shape_.UnitBytes), firstUnit, endUnit, offset, length))
            bytes += offset;
    }
    shape_.Format->Decode(InputFor(bytes, zeroed), band, firstUnit, endUnit);
}

bool LevelReader::DecodeBand(uint8_t* band, uint32_t firstUnit, uint32_t endUnit) const {
    endUnit = std::min(endUnit, shape_.Units);
    if (firstUnit >= endUnit || level_.Width <= 0 || level_.Height <= 0) return true;
    if (!bandsFromFile_) {
        DecodeUnits(band, firstUnit, endUnit, false);
        return true;
    }
    uint64_t offset = 0, length = 0;
    // The result needs no check: Open sets bandsFromFile_ only for a level whose size decodes as
    // blocks.
    DxtBandBytes(header_->Type == TextureType::DXT5, level_.Width, level_.Height,
                 static_cast<uint32_t>(shape_.UnitBytes), firstUnit, endUnit, offset, length);
    // Each thread keeps a buffer of a few block rows' bytes, in its cache.
    thread_local std::vector<uint8_t> stored;
    try {
        // Shrinking a vector keeps its capacity, so later bands on this thread allocate only when
        // they need more than any before.
        stored.resize(std::max<uint64_t>(length, 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The file may have become shorter since Open checked its size, so each band can still fail
    // here.
    if (!ReadExactly(*file_, stored.data(), length, uint64_t(level_.DataPosition) + offset)) return false;
    shape_.Format->Decode(InputFor(stored.data(), false), band, firstUnit, endUnit);
    return true;
}

LevelStatus ReadLevelInto(const unFile& file, const unTexture& header, const LevelRecord& level, uint8_t* pixels,
                          const BandRunner& bands, ByteArrays& arrays, bool zeroed) {
    LevelReader reader;
    const LevelStatus status = reader.Open(file, header, level, LevelAccess::Whole, arrays);
    if (status != LevelStatus::Ready) return status;
    const uint32_t units = reader.Shape().Units;
    // 16 DXT block rows: 64 pixel rows, 1 MiB of a 4096-wide level per band.
    constexpr uint32_t MinBandUnits = 16;
    // One unit, as for LZSS, or a DXT level of up to 64 rows is not worth splitting and stays on
    // the caller's thread.
    if (!bands || units <= MinBandUnits) {
        reader.DecodeInto(pixels, 0, units, zeroed);
    } else {
        // The work refers to this function's reader and arguments, so the runner must finish every
        // band before it returns.
        bands(units, MinBandUnits,
              [&](uint32_t begin, uint32_t end) { reader.DecodeInto(pixels, begin, end, zeroed); });
    }
    return LevelStatus::Ready;
}

const char* LevelStatusText(LevelStatus status) {
    switch (status) {
        case LevelStatus::Ready: return "";
        case LevelStatus::NotReadable: return "cannot read the level";
        case LevelStatus::BadStream: return "broken LZO stream";
        case LevelStatus::OutOfMemory: return "out of memory";
    }
    // Reached only by a value outside the enum.
    return "";
}
