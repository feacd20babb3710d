#include "export/LevelRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

size_t RowBytes(const LevelRecord& level) { return size_t(std::max(level.Width, 0)) * 4; }

}  // namespace

LevelStatus LevelRows::Open(const unFile& file, const unTexture& header, const LevelRecord& level) {
    level_ = level;
    failed_ = false;
    outOfMemory_ = false;
    top_.reset();
    const LevelShape shape = ShapeOfLevel(header, level);
    // Bands of whole block rows, also for a level of one block row.
    const bool dxt = shape.Format && shape.Format->Storage == LevelStorage::DxtBlocks;
    step_ = dxt ? static_cast<int32_t>(shape.UnitRows) : 1;
    const bool lzss = shape.Format && shape.Format->Storage == LevelStorage::LzssPixels;
    if (!lzss || shape.AllZero || level.Width <= 0 || level.Height <= 0) {
        // Blocks read band by band (an LZO stream expanded here), or nothing
        // at all for a level that is 0 throughout.
        const LevelStatus status = reader_.Open(file, header, level, LevelAccess::Bands);
        blocks_ = status == LevelStatus::Ready && !reader_.Shape().AllZero && level.Width > 0 && level.Height > 0;
        madeRows_ = blocks_ ? level.Height : 0;
        return status;
    }
    // One LZSS stream: the rows it can reach, decoded by a reader of its own
    // that lets the stored bytes go once they are decoded.
    blocks_ = false;
    const uint64_t reached = std::min<uint64_t>(
        (shape.PixelsReached + uint64_t(level.Width) - 1) / uint64_t(level.Width), uint64_t(level.Height));
    madeRows_ = static_cast<int32_t>(reached);
    top_.reset(new (std::nothrow) uint8_t[std::max<size_t>(reached * RowBytes(level), 1)]);
    if (!top_) return LevelStatus::OutOfMemory;
    LevelRecord reachedLevel = level;
    reachedLevel.Height = madeRows_;
    LevelReader whole;
    const LevelStatus status = whole.Open(file, header, reachedLevel);
    if (status != LevelStatus::Ready) {
        top_.reset();
        return status;
    }
    whole.DecodeInto(top_.get(), 0, whole.Shape().Units);
    return LevelStatus::Ready;
}

uint8_t* LevelRows::Band(int32_t rows) {
    band_.resize(size_t(rows) * RowBytes(level_));
    return band_.data();
}

const uint8_t* LevelRows::Zeros(int32_t rows) {
    const size_t bytes = std::max<size_t>(size_t(rows) * RowBytes(level_), 1);
    if (zeroBytes_ < bytes) {
        // calloc: fresh pages of zeros cost nothing until written, and these
        // never are.
        zeros_.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
        zeroBytes_ = zeros_ ? bytes : 0;
    }
    return zeros_.get();
}

bool LevelRows::RowsAreZero(int32_t first, int32_t) const { return first >= madeRows_; }

const uint8_t* LevelRows::Rows(int32_t first, int32_t end) {
    if (failed_ || outOfMemory_ || first < 0 || end > level_.Height || first >= end) return nullptr;
    try {
        const uint8_t* rows = MakeRows(first, end);
        outOfMemory_ = rows == nullptr && !failed_;
        return rows;
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return nullptr;
    }
}

const uint8_t* LevelRows::MakeRows(int32_t first, int32_t end) {
    const size_t rowBytes = RowBytes(level_);
    if (first >= madeRows_) return Zeros(end - first);
    if (blocks_) {
        // Whole block rows: the last may reach past `end` only at the
        // level's bottom, where DecodeBand stops.
        const uint32_t unitRows = reader_.Shape().UnitRows;
        const uint32_t firstUnit = uint32_t(first) / unitRows;
        const uint32_t endUnit = (uint32_t(end) + unitRows - 1) / unitRows;
        uint8_t* band = Band(int32_t((endUnit - firstUnit) * unitRows));
        if (!reader_.DecodeBand(band, firstUnit, endUnit)) {
            failed_ = true;
            return nullptr;
        }
        return band;
    }
    if (end <= madeRows_) return top_.get() + size_t(first) * rowBytes;
    // The band where the stream's reach ends: its rows, then zeros.
    uint8_t* band = Band(end - first);
    const size_t made = size_t(madeRows_ - first) * rowBytes;
    std::memcpy(band, top_.get() + size_t(first) * rowBytes, made);
    std::memset(band + made, 0, size_t(end - first) * rowBytes - made);
    return band;
}

bool LevelRows::RowsHeld() {
    if (!failed_ && heldStill_ && !heldStill_()) failed_ = true;
    return !failed_;
}
