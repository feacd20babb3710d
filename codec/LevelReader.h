#pragma once
// The one way a stored level becomes pixels: its stored bytes are read from
// the file (or a file's bytes in memory), an LZO level is expanded and
// checked, and the format's decoder writes the pixels into a buffer the
// caller gives, whole or in bands, on as many threads as the caller runs.
// Everything that reads a level (the full load, the texture model, levels on
// demand, thumbnails, the converter, other programs' plugins) goes through
// here, so a storage rule lands in one place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "codec/PixelFormats.h"
#include "codec/TextureDirectory.h"
#include "codec/unFile.h"

enum class LevelStatus {
    Ready,        // the level can be decoded
    NotReadable,  // the file no longer holds the level's stored bytes
    BadStream,    // an LZO stream that is not LZO1X, or does not expand to the level's blocks
    OutOfMemory,  // a buffer for the level's bytes could not be allocated
};

// An array and the count of bytes it holds (at least the count asked for).
struct ByteArray {
    std::unique_ptr<uint8_t[]> Data;
    size_t Capacity = 0;
};

// Where a reader's byte arrays come from and go back to; the default is
// plain new[] and delete[]. Acquire gives Data null when memory is short and
// must not throw. Both may be called from any thread.
class ByteArrays {
public:
    virtual ~ByteArrays() = default;
    virtual ByteArray Acquire(size_t bytes) = 0;
    virtual void Recycle(ByteArray array) = 0;
};
ByteArrays& PlainByteArrays();

enum class LevelAccess {
    Whole,  // every byte the decoder needs is read (and expanded) by Open
    // Decoded band by band into small buffers (DecodeBand): a DXT level whose
    // bands have bytes of their own reads each band's bytes when it is
    // decoded, so the level is never held whole.
    Bands,
};

// What a level's record and header tell before a byte of it is read.
struct LevelShape {
    const PixelFormat* Format = nullptr;  // null: the type names no format (every pixel 0)
    uint32_t Units = 0;                   // DXT block rows, else 1
    uint32_t UnitRows = 0;                // pixel rows per unit: 4, else the height
    // The bytes the decoder reads: the stored size, or for an LZO level the
    // count its blocks take (w x h / 2 or w x h, whichever its stream gives,
    // or its whole blocks).
    uint64_t UnitBytes = 0;
    // Every pixel is 0 by the rules, whatever the bytes hold: a DXT level
    // whose byte count fits no rule, a type that names no format.
    bool AllZero = false;
    // Pixels from the top that the stored bytes can reach at most; the rest
    // are 0 (an LZSS stream of a few bytes for a large level).
    uint64_t PixelsReached = 0;
    // An LZO level whose stream is too short to hold its blocks.
    bool ImpossibleStream = false;
};
LevelShape ShapeOfLevel(const unTexture& header, const LevelRecord& level);

// Whether the stored bytes of `level`, as a file of `fileSize` bytes holds
// them, can give every one of its pixels, judged from its record alone:
// they must lie whole in the file, and DXT blocks must be a count the rules
// decode (else the level is 0 throughout), an LZO stream must be able to
// expand to its blocks (Lzo1xMaxExpansion), an LZSS stream must reach its
// last pixel (9 bytes for each stored byte at most). A level without pixels
// is filled; one whose type names no format is not.
bool StoredBytesFillLevel(const unTexture& header, const LevelRecord& level, int64_t fileSize);

class LevelReader {
public:
    LevelReader() = default;
    ~LevelReader();
    LevelReader(const LevelReader&) = delete;
    LevelReader& operator=(const LevelReader&) = delete;

    // Gets the level of `header` at `level` ready to decode from `file`,
    // which stays open and unmoved (positional reads) as long as bands read
    // from it. The level must not exceed MaxLevelPixels. Arrays come from
    // `arrays` and go back to it when the reader ends.
    LevelStatus Open(const unFile& file, const unTexture& header, const LevelRecord& level,
                     LevelAccess access = LevelAccess::Whole, ByteArrays& arrays = PlainByteArrays());

    const LevelShape& Shape() const { return shape_; }

    // Writes units [firstUnit, endUnit) into `pixels`, the whole level's
    // Width x Height x 4 bytes: exactly the bytes a full load gives them.
    // Disjoint units may be decoded at the same time. With `zeroed`, the
    // buffer holds zeros already and pixels the bytes do not reach are left.
    void DecodeInto(uint8_t* pixels, uint32_t firstUnit, uint32_t endUnit, bool zeroed = false) const;

    // As DecodeInto, into `band`: the rows of units [firstUnit, endUnit)
    // alone, from the first row of unit firstUnit (rows past the level's
    // height are not written). False only when a band read from the file
    // finds its bytes gone. Any thread, several at once.
    bool DecodeBand(uint8_t* band, uint32_t firstUnit, uint32_t endUnit) const;

private:
    LevelDecodeInput InputFor(const uint8_t* bytes, bool zeroed) const;
    // Units [firstUnit, endUnit), within the level, into `band` (their rows).
    void DecodeUnits(uint8_t* band, uint32_t firstUnit, uint32_t endUnit, bool zeroed) const;
    void Release();

    const unFile* file_ = nullptr;
    const unTexture* header_ = nullptr;
    LevelRecord level_;
    LevelShape shape_;
    ByteArrays* arrays_ = nullptr;
    ByteArray bytes_;             // the units' bytes, when read at Open
    bool bandsFromFile_ = false;  // DecodeBand reads each band's bytes itself
};

// Runs work(begin, end) over bands covering [0, count), each at least
// minBand long, on as many threads as the runner has; null runs them all on
// the caller's thread. The codec starts no thread of its own.
using BandRunner =
    std::function<void(uint32_t count, uint32_t minBand, const std::function<void(uint32_t, uint32_t)>& work)>;

// Open (Whole), then DecodeInto over every unit through `bands`: the level
// decoded into `pixels` (Width x Height x 4 bytes).
LevelStatus ReadLevelInto(const unFile& file, const unTexture& header, const LevelRecord& level, uint8_t* pixels,
                          const BandRunner& bands = {}, ByteArrays& arrays = PlainByteArrays(), bool zeroed = false);

// The words a status is reported with: "", "cannot read the level", "broken
// LZO stream", "out of memory".
const char* LevelStatusText(LevelStatus status);
