#pragma once
#include <QImage>
#include <string>

#include "platform/WriteResult.h"

// Writes the picture through Qt's writer for format ("BMP", "PNG") into a
// file replaced atomically as an export (see OpenExportFile); texturePath
// names the texture being exported, which is never overwritten.
WriteResult WriteImageFile(const QImage& picture, const std::string& path, const char* format,
                           const std::string& texturePath);
