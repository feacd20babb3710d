#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/WriteResult.h"

// PNG files written without Qt: plain C++ and zlib, so that a thumbnail is
// written without Qt looking for image plugins (which reads and loads
// libraries from its plugin folders).

// Encodes a BGRA picture (rows top down, 4 bytes per pixel: blue, green, red,
// straight alpha) as a PNG of 8-bit RGBA (colour type 6), not interlaced,
// rows unfiltered and kept in deflate's stored blocks, without compression:
// a thumbnail is read back at once, most often by a file manager that saves
// a copy of its own, so the time it takes counts, not its size (4 bytes a
// pixel; entropy coding alone took longer than scaling the picture). The
// zlib stream goes into IDAT chunks of at most 256 KiB. The bytes go to sink
// in order. False, with part of the file given to sink, only when zlib fails
// (out of memory); width and height must be from 1 to 2^31 - 1.
bool EncodePng(int32_t width, int32_t height, const uint8_t* bgra,
               const std::function<void(const void* data, size_t size)>& sink);

// EncodePng into a file replaced atomically as an export (see
// OpenExportFile); texturePath names the texture the picture comes from,
// which is never overwritten. A picture with a side of 0 is refused.
WriteResult WritePngFile(const std::string& path, int32_t width, int32_t height, const uint8_t* bgra,
                         const std::string& texturePath);
