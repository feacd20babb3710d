#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "codec/TextureDirectory.h"
#include "codec/unFile.h"
#include "codec/unTexture.h"

// Decodes the stored bytes of `level` into `pixels` (4 x Width x Height
// bytes), DXT in bands of block rows on every core: exactly the bytes that
// DecodeMipmap gives the level, for the header's Type, AlphaFlag and palette.
void DecodeLevelInBands(const unTexture& header, const LevelRecord& level, const uint8_t* stored, uint8_t* pixels);

// Why a level could not be read.
enum class LevelReadFailure { None, NoSuchLevel, FileChanged, Unreadable, OutOfMemory };

// A few words for the status bar ("file changed on disk").
const char* LevelReadFailureText(LevelReadFailure failure);

// Reads the stored bytes of `level` from the open `file` and decodes them
// into a new level (Width and Height from the record). Null with `failure`
// set when the bytes are no longer all in the file (Unreadable) or memory
// runs short (OutOfMemory). A level with a side of 0 gets a 1-byte array.
std::unique_ptr<unMipmap> ReadLevel(unFile& file, const unTexture& header, const LevelRecord& level,
                                    LevelReadFailure& failure);
