#pragma once
// Pictures as paint programs write them, to BGRA: PNG (8 and 16 bits,
// grey, palette, alpha, interlaced) read by libpng, TGA (uncompressed and
// RLE, either origin) and BMP (24 and 32 bits, either row order) by
// stb_image from Debian's libstb-dev, JPEG (baseline and progressive) by
// libjpeg-turbo. Plain C++, no state between calls; safe on any number of
// threads at once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoder/BgraPicture.h"

enum class PictureStatus {
    Decoded,
    Empty,         // no bytes at all
    NotAPicture,   // none of the four formats
    Damaged,       // one of them, but broken or cut short
    TooLarge,      // more pixels than a texture level may have (MaxLevelPixels)
    NotSupported,  // valid, but of a kind the readers do not take (CMYK JPEG, RLE BMP)
    OutOfMemory,
};

// Decodes bytes[0, size) into `picture` (straight alpha; 255 where the file
// has none; 16-bit channels rounded to the nearest 8-bit value). A picture
// whose decoding needed bytes past the end is Damaged, even where the
// library would have made up the rest. On anything but Decoded, `picture`
// is empty and `problem` says what is wrong in a few words ("damaged PNG
// picture: cut short", "not supported: CMYK JPEG").
//
// Work and memory follow what the file holds: a header whose sides the
// file's bytes cannot fill, at the format's largest compression ratio, is
// refused as cut short before any pixel buffer exists, and PNG and JPEG rows
// take memory only as they are decoded.
PictureStatus DecodePicture(const uint8_t* bytes, size_t size, BgraPicture& picture, std::string& problem);

// The sides a picture's header gives, read without decoding its pixels, so
// that a caller can refuse a picture it cannot use before paying for it.
// False when the bytes are not a picture's or its header is broken.
bool ReadPictureSides(const uint8_t* bytes, size_t size, int64_t& width, int64_t& height);
