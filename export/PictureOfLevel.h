#pragma once
#include <QImage>

#include "codec/unTexture.h"

// The colours of a decoded level at full size, alpha ignored (every pixel
// opaque). A null image when the level has no pixels or memory runs out.
QImage PictureOfLevel(const unMipmap& level);

// The same with each pixel's alpha kept (straight, not premultiplied).
QImage PictureOfLevelWithAlpha(const unMipmap& level);
