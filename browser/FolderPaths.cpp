#include "browser/FolderPaths.h"

namespace {

std::vector<std::string> SplitNames(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

}  // namespace

std::string NormalisedFolder(const std::string& path, const std::string& base) {
    std::vector<std::string> kept;
    const bool absolute = !path.empty() && path.front() == '/';
    for (const std::string* part : {absolute ? nullptr : &base, &path}) {
        if (!part) continue;
        for (std::string& name : SplitNames(*part)) {
            if (name == ".") continue;
            if (name == "..") {
                if (!kept.empty()) kept.pop_back();
                continue;
            }
            kept.push_back(std::move(name));
        }
    }
    std::string folder;
    for (const std::string& name : kept) folder += '/' + name;
    return folder.empty() ? "/" : folder;
}

std::vector<std::string> FolderLevels(const std::string& folder) {
    std::vector<std::string> levels{"/"};
    for (const std::string& name : SplitNames(folder)) levels.push_back(ChildFolder(levels.back(), name));
    return levels;
}

std::string ChildFolder(const std::string& parent, const std::string& name) {
    return parent.empty() || parent.back() != '/' ? parent + '/' + name : parent + name;
}

std::string FolderCaption(const std::string& folder) {
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return folder;
    const std::string name = folder.substr(slash + 1);
    return name.empty() ? "/" : name;
}

std::string FolderToScan(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + '/';
}
