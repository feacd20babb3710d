#pragma once
#include <cstdint>
#include <memory>

#include "codec/LevelReader.h"
#include "codec/TextureDirectory.h"
#include "codec/unFile.h"
#include "codec/unTexture.h"

// Runs the bands of a level's decoding on every core (RunInBands).
const BandRunner& EveryCore();

// Why a level could not be read.
enum class LevelReadFailure { None, NoSuchLevel, FileChanged, Unreadable, BadStream, OutOfMemory };

// A few words for the status bar ("file changed on disk").
const char* LevelReadFailureText(LevelReadFailure failure);

// The failure a reading status stands for (None for Ready).
LevelReadFailure FailureOf(LevelStatus status);

// Reads `level` from the open `file` and decodes it into a new level (Width
// and Height from the record), DXT in bands on every core. Null with
// `failure` set when the bytes are no longer all in the file (Unreadable),
// its LZO stream is broken (BadStream) or memory runs short (OutOfMemory).
// A level with a side of 0 gets a 1-byte array.
std::unique_ptr<unMipmap> ReadLevel(const unFile& file, const unTexture& header, const LevelRecord& level,
                                    LevelReadFailure& failure);
