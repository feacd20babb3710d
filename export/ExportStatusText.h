#pragma once
#include <string>

// Status-bar prefixes of the exports; the caller appends the export path.
// existedBefore: a regular file was at the path before the export ran.
std::string TgaStatusPrefix(bool existedBefore, bool saved);
std::string BmpStatusPrefix(bool existedBefore);
// The TGA texts with "to PNG:" in front.
std::string PngStatusPrefix(bool existedBefore, bool saved);
// The TGA texts with "to PAA:" in front: a picture's encoding saved as a texture.
std::string PaaStatusPrefix(bool existedBefore, bool saved);
