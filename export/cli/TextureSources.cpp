#include "export/cli/TextureSources.h"

#include <sys/stat.h>

#include <cctype>

#include "platform/FileServices.h"

namespace {

void ScanTree(const std::string& dir, std::vector<TextureSource>& sources) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(dir, entries)) {
        sources.push_back({dir, true});
        return;
    }
    for (const FolderEntry& entry : entries) {
        if (entry.IsLinkToFolder) continue;  // keeps every scan finite
        const std::string path = JoinPath(dir, entry.Name);
        if (entry.IsFolder) ScanTree(path, sources);
        else if (HasTextureExtension(entry.Name)) sources.push_back({path, false});
    }
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<TextureSource> ExpandTexturePaths(const std::vector<std::string>& paths) {
    std::vector<TextureSource> sources;
    for (const std::string& path : paths) {
        if (IsFolder(path)) ScanTree(path, sources);
        else sources.push_back({path, false});
    }
    return sources;
}

bool HasTextureExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4) return false;
    std::string extension;
    for (size_t i = dot + 1; i < name.size(); ++i)
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return extension == "paa" || extension == "pac";
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}
