#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "codec/LevelReader.h"
#include "codec/TextureDirectory.h"
#include "codec/TexturePtr.h"
#include "platform/BufferPool.h"
#include "platform/FileStamp.h"

// A texture as the viewer shows it (its header and decoded first level), read
// with one open of the file into pooled buffers: the stored bytes are read
// straight into one, the level is decoded straight into another, DXT in bands
// of block rows on every core.
struct TopLevelRead {
    // What unTextureLoader::Load(path, 1) gives for the file, field for field
    // and byte for byte: null when the file cannot be opened (a missing file
    // is never created), MipCount 0 with no level when the first level cannot
    // be read, else MipCount 1.
    TexturePtr Texture;
    // Bytes of the array behind Texture->Mipmaps[0]->Data (at least its
    // 4 x Width x Height), to give it back to the pool.
    size_t PixelCapacity = 0;
    // The records of every level of the file, as a full load would read them
    // with unlimited memory; nothing of them beyond the first is decoded.
    std::vector<LevelRecord> Levels;
    // The header's tag blocks in file order, and the file's length in bytes
    // when it was opened (-1: it could not be opened).
    std::vector<HeaderTag> Tags;
    int64_t FileSize = -1;
    // Why the file could not be opened (None when it was).
    FileRefusal Refusal = FileRefusal::None;
    // Why the first level is missing when the file opened and has a level
    // record: NotReadable, BadStream or OutOfMemory; Ready otherwise.
    LevelStatus TopStatus = LevelStatus::Ready;
    // The file as it was read, and whether it stayed so until the reading
    // ended (a file written to meanwhile is not stable).
    FileStamp Stamp;
    bool Stable = false;
    // The read stopped before the level because `admit` declined it.
    bool Declined = false;
};

// Whether a level is decoded into an array known to hold zeros: when its
// stored bytes reach fewer pixels than it has (or none, for a level zero by
// the rules), the rest is left as zero pages that take no memory.
bool DecodesIntoZeros(const LevelShape& shape, const LevelRecord& level);

// Asked once the level records are known, before the stored bytes are read:
// the bytes the decoded first level needs. False stops the read (Declined).
using LevelAdmission = std::function<bool(size_t pixelBytes)>;

TopLevelRead ReadTopLevel(const std::string& path, BufferPool& pool, const LevelAdmission& admit = {});

// Releases the read texture, its pixel array back into `pool`.
void ReleaseToPool(TopLevelRead& read, BufferPool& pool);

// Bytes of a width x height BGRA level: 4 x width x height, at least 1.
size_t LevelPixelBytes(const LevelRecord& level);
