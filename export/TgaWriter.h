#pragma once
#include <cstdint>
#include <string>

#include "export/PictureRows.h"
#include "platform/WriteResult.h"

// Writes a BGRA picture as an uncompressed 32-bit TGA: the 18-byte header
// (image type 2, descriptor 0 = origin lower left), then the rows bottom up,
// each pixel's 4 bytes unchanged, nothing after. The file is replaced
// atomically as an export (see OpenExportFile); texturePath names the
// texture being exported, which is never overwritten. Sides above 65535 are
// refused.
//
// The picture's bands are asked for from the bottom up, one at a time, so
// the picture is never needed whole; when a band cannot be made
// (PictureNotRead) the old file stays.
WriteResult WriteTgaRows(const std::string& path, PictureRows& picture, const std::string& texturePath);

// The same for a level in memory (rows top down, 4 bytes per pixel).
WriteResult WriteTgaFile(const std::string& path, int32_t width, int32_t height, const uint8_t* bgra,
                         const std::string& texturePath);
