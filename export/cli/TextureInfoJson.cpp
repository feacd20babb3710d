#include "export/cli/TextureInfoJson.h"

#include <cstdio>
#include <vector>

#include "codec/ContainerLayout.h"
#include "codec/TextureFormatLabel.h"
#include "export/cli/JsonText.h"

namespace {

using namespace ContainerLayout;

std::string WithoutTrailingBlank(std::string label) {
    if (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

// The members of one JSON object, each "key":value, joined by commas.
std::string Object(const std::vector<std::string>& members) {
    std::string text = "{";
    for (const std::string& member : members) {
        if (text.size() > 1) text += ',';
        text += member;
    }
    text += '}';
    return text;
}

std::string Member(const char* key, const std::string& value) {
    std::string text = "\"";
    text += key;
    text += "\":";
    text += value;
    return text;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// `key` and, when its bytes are not valid UTF-8, `key` + "Hex": a string
// that must reach a program exactly.
void AddExactString(const char* key, const std::string& bytes, std::vector<std::string>& members) {
    bool exact = true;
    members.push_back(Member(key, JsonString(bytes, exact)));
    if (!exact) members.push_back(Member((std::string(key) + "Hex").c_str(), Quoted(HexBytes(bytes))));
}

std::string NumberList(const std::vector<uint32_t>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    text += ']';
    return text;
}

// The meaning of a value the reader kept, as a member; empty for a tag of
// no known meaning.
std::string Meaning(const HeaderTag& tag) {
    switch (tag.Name) {
        case TagAvgColor:
        case TagMaxColor: {
            char colour[10];
            std::snprintf(colour, sizeof colour, "#%08X", unsigned(tag.Value));
            return Member("colour", Quoted(colour));
        }
        case TagAlphaFlag:
            if (tag.Value == AlphaInterpolated) return Member("alphaMode", Quoted("interpolated"));
            if (tag.Value == AlphaCutOut) return Member("alphaMode", Quoted("cut-out"));
            return Member("alphaMode", std::to_string(tag.Value));
        case TagSwizzle:
            return Member("channelSources", NumberList({tag.Value & 0xFF, (tag.Value >> 8) & 0xFF,
                                                        (tag.Value >> 16) & 0xFF, tag.Value >> 24}));
        default: return {};
    }
}

std::string TagJson(const HeaderTag& tag, int64_t fileSize) {
    // What the file holds of the block: marker, name, length, body.
    const int64_t held = fileSize - int64_t(tag.Position);
    const bool nameHeld = held >= 8, lengthHeld = held >= int64_t(TagHeaderBytes);
    std::vector<std::string> members;
    if (nameHeld) {
        const std::string name = {char(tag.Name & 0xFF), char((tag.Name >> 8) & 0xFF), char((tag.Name >> 16) & 0xFF),
                                  char(tag.Name >> 24)};
        AddExactString("name", name, members);
    }
    if (lengthHeld) members.push_back(Member("length", std::to_string(tag.Length)));
    if (tag.HasValue) {
        if (std::string meaning = Meaning(tag); !meaning.empty()) members.push_back(std::move(meaning));
    }
    if (tag.Name == TagOffsets && lengthHeld) members.push_back(Member("levelPositions", NumberList(tag.Offsets)));
    if (!lengthHeld || int64_t(tag.Position) + TagHeaderBytes + int64_t(tag.Length) > fileSize)
        members.push_back(Member("cutShort", "true"));
    return Object(members);
}

const char* CompressionName(LevelCompression compression) {
    switch (compression) {
        case LevelCompression::Lzo: return "lzo";
        case LevelCompression::Lzss: return "lzss";
        case LevelCompression::None: break;
    }
    return "none";
}

}  // namespace

std::string TextureInfoJson(const std::string& path, const TextureDirectory& directory) {
    const unTexture& header = directory.Header;
    std::vector<std::string> members;
    AddExactString("path", path, members);
    bool ignored = true;
    members.push_back(Member(
        "format", JsonString(WithoutTrailingBlank(TextureFormatLabel(header.Type, header.PaletteSize)), ignored)));
    members.push_back(Member("paletteSize", std::to_string(unsigned(header.PaletteSize))));
    members.push_back(Member("fileSize", std::to_string(directory.FileSize)));
    std::string tags = "[";
    for (size_t i = 0; i < directory.Tags.size(); ++i) {
        if (i > 0) tags += ',';
        tags += TagJson(directory.Tags[i], directory.FileSize);
    }
    tags += ']';
    members.push_back(Member("tags", tags));
    std::string levels = "[";
    for (int32_t i = 0; i < directory.LevelCount; ++i) {
        const LevelRecord& level = directory.Levels[i];
        if (i > 0) levels += ',';
        levels += Object({Member("width", std::to_string(level.Width)), Member("height", std::to_string(level.Height)),
                          Member("storedSize", std::to_string(level.StoredSize)),
                          Member("compression", Quoted(CompressionName(level.Compression)))});
    }
    levels += ']';
    members.push_back(Member("levels", levels));
    std::string line = Object(members);
    line += '\n';
    return line;
}
