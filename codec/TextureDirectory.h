#pragma once
#include <cstdint>

#include "codec/unTexture.h"

// Where one stored level lies in its file, read from its 7-byte record
// without reading or decoding its stored bytes.
struct LevelRecord {
    int32_t Width = 0;          // 0..65535
    int32_t Height = 0;         // 0..65535
    uint32_t StoredSize = 0;    // S, 0..2^24 - 1
    uint32_t DataPosition = 0;  // file position of the first stored byte
};

// A texture's header and the records of its levels: what a full load (mode 0)
// would read, short of decoding. Levels are decoded one at a time, when they
// are needed (codec/LevelDecoder.h).
struct TextureDirectory {
    // Type, tag values, MipOffsets/HasOffsets and palette as the header
    // reader leaves them; MipCount -1 and no levels.
    unTexture Header;
    // The levels a mode-0 load holds when memory is not short: the reading
    // stops at the same record, for the same reasons, whatever the memory.
    int32_t LevelCount = 0;
    LevelRecord Levels[MaxMipmaps];
};

// Copies the header fields and palette of `from` into `to`; its levels are
// left as they are.
void CopyTextureHeader(const unTexture& from, unTexture& to);
