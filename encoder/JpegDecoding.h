#pragma once
// JPEG pictures (baseline and progressive) through libjpeg-turbo, which
// checks damaged streams more strictly than stb_image does: the one part of
// encoder/PictureDecoding.h that stb_image does not read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoder/BgraPicture.h"
#include "encoder/PictureDecoding.h"

// As DecodePicture, for bytes that start with a JPEG's mark. Any warning of
// the library (data cut short, bytes that do not belong) makes the picture
// Damaged.
PictureStatus DecodeJpeg(const uint8_t* bytes, size_t size, BgraPicture& picture, std::string& problem);

// The sides the JPEG's frame header gives, read without decoding a pixel.
// False when the headers are broken or cut short.
bool ReadJpegSides(const uint8_t* bytes, size_t size, int64_t& width, int64_t& height);
