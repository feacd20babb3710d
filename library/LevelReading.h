#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "codec/LevelReader.h"
#include "codec/TextureDirectory.h"
#include "codec/unFile.h"
#include "codec/unTexture.h"
#include "platform/BufferPool.h"
#include "platform/FileStamp.h"

// Runs the bands of a level's decoding on every core (RunInBands).
const BandRunner& EveryCore();

// Why a level could not be read.
enum class LevelReadFailure { None, NoSuchLevel, FileChanged, Unreadable, BadStream, OutOfMemory, Dropped };

// A few words for the status bar ("file changed on disk").
const char* LevelReadFailureText(LevelReadFailure failure);

// The failure a reading status stands for (None for Ready).
LevelReadFailure FailureOf(LevelStatus status);

// Asked between bands of a decode: false stops it (the level is no longer
// wanted). Called on any of the decoding threads, several at once.
using StillWanted = std::function<bool()>;

// Reads `level` from the open `file` and decodes it into a new level (Width
// and Height from the record), DXT in bands on every core. Its array comes
// from `pool` (a large one in huge pages, so that its first touch costs few
// faults) and is the caller's to free with delete[]. Null with
// `failure` set when the bytes are no longer all in the file (Unreadable),
// its LZO stream is broken (BadStream), memory runs short (OutOfMemory) or
// `stillWanted` said no (Dropped). A level with a side of 0 gets a 1-byte
// array. Pixels the stored bytes cannot reach are zero pages, neither
// written nor resident (DecodesIntoZeros), so a level of a few bytes that
// claims 16384 x 16384 costs what its bytes describe.
std::unique_ptr<unMipmap> ReadLevel(const unFile& file, const unTexture& header, const LevelRecord& level,
                                    BufferPool& pool, LevelReadFailure& failure, const StillWanted& stillWanted = {});

// ReadLevel of the file at `path`, while it is still the file stamped
// `stamp` when it is opened; FileChanged when it is not (or is gone).
std::unique_ptr<unMipmap> ReadLevelOfFile(const std::string& path, const FileStamp& stamp, const unTexture& header,
                                          const LevelRecord& level, BufferPool& pool, LevelReadFailure& failure,
                                          const StillWanted& stillWanted = {});
