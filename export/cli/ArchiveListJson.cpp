#include "export/cli/ArchiveListJson.h"

#include <set>

#include "archive/ArchiveNames.h"
#include "export/cli/JsonText.h"

namespace {

void AddExactString(std::string& object, const char* key, const std::string& bytes) {
    bool exact = true;
    object += '"';
    object += key;
    object += "\":" + JsonString(bytes, exact);
    if (!exact) object += ",\"" + std::string(key) + "Hex\":\"" + HexBytes(bytes) + '"';
}

void AddNumber(std::string& object, const char* key, uint64_t value) {
    object += ",\"" + std::string(key) + "\":" + std::to_string(value);
}

void AddEntryNumbers(std::string& object, const ArchiveEntry& entry) {
    AddNumber(object, "storedBytes", entry.DataSize);
    object += std::string(",\"compressed\":") + (entry.Compressed() ? "true" : "false");
}

}  // namespace

std::string ArchiveListJson(const ArchiveFile& archive, const std::vector<ListedTexture>& textures,
                            const std::vector<size_t>* files, const char* checksum) {
    std::string line = "{";
    AddExactString(line, "archive", archive.Path());
    line += ",\"properties\":{";
    std::set<std::string> keys;
    bool ignored = true;
    for (const ArchiveProperty& property : archive.Header().Properties) {
        const std::string key = JsonString(property.Key, ignored);
        if (!keys.insert(key).second) continue;
        if (keys.size() > 1) line += ',';
        line += key + ':' + JsonString(property.Value, ignored);
    }
    line += "},\"textures\":[";
    for (size_t i = 0; i < textures.size(); ++i) {
        const ListedTexture& texture = textures[i];
        const ArchiveEntry& entry = archive.Entries()[texture.Entry];
        if (i > 0) line += ',';
        line += '{';
        AddExactString(line, "path", InnerPathOf(entry.Name));
        line += ",\"format\":" + JsonString(texture.Format, ignored);
        AddNumber(line, "width", uint64_t(texture.Width));
        AddNumber(line, "height", uint64_t(texture.Height));
        AddNumber(line, "levels", uint64_t(texture.Levels));
        AddEntryNumbers(line, entry);
        line += '}';
    }
    line += ']';
    if (files) {
        line += ",\"files\":[";
        for (size_t i = 0; i < files->size(); ++i) {
            const ArchiveEntry& entry = archive.Entries()[(*files)[i]];
            if (i > 0) line += ',';
            line += '{';
            AddExactString(line, "path", InnerPathOf(entry.Name));
            AddNumber(line, "size", entry.ExpandedSize());
            AddEntryNumbers(line, entry);
            line += '}';
        }
        line += ']';
    }
    if (checksum) line += ",\"checksum\":\"" + std::string(checksum) + '"';
    line += "}\n";
    return line;
}
