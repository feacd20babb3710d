#pragma once
// The container's fixed numbers, shared by the reader (codec/) and the
// writer (encoder/). Multi-byte values are little-endian in the file.
#include <cstdint>

namespace ContainerLayout {

// A 4-byte name as the 32-bit little-endian value the reader compares:
// the bytes "GGAT" give 0x54414747.
constexpr uint32_t FourCC(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
           uint32_t(uint8_t(name[3])) << 24;
}

// Tag block: marker, name, length L, body.
constexpr uint32_t TagMarker = FourCC("GGAT");
constexpr uint32_t TagAvgColor = FourCC("CGVA");   // 4-byte value: average colour (B, G, R, A bytes)
constexpr uint32_t TagAlphaFlag = FourCC("GALF");  // 4-byte value: alpha mode
constexpr uint32_t TagMaxColor = FourCC("CXAM");   // 4-byte value: maximum of each channel
constexpr uint32_t TagSwizzle = FourCC("ZIWS");    // 4 bytes: the source of each channel
constexpr uint32_t TagOffsets = FourCC("SFFO");    // L / 4 level positions
static_assert(TagMarker == 0x54414747 && TagAvgColor == 0x41564743 && TagAlphaFlag == 0x464C4147 &&
              TagMaxColor == 0x4D415843 && TagSwizzle == 0x5357495A && TagOffsets == 0x4F464653);
constexpr uint32_t TagHeaderBytes = 12;  // marker, name, length
// A block of another name longer than this ends the header.
constexpr uint32_t MaxSkippedTag = 127;
// Entries of "SFFO" the reader keeps (and the writer always writes).
constexpr int OffsetEntries = 16;

// "GALF" values.
constexpr uint32_t AlphaInterpolated = 1;  // alpha may be filtered
constexpr uint32_t AlphaCutOut = 2;        // alpha is 0 or 255 and must not be interpolated

constexpr int32_t MinHeaderFileSize = 32;  // the header is read only from files this long
constexpr uint16_t MaxPaletteSize = 256;
constexpr uint32_t PaletteEntryBytes = 3;

// Level record: width (2), height (2), stored size S (3), then S bytes.
constexpr int32_t LevelHeaderBytes = 7;
constexpr uint32_t MaxStoredSize = 0xFFFFFF;  // 24 bits
constexpr int32_t MaxLevelSide = 0xFFFF;
// A DXT level whose width field has this bit set is stored as one LZO1X
// stream; its width is the low 15 bits.
constexpr uint16_t LzoWidthFlag = 0x8000;
constexpr int32_t MaxLzoLevelSide = 0x7FFF;
// The end of a sequential level list: a record of width 0 (the reader stops
// at a side below 2), 6 bytes of zeros.
constexpr int32_t EndRecordBytes = 6;

}  // namespace ContainerLayout
