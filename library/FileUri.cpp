/*
 * Turns a path into a file URI in two steps: AbsoluteNormalPath settles the spelling, then
 * FileUriOfPath escapes it byte by byte. The second step does not normalise, so it must be given
 * the result of the first.
 */
#include "library/FileUri.h"

#include <filesystem>
#include <system_error>

namespace {

bool KeptUnescaped(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (const char* kept = "/!$&'()*+,-.:=@_~"; *kept; ++kept)
        if (c == static_cast<unsigned char>(*kept)) return true;
    return false;
}

}  // namespace

std::string AbsoluteNormalPath(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    // On an error absolute() returns an empty path; the path as given is then used.
    if (absolute.empty()) absolute = path;
    std::string normal = absolute.lexically_normal().string();
    // "/a/b/" names the same file as "/a/b".
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string FileUriOfPath(const std::string& absolutePath) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + absolutePath.size() * 3);
    for (const char byte : absolutePath) {
        // A negative char would index before the start of Hex; UTF-8 "é" gives %C3%A9.
        const auto c = static_cast<unsigned char>(byte);
        if (KeptUnescaped(c)) {
            uri += byte;
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 0xF];
        }
    }
    return uri;
}
