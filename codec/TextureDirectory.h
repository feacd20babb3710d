#pragma once
#include <cstdint>
#include <vector>

#include "codec/unTexture.h"

// How a level's stored bytes are kept in the file.
enum class LevelCompression : uint8_t {
    None,  // DXT blocks as they are
    Lzss,  // the pixels of every format other than DXT
    Lzo,   // DXT blocks in one LZO1X stream (the width field's top bit)
};

// Where one stored level lies in its file, read from its 7-byte record
// without reading or decoding its stored bytes.
struct LevelRecord {
    int32_t Width = 0;          // 0..65535; the low 15 bits of the field for an LZO level
    int32_t Height = 0;         // 0..65535
    uint32_t StoredSize = 0;    // S, 0..2^24 - 1
    uint32_t DataPosition = 0;  // file position of the first stored byte
    LevelCompression Compression = LevelCompression::None;
};

// One tag block of the header as the reader met it, in file order.
struct HeaderTag {
    uint32_t Name = 0;      // the 4 name bytes as a little-endian value ("CGVA" is 0x41564743)
    uint32_t Length = 0;    // L as stored
    uint32_t Position = 0;  // of its "GGAT" marker
    // The first 4 bytes of the body of "CGVA", "GALF", "CXAM" and "ZIWS".
    bool HasValue = false;
    uint32_t Value = 0;
    std::vector<uint32_t> Offsets;  // every position of "SFFO", also past the 16 kept
    // The file held the block up to where the reader needed it.
    bool Complete = true;
};

// A texture's header and the records of its levels: what a full load (mode 0)
// would read, short of decoding. Levels are decoded one at a time, when they
// are needed (codec/LevelReader.h). A level may still prove unreadable then:
// an LZO stream is checked only when it is expanded.
struct TextureDirectory {
    // Type, tag values, MipOffsets/HasOffsets and palette as the header
    // reader leaves them; MipCount -1 and no levels.
    unTexture Header;
    // The records the reading found, up to the one where it stopped for a
    // reason the records alone decide.
    int32_t LevelCount = 0;
    LevelRecord Levels[MaxMipmaps];
    // The tag blocks, in file order, and the file's length in bytes.
    std::vector<HeaderTag> Tags;
    int64_t FileSize = 0;
};

// Copies the header fields and palette of `from` into `to`; its levels are
// left as they are.
void CopyTextureHeader(const unTexture& from, unTexture& to);
