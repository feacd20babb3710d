#pragma once
#include <cstdint>
#include <string>

#include "platform/WriteResult.h"

// Writes a BGRA level (rows top down, 4 bytes per pixel) as an uncompressed
// 32-bit TGA: the 18-byte header (image type 2, descriptor 0 = origin lower
// left), then the rows bottom up, each pixel's 4 bytes unchanged, nothing
// after. The file is replaced atomically as an export (see OpenExportFile);
// texturePath names the texture being exported, which is never overwritten.
WriteResult WriteTgaFile(const std::string& path, int32_t width, int32_t height, const uint8_t* bgra,
                         const std::string& texturePath);
