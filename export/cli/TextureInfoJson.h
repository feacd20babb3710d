#pragma once
#include <string>

#include "codec/TextureDirectory.h"

// The line `info --json` prints for one texture: one JSON object, ended by
// '\n', holding
// - "path" (and "pathHex" when it is not valid UTF-8, see JsonText.h),
//   "format", "paletteSize" and "fileSize" (bytes);
// - "tags": every tag block of the header in file order, each with "name"
//   (its 4 bytes as stored, "nameHex" beside it when they are not valid
//   UTF-8), "length" (L as stored) and what it means where that is known:
//   "colour" for "CGVA" and "CXAM" as "#AARRGGBB" (the stored bytes are
//   blue, green, red, alpha: the little-endian value in 8 upper-case hex
//   digits), "alphaMode" for "GALF" ("interpolated" for 1, "cut-out" for 2,
//   alpha that must not be interpolated, else the number), "channelSources"
//   for "ZIWS" (its 4 stored bytes in file order, as numbers) and
//   "levelPositions" for "SFFO" (every position it holds, as numbers);
//   "cutShort": true when the file ends before the block does (a name,
//   length or value the file does not hold is left out);
// - "levels": each with "width" and "height" (the real sides: an LZO
//   level's width field without its top bit), "storedSize" (the level's
//   bytes in the file) and "compression" ("lzo", "lzss" or "none").
std::string TextureInfoJson(const std::string& path, const TextureDirectory& directory);
