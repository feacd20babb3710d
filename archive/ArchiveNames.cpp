#include "archive/ArchiveNames.h"

std::string InnerPathOf(const std::string& name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string EntryKey(const std::string& name) {
    std::string key = InnerPathOf(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

bool ClimbsOut(const std::string& name) {
    const std::string path = InnerPathOf(name);
    if (path.empty() || path[0] == '/') return true;
    const char drive = path[0] | 0x20;
    if (path.size() >= 2 && drive >= 'a' && drive <= 'z' && path[1] == ':') return true;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('/', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}
