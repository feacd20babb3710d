#include "export/cli/JsonText.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr char HexDigits[] = "0123456789abcdef";
constexpr const char* Replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence of two or more bytes at text[at], or 0
// when the bytes there form none. The second byte's range rules out overlong
// forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
size_t MultiByteLength(const std::string& text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
    return length;
}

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
        if (const size_t length = MultiByteLength(bytes, i)) {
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
