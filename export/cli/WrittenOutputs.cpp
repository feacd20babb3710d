#include "export/cli/WrittenOutputs.h"

#include <sys/stat.h>

std::string WrittenOutputs::EarlierTextureAt(const std::string& path) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    const auto found = byFile_.find({info.st_dev, info.st_ino});
    return found == byFile_.end() ? std::string() : found->second;
}

void WrittenOutputs::Record(const std::string& path, const std::string& texture) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) byFile_[{info.st_dev, info.st_ino}] = texture;
}
