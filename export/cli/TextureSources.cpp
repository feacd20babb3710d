#include "export/cli/TextureSources.h"

#include <utility>

#include "library/FolderScan.h"
#include "platform/FileServices.h"
#include "platform/PathParts.h"

namespace {

void ScanTree(const std::string& dir, bool (*wanted)(const std::string&), std::vector<TextureSource>& sources) {
    std::vector<std::string> textures;
    // Each unreadable folder, with the count of textures found before it.
    std::vector<std::pair<size_t, std::string>> unreadable;
    FolderScanReport report;
    report.FolderUnreadable = [&](const std::string& folder) { unreadable.emplace_back(textures.size(), folder); };
    ScanFolderFiles(dir, true, wanted, textures, report);
    size_t next = 0;
    for (auto& [before, folder] : unreadable) {
        for (; next < before; ++next) sources.push_back({std::move(textures[next]), false});
        sources.push_back({std::move(folder), true});
    }
    for (; next < textures.size(); ++next) sources.push_back({std::move(textures[next]), false});
}

std::vector<TextureSource> ExpandPaths(const std::vector<std::string>& paths, bool (*wanted)(const std::string&)) {
    std::vector<TextureSource> sources;
    for (const std::string& path : paths) {
        if (!FolderExists(path)) {
            sources.push_back({path, false, false});
            continue;
        }
        const size_t before = sources.size();
        ScanTree(path, wanted, sources);
        if (sources.size() == before) sources.push_back({path, false, true});
    }
    return sources;
}

}  // namespace

std::vector<TextureSource> ExpandTexturePaths(const std::vector<std::string>& paths) {
    return ExpandPaths(paths, HasTextureExtension);
}

std::vector<TextureSource> ExpandPicturePaths(const std::vector<std::string>& paths) {
    return ExpandPaths(paths, HasPictureExtension);
}
