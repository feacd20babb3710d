#include "codec/unTextureLoader.h"

#include <cstring>
#include <new>

#include "codec/TextureTypes.h"

namespace {

constexpr uint32_t TagMarker = 0x54414747;     // "GGAT"
constexpr uint32_t TagAvgColor = 0x41564743;   // "CGVA"
constexpr uint32_t TagAlphaFlag = 0x464C4147;  // "GALF"
constexpr uint32_t TagMaxColor = 0x4D415843;   // "CXAM"
constexpr uint32_t TagSwizzle = 0x5357495A;    // "ZIWS"
constexpr uint32_t TagOffsets = 0x4F464653;    // "SFFO"
constexpr uint32_t MaxSkippedTag = 127;
constexpr uint16_t MaxPaletteSize = 256;
constexpr int32_t MinHeaderFileSize = 32;
constexpr int32_t LevelHeaderBytes = 7;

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
};

LevelHeader ParseLevelHeader(const uint8_t raw[LevelHeaderBytes]) {
    LevelHeader h;
    h.Width = raw[0] | (uint32_t(raw[1]) << 8);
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
    unTexture* const kept = Texture;
    Texture = &directory.Header;
    ReadHeader();
    directory.LevelCount = ReadLevelRecords(MaxMipmaps, directory.Levels);
    Texture = kept;
    File.Close();
    return true;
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
        uint32_t marker = 0;
        if (!ReadLE(File, 4, marker) || marker != TagMarker) break;
        uint32_t name = 0, length = 0;
        if (!ReadLE(File, 4, name) || !ReadLE(File, 4, length)) return;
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
                }
                break;
            }
            default:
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
            const LevelHeader h = ParseLevelHeader(raw);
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
        uint32_t width = 0, height = 0, size = 0;
        ReadLE(File, 2, width);
        p += 2;
        if (width < 2) break;
        ReadLE(File, 2, height);
        p += 2;
        if (height < 2) break;
        ReadLE(File, 3, size);
        p += 3;
        if (p + size > fileLength) break;
        if (!record(LevelHeader{width, height, size}, p)) break;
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
        std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[level.StoredSize ? level.StoredSize : 1]);
        if (!stored || !ReadStoredLevel(File, level, stored.get())) return;
        auto mip = std::make_unique<unMipmap>();
        mip->Width = level.Width;
        mip->Height = level.Height;
        DecodeMipmap(mip.get(), stored.get(), level.StoredSize);
        if (!mip->Data) return;
        t.Mipmaps[i] = std::move(mip);
        ++t.MipCount;
    }
}
