#include "export/cli/TextureSources.h"

#include "platform/FileServices.h"
#include "platform/PathParts.h"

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

}  // namespace

std::vector<TextureSource> ExpandTexturePaths(const std::vector<std::string>& paths) {
    std::vector<TextureSource> sources;
    for (const std::string& path : paths) {
        if (!FolderExists(path)) {
            sources.push_back({path, false, false});
            continue;
        }
        const size_t before = sources.size();
        ScanTree(path, sources);
        if (sources.size() == before) sources.push_back({path, false, true});
    }
    return sources;
}
