#include "viewer/PathParts.h"

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "./";
    std::string folder = path.substr(0, slash);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}
