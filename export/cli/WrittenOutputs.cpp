#include "export/cli/WrittenOutputs.h"

#include <sys/stat.h>

// By the entry at the name, a link there not followed: an export replaces
// the link, not what it names.
std::string WrittenOutputs::EarlierTextureAt(const std::string& path) const {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    const auto found = byFile_.find({info.st_dev, info.st_ino});
    return found == byFile_.end() ? std::string() : found->second;
}

void WrittenOutputs::Record(const std::string& path, const std::string& texture) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) byFile_[{info.st_dev, info.st_ino}] = texture;
}
