#pragma once
#include <string>

// Names as JSON strings. A file name is a string of bytes, JSON text is
// Unicode: bytes that form valid UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF) are kept as they are; every other byte becomes
// U+FFFD, so that the result is always valid JSON, and the caller adds the
// exact bytes beside it (HexBytes) when exact comes back false.

// The quoted JSON string for bytes: '"' and '\' escaped with a backslash,
// every control character (below 0x20, and 0x7F) as \u00XX in lower-case
// hex, U+FFFD for each byte outside valid UTF-8. exact is false when any
// byte was replaced.
std::string JsonString(const std::string& bytes, bool& exact);

// Each byte as two lower-case hex digits: "a\n" gives "610a".
std::string HexBytes(const std::string& bytes);
