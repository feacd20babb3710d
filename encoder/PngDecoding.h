#pragma once
// PNG pictures through libpng: every colour type, bit depth 1 to 16 and
// interlacing, with the stored values kept (no gamma or colour-space
// conversion; gAMA, cHRM, sRGB and iCCP are ignored). The one format of
// encoder/PictureDecoding.h that neither stb_image nor libjpeg reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "encoder/BgraPicture.h"
#include "encoder/PictureDecoding.h"

// As DecodePicture, for bytes that start with a PNG's signature. Grey
// becomes R = G = B, a palette its entries, tRNS alpha (a colour key makes
// exactly the matching pixels transparent, compared at the stored depth),
// and 16-bit channels the nearest 8-bit value. CRCs are not checked.
//
// With `texts`, it also receives every text chunk's key and value (tEXt,
// zTXt inflated, iTXt), before and after the image data, in file order;
// the values as stored (Latin-1, or UTF-8 for iTXt). Left empty on failure.
using PngTexts = std::vector<std::pair<std::string, std::string>>;
PictureStatus DecodePng(const uint8_t* bytes, size_t size, BgraPicture& picture, std::string& problem,
                        PngTexts* texts = nullptr);
