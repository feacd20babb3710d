#include "encoder/TextureFileWriter.h"

#include <cstdio>
#include <stdexcept>

#include "codec/ContainerLayout.h"
#include "codec/PixelFormats.h"
#include "codec/TextureTypes.h"
#include "codec/unTexture.h"

namespace {

namespace Layout = ContainerLayout;

// Appends little-endian numbers to a growing byte buffer.
class ByteWriter {
public:
    void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U24(uint32_t v) {
        U16(v);
        U8(v >> 16);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void Bytes(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    void Reserve(size_t n) { bytes_.reserve(n); }

    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Buffer() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

uint32_t NameValue(const std::string& name) { return Layout::FourCC({name[0], name[1], name[2], name[3], '\0'}); }

bool IsValueTag(const std::string& name) {
    const uint32_t v = NameValue(name);
    return v == Layout::TagAvgColor || v == Layout::TagAlphaFlag || v == Layout::TagMaxColor || v == Layout::TagSwizzle;
}

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

void Validate(const TextureFile& file) {
    const bool palette = file.Type == TextureType::Palette;
    if (!palette && !TextureType::IsStoredType(file.Type))
        throw std::invalid_argument("texture file: unknown type code " + Hex(file.Type));
    if (!palette && !file.Palette.empty())
        throw std::invalid_argument("texture file: a palette belongs only to palette textures");
    if (file.Palette.size() % Layout::PaletteEntryBytes != 0)
        throw std::invalid_argument("texture file: palette bytes are not a whole number of 3-byte entries");
    if (file.Palette.size() / Layout::PaletteEntryBytes > Layout::MaxPaletteSize)
        throw std::invalid_argument("texture file: palette of " + std::to_string(file.Palette.size() / 3) +
                                    " entries, at most 256");

    for (const TagBlock& tag : file.Tags) {
        if (tag.Name.size() != 4)
            throw std::invalid_argument("texture file: tag name \"" + tag.Name + "\" is not 4 bytes");
        if (NameValue(tag.Name) == Layout::TagOffsets)
            throw std::invalid_argument("texture file: level offsets are written through levelOffsets");
        if (IsValueTag(tag.Name) && tag.Body.size() < 4)
            throw std::invalid_argument("texture file: tag " + tag.Name + " needs a 4-byte value");
        if (!IsValueTag(tag.Name) && tag.Body.size() > Layout::MaxSkippedTag)
            throw std::invalid_argument("texture file: tag " + tag.Name + " body of " +
                                        std::to_string(tag.Body.size()) + " bytes, at most 127");
    }

    if (file.Levels.empty()) throw std::invalid_argument("texture file: no levels");
    if (file.Levels.size() > size_t(Layout::OffsetEntries))
        throw std::invalid_argument("texture file: " + std::to_string(file.Levels.size()) + " levels, at most 16");
    static_assert(Layout::OffsetEntries == MaxMipmaps);
    const int32_t minDimension = file.LevelOffsets ? 0 : 2;
    for (size_t i = 0; i < file.Levels.size(); ++i) {
        const StoredLevel& level = file.Levels[i];
        const std::string which = "texture file: level " + std::to_string(i);
        if (level.Width < minDimension || level.Height < minDimension || level.Width > Layout::MaxLevelSide ||
            level.Height > Layout::MaxLevelSide)
            throw std::invalid_argument(which + " is " + std::to_string(level.Width) + "x" +
                                        std::to_string(level.Height) + ", outside " + std::to_string(minDimension) +
                                        "..65535" + (file.LevelOffsets ? "" : " (below 2 ends the level list)"));
        if (level.Lzo && (level.Width > Layout::MaxLzoLevelSide || !IsDxtType(file.Type)))
            throw std::invalid_argument(which + ": only DXT levels up to 32767 wide are stored as LZO");
        if (level.Bytes.size() > Layout::MaxStoredSize)
            throw std::invalid_argument(which + " stores " + std::to_string(level.Bytes.size()) +
                                        " bytes, more than the 24-bit size field holds");
    }
}

size_t HeaderSize(const TextureFile& file) {
    size_t size = file.Type == TextureType::Palette ? 0 : 2;
    for (const TagBlock& tag : file.Tags) size += Layout::TagHeaderBytes + tag.Body.size();
    if (file.LevelOffsets) size += Layout::TagHeaderBytes + 4 * Layout::OffsetEntries;
    size += 2;
    if (file.Type == TextureType::Palette) size += file.Palette.size() + 4;
    return size;
}

void WriteTag(ByteWriter& out, uint32_t name, const std::vector<uint8_t>& body) {
    out.U32(Layout::TagMarker);
    out.U32(name);
    out.U32(static_cast<uint32_t>(body.size()));
    out.Bytes(body);
}

}  // namespace

TagBlock ValueTag(const std::string& name, uint32_t value) {
    return TagBlock{name, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
}

std::vector<uint8_t> WriteTextureFile(const TextureFile& file) {
    Validate(file);
    const bool palette = file.Type == TextureType::Palette;

    // Level positions follow from the sizes alone, so the offsets block is
    // written final on the first pass.
    std::vector<uint32_t> positions;
    uint64_t at = HeaderSize(file);
    for (const StoredLevel& level : file.Levels) {
        if (at > uint64_t(INT32_MAX))
            throw std::invalid_argument("texture file: a level starts beyond the 2 GiB the loader can seek");
        positions.push_back(static_cast<uint32_t>(at));
        at += Layout::LevelHeaderBytes + level.Bytes.size();
    }

    ByteWriter out;
    out.Reserve(at + Layout::EndRecordBytes);
    if (!palette) out.U16(file.Type);
    for (const TagBlock& tag : file.Tags) WriteTag(out, NameValue(tag.Name), tag.Body);
    if (file.LevelOffsets) {
        ByteWriter body;
        for (size_t i = 0; i < size_t(Layout::OffsetEntries); ++i) body.U32(i < positions.size() ? positions[i] : 0);
        WriteTag(out, Layout::TagOffsets, body.Buffer());
    }
    out.U16(static_cast<uint32_t>(file.Palette.size() / Layout::PaletteEntryBytes));
    if (palette) {
        out.Bytes(file.Palette);
        out.U32(0);
    }
    for (const StoredLevel& level : file.Levels) {
        out.U16(static_cast<uint32_t>(level.Width) | (level.Lzo ? Layout::LzoWidthFlag : 0u));
        out.U16(static_cast<uint32_t>(level.Height));
        out.U24(static_cast<uint32_t>(level.Bytes.size()));
        out.Bytes(level.Bytes);
    }
    if (file.EndRecord)
        for (int32_t i = 0; i < Layout::EndRecordBytes; ++i) out.U8(0);
    while (out.Size() < size_t(Layout::MinHeaderFileSize)) out.U8(0);
    return std::move(out.Buffer());
}
