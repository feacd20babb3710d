#include "export/cli/ConversionGroups.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <unordered_map>

#include "platform/PathParts.h"

namespace {

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// name without a trailing "_mip" and digits; name itself when it has none.
std::string WithoutLevelSuffix(const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    if (digits == name.size() || !EndsWith(name.substr(0, digits), "_mip")) return name;
    return name.substr(0, digits - 4);
}

size_t Root(std::vector<size_t>& parent, size_t item) {
    while (parent[item] != item) item = parent[item] = parent[parent[item]];
    return item;
}

}  // namespace

std::vector<std::vector<size_t>> GroupsSharingKeys(const std::vector<std::vector<std::string>>& keys) {
    std::vector<size_t> parent(keys.size());
    std::iota(parent.begin(), parent.end(), size_t(0));
    std::unordered_map<std::string, size_t> firstWithKey;
    for (size_t item = 0; item < keys.size(); ++item)
        for (const std::string& key : keys[item]) {
            const auto [found, added] = firstWithKey.emplace(key, item);
            if (added) continue;
            // The smaller index stays the root, so a group is known by its first item.
            const size_t a = Root(parent, found->second), b = Root(parent, item);
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    std::vector<std::vector<size_t>> groups;
    std::vector<size_t> groupOfRoot(keys.size());
    for (size_t item = 0; item < keys.size(); ++item) {
        const size_t root = Root(parent, item);
        if (root == item) {
            groupOfRoot[item] = groups.size();
            groups.emplace_back();
        }
        groups[groupOfRoot[root]].push_back(item);
    }
    return groups;
}

const std::string& TouchedNames::FolderKey(const std::string& folder) {
    const auto found = folderKeys_.find(folder);
    if (found != folderKeys_.end()) return found->second;
    struct stat info {};
    std::string key = ::stat(folder.c_str(), &info) == 0
                          ? std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino)
                          : "path:" + folder;
    return folderKeys_.emplace(folder, std::move(key)).first->second;
}

std::string TouchedNames::StemKey(const std::string& path) {
    return FolderKey(FolderOfPath(path)) + '/' + LowerCase(FileNamePart(path));
}

void TouchedNames::AddReadKeys(const std::string& path, std::vector<std::string>& keys) {
    const std::string name = LowerCase(FileNamePart(path));
    if (!EndsWith(name, extension_)) return;
    const std::string stem = name.substr(0, name.size() - extension_.size());
    const std::string folder = FolderKey(FolderOfPath(path));
    keys.push_back(folder + '/' + stem);
    const std::string unnumbered = WithoutLevelSuffix(stem);
    if (unnumbered != stem) keys.push_back(folder + '/' + unnumbered);
}

std::vector<std::string> TouchedNames::KeysOf(const std::string& texturePath, const std::string& outputStem) {
    std::vector<std::string> keys{StemKey(outputStem)};
    AddReadKeys(texturePath, keys);
    struct stat info {};
    if (::lstat(texturePath.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // The texture is read from where its link leads.
        if (char* resolved = ::realpath(texturePath.c_str(), nullptr)) {
            AddReadKeys(resolved, keys);
            std::free(resolved);
        }
    }
    return keys;
}
