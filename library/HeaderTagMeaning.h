#pragma once
// What the header's tag blocks and a level's storage mean, in the words the
// viewer's Properties window shows (and any other report of a file may use).
#include <cstdint>
#include <string>

#include "codec/TextureDirectory.h"

// The tag's 4 name bytes in file order ("CGVA"); a byte outside printable
// ASCII as \xNN.
std::string TagNameAsStored(uint32_t name);

// A colour tag's value ("CGVA", "CXAM": the bytes B, G, R, A, read as one
// little-endian value) as "#AARRGGBB".
std::string ColourText(uint32_t value);

// "GALF": 1 "interpolated", 2 "cut-out"; null for any other value.
const char* AlphaModeWord(uint32_t value);

// "ZIWS": its four stored bytes in file order, as two hex digits each
// separated by blanks ("00 01 02 03").
std::string StoredBytesText(uint32_t value);

// "lzo", "lzss" or "none".
const char* CompressionWord(LevelCompression compression);

// The meaning of a tag block as one line: the colour, the alpha mode with
// its value, the four bytes, the level positions (comma separated) or
// nothing for a name the reader does not know; "(cut short)" is added when
// the file ended before the reader had the block, "(too long: ends the
// header)" for a block of another name longer than the reader skips.
std::string TagMeaningText(const HeaderTag& tag);
