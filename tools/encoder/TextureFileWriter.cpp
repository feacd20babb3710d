#include "tools/encoder/TextureFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "codec/TextureTypes.h"
#include "tools/encoder/ByteWriter.h"

namespace sample_encoder {
namespace {

constexpr size_t MaxLevels = 16;
constexpr size_t OffsetEntries = 16;
constexpr size_t MaxPaletteEntries = 256;
constexpr uint32_t MaxSkippedTagBody = 127;
constexpr uint32_t MaxStoredSize = 0xFFFFFF;
constexpr int32_t MaxDimension = 0xFFFF;
constexpr size_t MinFileSize = 32;
constexpr size_t TagHeaderBytes = 12;
constexpr size_t LevelHeaderBytes = 7;

bool IsValueTag(const std::string& name) {
    return name == "CGVA" || name == "GALF" || name == "CXAM" || name == "ZIWS";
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
    if (file.Palette.size() % 3 != 0)
        throw std::invalid_argument("texture file: palette bytes are not a whole number of 3-byte entries");
    if (file.Palette.size() / 3 > MaxPaletteEntries)
        throw std::invalid_argument("texture file: palette of " + std::to_string(file.Palette.size() / 3) +
                                    " entries, at most 256");

    for (const TagBlock& tag : file.Tags) {
        if (tag.Name.size() != 4)
            throw std::invalid_argument("texture file: tag name \"" + tag.Name + "\" is not 4 bytes");
        if (tag.Name == "SFFO")
            throw std::invalid_argument("texture file: level offsets are written through levelOffsets");
        if (IsValueTag(tag.Name) && tag.Body.size() < 4)
            throw std::invalid_argument("texture file: tag " + tag.Name + " needs a 4-byte value");
        if (!IsValueTag(tag.Name) && tag.Body.size() > MaxSkippedTagBody)
            throw std::invalid_argument("texture file: tag " + tag.Name + " body of " +
                                        std::to_string(tag.Body.size()) + " bytes, at most 127");
    }

    if (file.Levels.empty()) throw std::invalid_argument("texture file: no levels");
    if (file.Levels.size() > MaxLevels)
        throw std::invalid_argument("texture file: " + std::to_string(file.Levels.size()) + " levels, at most 16");
    const int32_t minDimension = file.LevelOffsets ? 0 : 2;
    for (size_t i = 0; i < file.Levels.size(); ++i) {
        const StoredLevel& level = file.Levels[i];
        const std::string which = "texture file: level " + std::to_string(i);
        if (level.Width < minDimension || level.Height < minDimension || level.Width > MaxDimension ||
            level.Height > MaxDimension)
            throw std::invalid_argument(which + " is " + std::to_string(level.Width) + "x" +
                                        std::to_string(level.Height) + ", outside " + std::to_string(minDimension) +
                                        "..65535" + (file.LevelOffsets ? "" : " (below 2 ends the level list)"));
        if (level.Lzo && (level.Width > 0x7FFF || (file.Type != TextureType::DXT1 && file.Type != TextureType::DXT5)))
            throw std::invalid_argument(which + ": only DXT levels up to 32767 wide are stored as LZO");
        if (level.Bytes.size() > MaxStoredSize)
            throw std::invalid_argument(which + " stores " + std::to_string(level.Bytes.size()) +
                                        " bytes, more than the 24-bit size field holds");
    }
}

size_t HeaderSize(const TextureFile& file) {
    size_t size = file.Type == TextureType::Palette ? 0 : 2;
    for (const TagBlock& tag : file.Tags) size += TagHeaderBytes + tag.Body.size();
    if (file.LevelOffsets) size += TagHeaderBytes + 4 * OffsetEntries;
    size += 2;
    if (file.Type == TextureType::Palette) size += file.Palette.size() + 4;
    return size;
}

void WriteTag(ByteWriter& out, const std::string& name, const std::vector<uint8_t>& body) {
    out.Text("GGAT");
    out.Text(name);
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
        at += LevelHeaderBytes + level.Bytes.size();
    }

    ByteWriter out;
    if (!palette) out.U16(file.Type);
    for (const TagBlock& tag : file.Tags) WriteTag(out, tag.Name, tag.Body);
    if (file.LevelOffsets) {
        ByteWriter body;
        for (size_t i = 0; i < OffsetEntries; ++i) body.U32(i < positions.size() ? positions[i] : 0);
        WriteTag(out, "SFFO", body.Buffer());
    }
    out.U16(static_cast<uint32_t>(file.Palette.size() / 3));
    if (palette) {
        out.Bytes(file.Palette);
        out.U32(0);
    }
    for (const StoredLevel& level : file.Levels) {
        out.U16(static_cast<uint32_t>(level.Width) | (level.Lzo ? 0x8000u : 0u));
        out.U16(static_cast<uint32_t>(level.Height));
        out.U24(static_cast<uint32_t>(level.Bytes.size()));
        out.Bytes(level.Bytes);
    }
    while (out.Size() < MinFileSize) out.U8(0);
    return std::move(out.Buffer());
}

void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    if (std::fclose(f.release()) != 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace sample_encoder
