#include "export/cli/JsonText.h"

#include <cstddef>
#include <cstdint>

#include "export/cli/Utf8Sequence.h"

namespace {

constexpr char HexDigits[] = "0123456789abcdef";
constexpr const char* Replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

std::string JsonString(const std::string& bytes, bool& exact) {
    exact = true;
    std::string json;
    json.reserve(bytes.size() + 2);
    json += '"';
    for (size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            if (byte == '"' || byte == '\\') {
                json += '\\';
                json += static_cast<char>(byte);
            } else if (byte < 0x20 || byte == 0x7F) {
                json += "\\u00";
                json += HexDigits[byte >> 4];
                json += HexDigits[byte & 0xF];
            } else {
                json += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        if (const size_t length = Utf8SequenceAt(bytes, i).Length) {
            json.append(bytes, i, length);
            i += length;
        } else {
            json += Replacement;
            exact = false;
            ++i;
        }
    }
    json += '"';
    return json;
}

std::string HexBytes(const std::string& bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += HexDigits[byte >> 4];
        hex += HexDigits[byte & 0xF];
    }
    return hex;
}
