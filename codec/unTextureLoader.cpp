#include "codec/unTextureLoader.h"

#include <cstring>
#include <new>

#include "codec/ContainerLayout.h"
#include "codec/LevelReader.h"
#include "codec/PixelFormats.h"
#include "codec/TextureTypes.h"

namespace {

using namespace ContainerLayout;

// Reads a little-endian value of `bytes` bytes; false on a short read. Bytes
// the file does not supply read as 0.
bool ReadLE(unFile& file, int bytes, uint32_t& value) {
    uint8_t raw[4] = {0, 0, 0, 0};
    const int32_t got = file.Read(raw, bytes);
    value = raw[0] | (uint32_t(raw[1]) << 8) | (uint32_t(raw[2]) << 16) | (uint32_t(raw[3]) << 24);
    return got == bytes;
}

struct LevelHeader {
    uint32_t Width = 0, Height = 0, Size = 0;
    LevelCompression Compression = LevelCompression::None;
};

// The width field of a DXT level with its top bit set gives the width in
// its low 15 bits and marks the stored bytes as one LZO1X stream; every
// other type keeps the whole field.
LevelHeader WithWidthField(uint16_t type, uint32_t field) {
    LevelHeader h;
    h.Width = field;
    h.Compression = IsDxtType(type) ? LevelCompression::None : LevelCompression::Lzss;
    if (IsDxtType(type) && (field & LzoWidthFlag) != 0) {
        h.Width = field & ~uint32_t(LzoWidthFlag);
        h.Compression = LevelCompression::Lzo;
    }
    return h;
}

LevelHeader ParseLevelHeader(uint16_t type, const uint8_t raw[LevelHeaderBytes]) {
    LevelHeader h = WithWidthField(type, raw[0] | (uint32_t(raw[1]) << 8));
    h.Height = raw[2] | (uint32_t(raw[3]) << 8);
    h.Size = raw[4] | (uint32_t(raw[5]) << 8) | (uint32_t(raw[6]) << 16);
    return h;
}

bool LevelTooLarge(uint32_t width, uint32_t height) { return int64_t(width) * height > MaxLevelPixels; }

}  // namespace

bool unTextureLoader::OpenFile(const std::string& path) {
    // Read access; the sharing bits of 0x30 have no meaning here.
    return CreateMissing ? File.Open(path, 0x30) : File.OpenExisting(path, 0x30);
}

unTexture* unTextureLoader::Load(const std::string& path, int32_t mode) {
    if (!OpenFile(path)) {
        Texture = nullptr;
        return nullptr;
    }
    return LoadOpened(mode);
}

unTexture* unTextureLoader::Load(const uint8_t* bytes, int32_t size, int32_t mode) {
    File.OpenMemory(bytes, size);
    return LoadOpened(mode);
}

unTexture* unTextureLoader::LoadOpened(int32_t mode) {
    Texture = new unTexture();
    switch (mode) {
        case 0:
            ReadHeader();
            ReadMipmaps(MaxMipmaps);
            break;
        case 1:
            ReadHeader();
            ReadMipmaps(1);
            break;
        case 2: ReadHeader(); break;
        default: break;
    }
    File.Close();
    return Texture;
}

bool unTextureLoader::LoadDirectory(const std::string& path, TextureDirectory& directory) {
    ResetTexture(directory.Header);
    directory.LevelCount = 0;
    if (!OpenFile(path)) return false;
    ReadDirectoryOpened(directory);
    return true;
}

bool unTextureLoader::LoadDirectory(const uint8_t* bytes, int32_t size, TextureDirectory& directory) {
    ResetTexture(directory.Header);
    directory.LevelCount = 0;
    File.OpenMemory(bytes, size);
    ReadDirectoryOpened(directory);
    return true;
}

void unTextureLoader::ReadDirectoryOpened(TextureDirectory& directory) {
    unTexture* const kept = Texture;
    Texture = &directory.Header;
    directory.Tags.clear();
    directory.FileSize = File.Size();
    TagsRead = &directory.Tags;
    ReadHeader();
    TagsRead = nullptr;
    directory.LevelCount = ReadLevelRecords(MaxMipmaps, directory.Levels);
    Texture = kept;
    File.Close();
}

bool unTextureLoader::ReadStoredLevel(unFile& file, const LevelRecord& level, uint8_t* stored) {
    if (level.DataPosition > uint32_t(INT32_MAX)) return false;
    if (file.Seek(static_cast<int32_t>(level.DataPosition), 0) < 0) return false;
    // A level's stored size is at most 2^24 - 1, so one read asks for it all.
    return level.StoredSize == 0 ||
           file.Read(stored, static_cast<int32_t>(level.StoredSize)) == static_cast<int32_t>(level.StoredSize);
}

void unTextureLoader::ReadHeader() {
    unTexture& t = *Texture;
    if (File.Size() < MinHeaderFileSize) return;

    uint32_t code = 0;
    ReadLE(File, 2, code);
    if (TextureType::IsStoredType(static_cast<uint16_t>(code))) {
        t.Type = static_cast<uint16_t>(code);
    } else {
        File.Seek(0, 0);
        t.Type = TextureType::Palette;
    }

    // Every pass reads at least 12 bytes and never moves backwards, so the
    // loop ends on every file.
    for (;;) {
        const int32_t at = TagsRead ? File.Seek(0, 1) : 0;
        uint32_t marker = 0;
        if (!ReadLE(File, 4, marker) || marker != TagMarker) break;
        uint32_t name = 0, length = 0;
        // Noted as far as the file holds it; Complete turns true once the
        // block has been read as far as the reader needs it.
        HeaderTag* tag = nullptr;
        if (TagsRead) {
            TagsRead->push_back(HeaderTag{});
            tag = &TagsRead->back();
            tag->Position = static_cast<uint32_t>(at);
            tag->Complete = false;
        }
        if (!ReadLE(File, 4, name)) return;
        if (tag) tag->Name = name;
        if (!ReadLE(File, 4, length)) return;
        if (tag) tag->Length = length;
        switch (name) {
            case TagAvgColor:
            case TagAlphaFlag:
            case TagMaxColor:
            case TagSwizzle: {
                // Shorter than its value (or negative as a signed distance): it
                // would move backwards, so it ends the header like an oversized block.
                if (length < 4 || length > INT32_MAX) return;
                uint32_t value = 0;
                if (!ReadLE(File, 4, value)) return;
                if (name == TagAvgColor) t.AvgColor = value;
                else if (name == TagAlphaFlag) t.AlphaFlag = value;
                else if (name == TagMaxColor) t.MaxColor = value;
                else t.Swizzle = value;
                if (tag) {
                    tag->HasValue = true;
                    tag->Value = value;
                    tag->Complete = true;
                }
                if (File.Seek(static_cast<int32_t>(length - 4), 1) < 0) return;
                break;
            }
            case TagOffsets: {
                const uint32_t count = length >> 2;
                t.HasOffsets = 1;
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t position = 0;
                    if (!ReadLE(File, 4, position)) return;
                    if (i < MaxMipmaps) t.MipOffsets[i] = position;
                    // A length field may claim a billion entries; only those read are kept.
                    if (tag) tag->Offsets.push_back(position);
                }
                if (tag) tag->Complete = true;
                break;
            }
            default:
                if (tag) tag->Complete = length <= MaxSkippedTag;
                if (length > MaxSkippedTag) return;
                if (File.Seek(static_cast<int32_t>(length), 1) < 0) return;
                break;
        }
    }

    File.Seek(-2, 1);
    if (t.Type != TextureType::Palette) return;

    File.Seek(-2, 1);
    uint32_t count = 0;
    ReadLE(File, 2, count);
    t.PaletteSize = static_cast<uint16_t>(count);
    if (t.PaletteSize > MaxPaletteSize) {
        t.PaletteSize = 0;
        t.Type = TextureType::None;
        return;
    }
    // Entries a cut-short file does not supply stay 0.
    const int32_t paletteBytes = t.PaletteSize * 3;
    t.Palette.reset(new uint8_t[paletteBytes > 0 ? paletteBytes : 1]());
    if (paletteBytes > 0) {
        const int32_t got = File.Read(t.Palette.get(), paletteBytes);
        if (got > 0 && got < paletteBytes) std::memset(t.Palette.get() + got, 0, paletteBytes - got);
    }
    uint32_t skipped = 0;
    ReadLE(File, 4, skipped);
}

int32_t unTextureLoader::ReadLevelRecords(int32_t maxCount, LevelRecord levels[MaxMipmaps]) {
    const unTexture& t = *Texture;
    if (maxCount > MaxMipmaps) maxCount = MaxMipmaps;
    int32_t i = 0;

    auto record = [&](const LevelHeader& h, int64_t dataPosition) -> bool {
        if (LevelTooLarge(h.Width, h.Height)) return false;
        levels[i].Width = static_cast<int32_t>(h.Width);
        levels[i].Height = static_cast<int32_t>(h.Height);
        levels[i].StoredSize = h.Size;
        levels[i].DataPosition = static_cast<uint32_t>(dataPosition);
        levels[i].Compression = h.Compression;
        ++i;
        return true;
    };

    if (t.HasOffsets) {
        while (i < maxCount && t.MipOffsets[i] != 0) {
            const uint32_t position = t.MipOffsets[i];
            if (position > uint32_t(INT32_MAX)) break;  // beyond any seekable position
            if (File.Seek(static_cast<int32_t>(position), 0) < 0) break;
            uint8_t raw[LevelHeaderBytes];
            if (File.Read(raw, LevelHeaderBytes) != LevelHeaderBytes) break;
            const LevelHeader h = ParseLevelHeader(t.Type, raw);
            // Refuse sizes the file cannot hold before anything is allocated for them.
            if (int64_t(position) + LevelHeaderBytes + h.Size > File.Size()) break;
            if (!record(h, int64_t(position) + LevelHeaderBytes)) break;
        }
        return i;
    }

    const int64_t fileLength = File.Size();
    int64_t p = File.Seek(0, 1);
    if (p < 0) return i;
    while (p < fileLength && i < maxCount) {
        uint32_t field = 0, height = 0, size = 0;
        ReadLE(File, 2, field);
        p += 2;
        LevelHeader h = WithWidthField(t.Type, field);
        if (h.Width < 2) break;  // the real width, also for an LZO level
        ReadLE(File, 2, height);
        p += 2;
        if (height < 2) break;
        ReadLE(File, 3, size);
        p += 3;
        if (p + size > fileLength) break;
        h.Height = height;
        h.Size = size;
        if (!record(h, p)) break;
        p += size;
        // p never exceeds the file length here, so the seek stays in range.
        if (File.Seek(static_cast<int32_t>(p), 0) < 0) break;
    }
    return i;
}

void unTextureLoader::ReadMipmaps(int32_t maxCount) {
    unTexture& t = *Texture;
    t.MipCount = 0;
    LevelRecord levels[MaxMipmaps];
    const int32_t count = ReadLevelRecords(maxCount, levels);
    for (int32_t i = 0; i < count; ++i) {
        const LevelRecord& level = levels[i];
        // The records were refused above MaxLevelPixels, so this cannot overflow.
        const int64_t bytes = int64_t(level.Width) * level.Height * 4;
        std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]);
        // A level that cannot be read in full, or whose LZO stream is broken,
        // ends the reading; the levels before it stay.
        if (!pixels || ReadLevelInto(File, t, level, pixels.get()) != LevelStatus::Ready) return;
        auto mip = std::make_unique<unMipmap>();
        mip->Width = level.Width;
        mip->Height = level.Height;
        mip->Data = std::move(pixels);
        t.Mipmaps[i] = std::move(mip);
        ++t.MipCount;
    }
}
