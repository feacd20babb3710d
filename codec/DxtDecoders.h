#pragma once
#include <cstdint>
#include <memory>

// 5:6:5 colour to blue (bits 0-7), green (8-15), red (16-23); channels are
// expanded by 8.22 / 4.04 truncated, so a full channel becomes 254.
uint32_t Rgb565To888(uint16_t value);

// Both return a new width x height BGRA buffer, or null when the level is
// larger than MaxLevelPixels or cannot be allocated. The stored bytes decode
// when their count is width x height / 2 (DXT1) or width x height (DXT5), or
// the level's whole 4 x 4 blocks (DxtWholeBlockBytes), which are then cropped
// to its sides; any other count gives an all-zero buffer. Pixels no stored
// block covers are 0.
// flag != 0 lets DXT1 blocks with c0 <= c1 use the three-colour mode.
std::unique_ptr<uint8_t[]> DecodeDXT1(const uint8_t* data, uint8_t flag, int32_t width, int32_t height, uint32_t size);
std::unique_ptr<uint8_t[]> DecodeDXT5(const uint8_t* data, int32_t width, int32_t height, uint32_t size);

// Block rows of a DXT level of the given height: (height + 3) / 4.
uint32_t DxtBlockRows(int32_t height);

// Bytes of a level's whole blocks: ceil(width / 4) x ceil(height / 4) x 8
// (DXT1) or x 16 (DXT5); 0 for a level with a side of 0.
uint64_t DxtWholeBlockBytes(bool dxt5, int32_t width, int32_t height);

// True when `size` stored bytes decode as blocks (see DecodeDXT1): a level
// whose count fits neither rule, or with a side of 0, is all zero.
bool DxtSizeDecodes(bool dxt5, int32_t width, int32_t height, uint64_t size);

// Write the pixel rows of block rows [firstBlockRow, endBlockRow) into `out`,
// the whole level's width x height x 4 buffer, with exactly the bytes that
// DecodeDXT1 / DecodeDXT5 give those rows. Other rows are not touched, so
// disjoint bands of one level may be decoded at the same time.
void DecodeDXT1Rows(const uint8_t* data, uint8_t flag, int32_t width, int32_t height, uint32_t size, uint8_t* out,
                    uint32_t firstBlockRow, uint32_t endBlockRow);
void DecodeDXT5Rows(const uint8_t* data, int32_t width, int32_t height, uint32_t size, uint8_t* out,
                    uint32_t firstBlockRow, uint32_t endBlockRow);

// Where the stored bytes of block rows [firstBlockRow, endBlockRow) lie in
// a DXT1 (dxt5 false) or DXT5 level's stored bytes: [offset, offset + length).
// False, with both 0, when `size` does not decode as blocks (DxtSizeDecodes); such a
// level decodes to zeros without reading a byte.
bool DxtBandBytes(bool dxt5, int32_t width, int32_t height, uint32_t size, uint32_t firstBlockRow, uint32_t endBlockRow,
                  uint64_t& offset, uint64_t& length);

// As DecodeDXT1Rows / DecodeDXT5Rows, from `data`, the band's own stored
// bytes as DxtBandBytes places them (not read when it returns false), into
// `band`: a buffer of just those rows, its start being pixel row
// 4 * firstBlockRow (rows past the level's height are not written). A
// caller that takes a level band by band needs the whole level neither
// stored nor decoded. With `zeroed`, the band holds zeros already and pixels
// no block covers are left as they are.
void DecodeDXT1Band(const uint8_t* data, uint8_t flag, int32_t width, int32_t height, uint32_t size, uint8_t* band,
                    uint32_t firstBlockRow, uint32_t endBlockRow, bool zeroed = false);
void DecodeDXT5Band(const uint8_t* data, int32_t width, int32_t height, uint32_t size, uint8_t* band,
                    uint32_t firstBlockRow, uint32_t endBlockRow, bool zeroed = false);
