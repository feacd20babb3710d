#pragma once
// How the codec reports failure: through its results only. Load returns null,
// LoadDirectory and unFile false (or -1), when a file cannot be opened or read;
// a file shorter than a header, or a palette count above 256, leaves Type 0;
// reading stops at the first level that is short, too large or cannot be
// allocated, so MipCount counts the levels read and Mipmaps[0] may be null.
// No messages and no exceptions (small allocations aside: std::bad_alloc).
#include <cstdint>
#include <string>
#include <vector>

#include "codec/TextureDirectory.h"
#include "codec/unFile.h"
#include "codec/unTexture.h"

// Reads a texture file into a new unTexture.
// Modes: 0 header and up to 16 levels, 1 header and first level, 2 header only.
class unTextureLoader {
public:
    // Returns the new texture (also kept in Texture), or null when the file
    // cannot be opened. The caller owns the returned texture.
    unTexture* Load(const std::string& path, int32_t mode);

    unFile File;
    unTexture* Texture = nullptr;
    // When false, a path where no file exists fails to open like any file
    // that cannot be opened, instead of being created empty.
    bool CreateMissing = true;
    // While set, ReadHeader appends each tag block it meets here.
    std::vector<HeaderTag>* TagsRead = nullptr;

    // Reads the header and the level records of the file at `path` into
    // `directory`, decoding nothing. False when the file cannot be opened;
    // `directory` is then a new header with no levels. Texture is left as it
    // was.
    bool LoadDirectory(const std::string& path, TextureDirectory& directory);

    // As Load and LoadDirectory, on a file's contents already in memory
    // (size bytes at `bytes`, which must outlive the call); they never fail
    // to open.
    unTexture* Load(const uint8_t* bytes, int32_t size, int32_t mode);
    bool LoadDirectory(const uint8_t* bytes, int32_t size, TextureDirectory& directory);

    // Reads the stored bytes of `level` from the open `file` into `stored`
    // (level.StoredSize bytes). False when the file no longer holds them all.
    static bool ReadStoredLevel(unFile& file, const LevelRecord& level, uint8_t* stored);

    void ReadHeader();
    void ReadMipmaps(int32_t maxCount);
    // The records of up to maxCount levels from the current position (or the
    // "SFFO" positions), with every stop rule of ReadMipmaps that the records
    // alone decide; the stored bytes are skipped. Returns the count.
    int32_t ReadLevelRecords(int32_t maxCount, LevelRecord levels[MaxMipmaps]);
    // Sets mip->Data from the level's stored bytes; leaves it null only when
    // the buffers cannot be allocated.
    void DecodeMipmap(unMipmap* mip, const uint8_t* data, uint32_t size);

private:
    bool OpenFile(const std::string& path);
    // The rest of Load and LoadDirectory once File is open; both close it.
    unTexture* LoadOpened(int32_t mode);
    void ReadDirectoryOpened(TextureDirectory& directory);
};
