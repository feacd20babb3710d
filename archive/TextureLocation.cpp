#include "archive/TextureLocation.h"

#include <sys/stat.h>

#include "archive/ArchiveFile.h"

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool HasArchiveExtension(const std::string& path) {
    if (path.size() < 4) return false;
    const char* tail = path.c_str() + path.size() - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 'p' && (tail[2] | 0x20) == 'b' && (tail[3] | 0x20) == 'o';
}

TextureLocation LocateTexture(const std::string& path) {
    TextureLocation location;
    location.Path = path;
    if (IsRegularFile(path)) return location;
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/', slash - 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!HasArchiveExtension(prefix) || !IsRegularFile(prefix)) continue;
        location.ArchivePath = prefix;
        location.InnerPath = path.substr(slash + 1);
        break;
    }
    return location;
}

ArchiveFailure ReadLocationBytes(const TextureLocation& location, std::vector<uint8_t>& bytes) {
    bytes.clear();
    ArchiveFile archive;
    if (const ArchiveFailure failure = archive.Open(location.ArchivePath); failure != ArchiveFailure::None)
        return failure;
    const size_t index = archive.Index().Find(location.InnerPath);
    if (index == ArchiveEntryIndex::NotFound) return ArchiveFailure::NoSuchEntry;
    return archive.ReadEntry(index, bytes);
}
