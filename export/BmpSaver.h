#pragma once
#include <QImage>
#include <string>

// Saves the picture as a BMP file at path, replacing any file there
// atomically. Throws std::runtime_error naming the file when it cannot be
// written, including when path names the texture being exported.
void SaveBmp(const QImage& picture, const std::string& path, const std::string& texturePath);
