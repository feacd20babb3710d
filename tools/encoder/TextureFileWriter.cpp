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
    const bool palette = file.type == TextureType::Palette;
    if (!palette && !TextureType::IsStoredType(file.type))
        throw std::invalid_argument("texture file: unknown type code " + Hex(file.type));
    if (!palette && !file.palette.empty())
        throw std::invalid_argument("texture file: a palette belongs only to palette textures");
    if (file.palette.size() % 3 != 0)
        throw std::invalid_argument("texture file: palette bytes are not a whole number of 3-byte entries");
    if (file.palette.size() / 3 > MaxPaletteEntries)
        throw std::invalid_argument("texture file: palette of " + std::to_string(file.palette.size() / 3) +
                                    " entries, at most 256");

    for (const TagBlock& tag : file.tags) {
        if (tag.name.size() != 4)
            throw std::invalid_argument("texture file: tag name \"" + tag.name + "\" is not 4 bytes");
        if (tag.name == "SFFO")
            throw std::invalid_argument("texture file: level offsets are written through levelOffsets");
        if (IsValueTag(tag.name) && tag.body.size() < 4)
            throw std::invalid_argument("texture file: tag " + tag.name + " needs a 4-byte value");
        if (!IsValueTag(tag.name) && tag.body.size() > MaxSkippedTagBody)
            throw std::invalid_argument("texture file: tag " + tag.name + " body of " +
                                        std::to_string(tag.body.size()) + " bytes, at most 127");
    }

    if (file.levels.empty()) throw std::invalid_argument("texture file: no levels");
    if (file.levels.size() > MaxLevels)
        throw std::invalid_argument("texture file: " + std::to_string(file.levels.size()) + " levels, at most 16");
    const int32_t minDimension = file.levelOffsets ? 0 : 2;
    for (size_t i = 0; i < file.levels.size(); ++i) {
        const StoredLevel& level = file.levels[i];
        const std::string which = "texture file: level " + std::to_string(i);
        if (level.width < minDimension || level.height < minDimension || level.width > MaxDimension ||
            level.height > MaxDimension)
            throw std::invalid_argument(which + " is " + std::to_string(level.width) + "x" +
                                        std::to_string(level.height) + ", outside " + std::to_string(minDimension) +
                                        "..65535" + (file.levelOffsets ? "" : " (below 2 ends the level list)"));
        if (level.bytes.size() > MaxStoredSize)
            throw std::invalid_argument(which + " stores " + std::to_string(level.bytes.size()) +
                                        " bytes, more than the 24-bit size field holds");
    }
}

size_t HeaderSize(const TextureFile& file) {
    size_t size = file.type == TextureType::Palette ? 0 : 2;
    for (const TagBlock& tag : file.tags) size += TagHeaderBytes + tag.body.size();
    if (file.levelOffsets) size += TagHeaderBytes + 4 * OffsetEntries;
    size += 2;
    if (file.type == TextureType::Palette) size += file.palette.size() + 4;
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
    const bool palette = file.type == TextureType::Palette;

    // Level positions follow from the sizes alone, so the offsets block is
    // written final on the first pass.
    std::vector<uint32_t> positions;
    uint64_t at = HeaderSize(file);
    for (const StoredLevel& level : file.levels) {
        if (at > uint64_t(INT32_MAX))
            throw std::invalid_argument("texture file: a level starts beyond the 2 GiB the loader can seek");
        positions.push_back(static_cast<uint32_t>(at));
        at += LevelHeaderBytes + level.bytes.size();
    }

    ByteWriter out;
    if (!palette) out.U16(file.type);
    for (const TagBlock& tag : file.tags) WriteTag(out, tag.name, tag.body);
    if (file.levelOffsets) {
        ByteWriter body;
        for (size_t i = 0; i < OffsetEntries; ++i) body.U32(i < positions.size() ? positions[i] : 0);
        WriteTag(out, "SFFO", body.Buffer());
    }
    out.U16(static_cast<uint32_t>(file.palette.size() / 3));
    if (palette) {
        out.Bytes(file.palette);
        out.U32(0);
    }
    for (const StoredLevel& level : file.levels) {
        out.U16(static_cast<uint32_t>(level.width));
        out.U16(static_cast<uint32_t>(level.height));
        out.U24(static_cast<uint32_t>(level.bytes.size()));
        out.Bytes(level.bytes);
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
