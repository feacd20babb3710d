#include "platform/PathParts.h"

#include <cctype>

namespace {

size_t NameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Letter case compared in ASCII: no other character upper-cases to a letter
// of "PAA" or "PAC", so this matches a locale-aware comparison.
bool SameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

}  // namespace

std::string FileNamePart(const std::string& path) { return path.substr(NameStart(path)); }

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "./";
    std::string folder = path.substr(0, slash);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string ExtensionPart(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < NameStart(path)) return {};
    return path.substr(dot);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool HasTextureExtension(const std::string& path) {
    const std::string extension = ExtensionPart(path);
    return SameIgnoringCase(extension, ".paa") || SameIgnoringCase(extension, ".pac");
}

bool HasPictureExtension(const std::string& path) {
    const std::string extension = ExtensionPart(path);
    for (const char* picture : {".png", ".tga", ".bmp", ".jpg", ".jpeg"})
        if (SameIgnoringCase(extension, picture)) return true;
    return false;
}
