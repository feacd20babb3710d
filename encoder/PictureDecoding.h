#pragma once
// Pictures as paint programs write them, to BGRA: PNG (8 and 16 bits,
// grey, palette, alpha, interlaced) read by libpng, TGA (uncompressed and
// RLE, either origin) and BMP (24 and 32 bits) by stb_image from Debian's
// libstb-dev, JPEG (baseline and progressive) by libjpeg-turbo. Plain C++, no state between
// calls; safe on any number of threads at once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoder/BgraPicture.h"

enum class PictureStatus {
    Decoded,
    Empty,        // no bytes at all
    NotAPicture,  // none of the four formats
    Damaged,      // one of them, but broken or cut short
    TooLarge,     // more pixels than a texture level may have (MaxLevelPixels)
    OutOfMemory,
};

// Decodes bytes[0, size) into `picture` (straight alpha; 255 where the file
// has none; 16-bit channels rounded to the nearest 8-bit value). A picture
// whose decoding needed bytes past the end is Damaged, even where the
// library would have made up the rest. On anything but Decoded, `picture`
// is empty and `problem` says what is wrong in a few words ("damaged PNG
// picture: cut short").
PictureStatus DecodePicture(const uint8_t* bytes, size_t size, BgraPicture& picture, std::string& problem);
