#pragma once
#include <cstddef>
#include <string>

// One character of a byte string read as UTF-8, as the C library's UTF-8
// decoder takes it: no overlong forms, no surrogates, nothing above
// U+10FFFF.
struct Utf8Sequence {
    size_t Length = 0;       // bytes of the character; 0 when the bytes at the position form none
    char32_t CodePoint = 0;  // valid when Length > 0
};

// The character that starts at text[at] (at < text.size()). An ASCII byte is
// a character of length 1; a lead byte whose sequence is cut short, broken
// or out of range, or a stray continuation byte, gives Length 0.
Utf8Sequence Utf8SequenceAt(const std::string& text, size_t at);
