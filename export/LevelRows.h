#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "codec/LevelReader.h"
#include "export/PictureRows.h"

// A stored level handed to a file writer band by band (PictureRows), so
// that an export costs what the file holds, not what the level claims:
// - a level that is 0 throughout by the rules (a DXT level whose byte count
//   fits no rule) is given as zero bands, and nothing of it is decoded;
// - a DXT level is decoded a band of block rows at a time, from its blocks
//   read at their place in the file, or from its LZO stream, expanded once;
// - an LZSS level is one stream: the rows its bytes can reach are decoded
//   whole, once, and the rows past them are given as zero bands.
// Every band holds exactly the bytes the full load gives those rows.
class LevelRows final : public PictureRows {
public:
    LevelRows() = default;
    LevelRows(const LevelRows&) = delete;
    LevelRows& operator=(const LevelRows&) = delete;

    // Gets `level` of `header` ready, reading from `file`, which stays open
    // and unmoved as long as bands are asked for. Ready, or why the level
    // cannot be given (LevelReader::Open's reasons; OutOfMemory also when
    // the decoded rows of an LZSS level cannot be allocated).
    LevelStatus Open(const unFile& file, const unTexture& header, const LevelRecord& level);

    // What RowsHeld asks before the writer commits: whether the file held
    // still while it was read. Without one, RowsHeld is true.
    void SetHeldCheck(std::function<bool()> heldStill) { heldStill_ = std::move(heldStill); }

    // A band could not be read (its bytes were gone) or RowsHeld was false.
    bool Failed() const { return failed_; }
    // A band's buffer could not be allocated (Rows gave null).
    bool OutOfMemory() const { return outOfMemory_; }

    int32_t Width() const override { return level_.Width; }
    int32_t Height() const override { return level_.Height; }
    int32_t RowStep() const override { return step_; }
    const uint8_t* Rows(int32_t first, int32_t end) override;
    bool RowsAreZero(int32_t first, int32_t end) const override;
    bool RowsHeld() override;

private:
    // Zero rows for a band of `rows` rows.
    const uint8_t* Zeros(int32_t rows);
    uint8_t* Band(int32_t rows);
    const uint8_t* MakeRows(int32_t first, int32_t end);

    LevelReader reader_;
    LevelRecord level_;
    bool blocks_ = false;             // a DXT level decoded band by band
    int32_t step_ = 1;                // 4 for block rows
    int32_t madeRows_ = 0;            // rows that may hold a byte other than 0
    std::unique_ptr<uint8_t[]> top_;  // an LZSS level's rows up to madeRows_
    std::vector<uint8_t> band_;
    struct FreeBytes {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<uint8_t[], FreeBytes> zeros_;  // from calloc
    size_t zeroBytes_ = 0;
    std::function<bool()> heldStill_;
    bool failed_ = false;
    bool outOfMemory_ = false;
};
