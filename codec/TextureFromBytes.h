#pragma once
// The small entry point for other programs (image plugins, loaders): a
// texture file's bytes, already in memory, to the BGRA pixels of one level.
// Plain C++ with no state between calls; it starts no thread unless asked
// and has stopped every thread it started when it returns.
#include <cstddef>
#include <cstdint>

constexpr int TextureMaxLevels = 16;

// What the header and level records say, without decoding a level.
struct TextureLevels {
    uint16_t Type = 0;  // 0: no usable format
    uint16_t PaletteSize = 0;
    int32_t Count = 0;  // levels whose records could be read, top level first
    struct Size {
        int32_t Width = 0;
        int32_t Height = 0;
    } Levels[TextureMaxLevels];
};

// Reads the header and level records of the texture in bytes[0, size).
// True when the bytes are a texture this codec reads: a format is named (a
// stored type code, or a palette header of at most 256 entries) and at least
// one level record is there. A PNG, a JPEG or a file under 32 bytes is not.
// Type and PaletteSize are filled also when false. A file whose tag blocks
// end within its first TextureHeaderBytes bytes gets the same Type from those
// bytes alone, so Type 0 there rules it out without reading the rest.
bool ReadTextureLevels(const uint8_t* bytes, size_t size, TextureLevels& levels);

// What a program reads first to rule a file out: room for hundreds of tag
// blocks (a few written by the game's tools) and a palette of 256 entries.
constexpr size_t TextureHeaderBytes = 64 * 1024;

enum class TextureDecode {
    Decoded,
    NotATexture,     // ReadTextureLevels is false
    NoSuchLevel,     // index is not below Count
    BufferTooSmall,  // bgraBytes is below Width x Height x 4 of the level
    Unreadable,      // the level's stored bytes are not all there
    BadStream,       // its LZO stream is broken
    OutOfMemory,     // a buffer for its stored bytes could not be allocated
};

// Qt 6's own limit on one picture's bytes (QImageReader's allocation limit
// as it comes); GdkPixbuf and Qt 5 have none.
constexpr uint64_t HostPictureLimitBytes = uint64_t(256) << 20;

// Whether a program should make a picture of level `index` of the texture in
// bytes[0, size): its stored bytes, as these bytes hold them, can fill it
// (StoredBytesFillLevel), or its Width x Height x 4 bytes are at most
// limitBytes (a host's usual limit). A few bytes claiming a huge level would
// otherwise cost the host the whole level's memory for pixels the file never
// held. False also for a non-texture or a missing level.
bool LevelWorthAPicture(const uint8_t* bytes, size_t size, int32_t index, uint64_t limitBytes = HostPictureLimitBytes);

// A short English text for a result ("not a texture", ...).
const char* TextureDecodeText(TextureDecode result);

// Decodes level `index` of the texture in bytes[0, size) into `bgra`:
// Width x Height pixels of 4 bytes (blue, green, red, straight alpha), rows
// top down with no gaps, exactly what the viewer and the converter decode.
// `threads` above 1 lets a large level be decoded on up to that many threads,
// started for this call and joined before it returns; 1 uses the caller's
// thread alone. Nothing is allocated for the pixels: the caller's buffer is
// written, and only on Decoded is it all written.
TextureDecode DecodeTextureLevel(const uint8_t* bytes, size_t size, int32_t index, uint8_t* bgra, size_t bgraBytes,
                                 unsigned threads = 1);
