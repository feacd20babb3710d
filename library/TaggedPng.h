#pragma once
// Thumbnails as PNG files that carry text keys, the way the freedesktop
// thumbnail cache stores them, written through libpng. They are read back
// with encoder/PngDecoding.h's DecodePng, which gives the keys too.
#include <cstdint>
#include <string>
#include <vector>

#include "encoder/PngDecoding.h"
#include "library/ThumbnailMaker.h"

// `picture` as an 8-bit RGBA PNG (straight alpha, not interlaced) with one
// plain tEXt chunk per key and value, in their order, right after the header
// chunk: some readers of the cache take its keys from tEXt only. Keys are 1
// to 79 Latin-1 bytes without NUL or leading, trailing or doubled spaces;
// values hold no NUL. False, with `png` empty and a few words in `reason`,
// for an empty picture, a key or value that is not allowed, or memory too short.
bool EncodeTaggedPng(const Thumbnail& picture, const PngTexts& texts, std::vector<uint8_t>& png, std::string& reason);
