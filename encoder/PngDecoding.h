#pragma once
// PNG pictures through libpng: every colour type, bit depth 1 to 16 and
// interlacing, with the stored values kept (no gamma or colour-space
// conversion; gAMA, cHRM, sRGB and iCCP are ignored). The one format of
// encoder/PictureDecoding.h that neither stb_image nor libjpeg reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encoder/BgraPicture.h"
#include "encoder/PictureDecoding.h"

// As DecodePicture, for bytes that start with a PNG's signature. Grey
// becomes R = G = B, a palette its entries, tRNS alpha (a colour key makes
// exactly the matching pixels transparent, compared at the stored depth),
// and 16-bit channels the nearest 8-bit value. CRCs are not checked.
PictureStatus DecodePng(const uint8_t* bytes, size_t size, BgraPicture& picture, std::string& problem);
