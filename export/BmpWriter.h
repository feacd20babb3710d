#pragma once
#include <string>

#include "export/PictureRows.h"
#include "platform/WriteResult.h"

// Writes the colours of a BGRA picture (alpha dropped) as the 24-bit BMP
// that Qt's writer gives an opaque 32-bit picture made without a screen,
// byte for byte: the 14-byte file header ("BM", the file's size, 0, the
// pixels' offset 54), the 40-byte BITMAPINFOHEADER (width, height positive
// so rows go bottom up, 1 plane, 24 bits, no compression, the pixels' size,
// 3937 pixels per metre (100 dpi) both ways, no colour table), then each row
// bottom up as blue, green, red, padded with zeros to a multiple of 4 bytes.
// The file is replaced atomically as an export (see OpenExportFile);
// texturePath names the texture being exported, which is never overwritten.
//
// The bands are asked for from the bottom up, one at a time, so the picture
// is never needed whole; when a band cannot be made (PictureNotRead) the old
// file stays. A picture with a side of 0, or of 4 GiB or more as a BMP, is
// refused.
WriteResult WriteBmpRows(const std::string& path, PictureRows& picture, const std::string& texturePath);
