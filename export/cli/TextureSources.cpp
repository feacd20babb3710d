#include "export/cli/TextureSources.h"

#include <sys/stat.h>

#include <utility>

#include "library/FolderScan.h"

namespace {

void ScanTree(const std::string& dir, std::vector<TextureSource>& sources) {
    std::vector<std::string> textures;
    // Each unreadable folder, with the count of textures found before it.
    std::vector<std::pair<size_t, std::string>> unreadable;
    FolderScanReport report;
    report.FolderUnreadable = [&](const std::string& folder) { unreadable.emplace_back(textures.size(), folder); };
    ScanTextureFolder(dir, true, textures, report);
    size_t next = 0;
    for (auto& [before, folder] : unreadable) {
        for (; next < before; ++next) sources.push_back({std::move(textures[next]), false});
        sources.push_back({std::move(folder), true});
    }
    for (; next < textures.size(); ++next) sources.push_back({std::move(textures[next]), false});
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

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}
