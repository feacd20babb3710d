#pragma once
#include <cstdint>
#include <string>

#include "codec/TextureDirectory.h"
#include "codec/unTexture.h"

// One level of a texture decoded on its own, from the records LoadDirectory
// read: what a caller that shows or writes a single level needs, without
// decoding the others.

enum class LevelLoad {
    Loaded,
    CannotOpen,   // the file cannot be opened (a missing file is not created)
    NotReadable,  // the file no longer holds the level's stored bytes
    BadStream,    // its LZO stream is broken or does not give the level's blocks
    OutOfMemory,  // the stored bytes or the pixels could not be allocated
};

// Reads level `index` (below directory.LevelCount) of the texture at `path`
// and decodes it into level: Width, Height and a new BGRA Data, the very
// pixels a full load gives that level. On any other outcome than Loaded,
// level is left as it was.
LevelLoad LoadLevel(const std::string& path, const TextureDirectory& directory, int32_t index, unMipmap& level);
