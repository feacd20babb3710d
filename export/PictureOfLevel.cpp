#include "export/PictureOfLevel.h"

#include <cstddef>

namespace {

QImage ConvertLevel(const unMipmap& level, bool keepAlpha) {
    if (!level.Data || level.Width <= 0 || level.Height <= 0) return {};
    QImage picture(level.Width, level.Height, keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) return {};
    const uint8_t* source = level.Data.get();
    for (int y = 0; y < level.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const uint8_t* pixel = source + size_t(y) * size_t(level.Width) * 4;
        for (int x = 0; x < level.Width; ++x, pixel += 4)
            line[x] = qRgba(pixel[2], pixel[1], pixel[0], keepAlpha ? pixel[3] : 0xFF);
    }
    return picture;
}

}  // namespace

QImage PictureOfLevel(const unMipmap& level) { return ConvertLevel(level, false); }

QImage PictureOfLevelWithAlpha(const unMipmap& level) { return ConvertLevel(level, true); }
