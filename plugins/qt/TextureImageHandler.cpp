#include "plugins/qt/TextureImageHandler.h"

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>
#include <limits>

#include "plugins/common/DecodeThreads.h"

namespace {

const uint8_t* BytesOf(const QByteArray& bytes) { return reinterpret_cast<const uint8_t*>(bytes.constData()); }

// What the directory of these bytes says; false for a non-texture.
bool Directory(const QByteArray& bytes, TextureLevels& levels) {
    return ReadTextureLevels(BytesOf(bytes), size_t(bytes.size()), levels);
}

// A picture of width x height, within the allocation limit of Qt 6's
// QImageReader (Qt 5 has none); null when refused or memory is short.
QImage Allocate(int width, int height) {
    QImage image;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    if (!QImageIOHandler::allocateImage(QSize(width, height), QImage::Format_ARGB32, &image)) return QImage();
#else
    image = QImage(width, height, QImage::Format_ARGB32);
#endif
    return image;
}

}  // namespace

bool TextureImageHandler::CanRead(QIODevice* device) {
    if (!device || !device->isOpen() || !device->isReadable()) return false;
    const QByteArray head = device->peek(qint64(TextureHeaderBytes));
    TextureLevels levels;
    if (Directory(head, levels)) return true;
    // The head alone rules out a file that names no format; records may lie
    // further on, so a file that names one is judged on all its bytes.
    if (levels.Type == 0 || qint64(head.size()) < qint64(TextureHeaderBytes) || device->isSequential()) return false;
    const qint64 rest = device->size() - device->pos();
    if (rest > std::numeric_limits<int32_t>::max()) return false;
    return Directory(device->peek(rest), levels);
}

bool TextureImageHandler::Loaded() const {
    if (state_ == State::Unread) {
        state_ = State::Refused;
        QIODevice* const source = device();
        if (source && source->isOpen() && source->isReadable()) {
            bytes_ = source->readAll();
            if (Directory(bytes_, levels_)) state_ = State::Texture;
        }
        if (state_ == State::Refused) bytes_.clear();
    }
    return state_ == State::Texture;
}

bool TextureImageHandler::canRead() const {
    if (state_ == State::Unread) return CanRead(device());
    return state_ == State::Texture && current_ < levels_.Count;
}

bool TextureImageHandler::read(QImage* image) {
    if (!image || !Loaded() || current_ >= levels_.Count) return false;
    const TextureLevels::Size& size = levels_.Levels[current_];
    if (size.Width <= 0 || size.Height <= 0) return false;
    // Nothing is allocated for a huge level that the file's bytes cannot fill.
    if (!LevelWorthAPicture(BytesOf(bytes_), size_t(bytes_.size()), current_)) return false;
    QImage picture = Allocate(size.Width, size.Height);
    // Format_ARGB32 is one 0xAARRGGBB word a pixel: on a little-endian
    // machine the codec's blue, green, red, alpha bytes, rows without gaps.
    if (picture.isNull() || picture.bytesPerLine() != qsizetype(size.Width) * 4) return false;
    const TextureDecode result =
        DecodeTextureLevel(BytesOf(bytes_), size_t(bytes_.size()), current_, picture.bits(),
                           size_t(picture.sizeInBytes()), DecodeThreadsFor(size.Width, size.Height));
    if (result != TextureDecode::Decoded) return false;
    *image = std::move(picture);
    return true;
}

QVariant TextureImageHandler::option(ImageOption option) const {
    if (option == ImageFormat) return QImage::Format_ARGB32;
    if (option == Size && Loaded() && current_ < levels_.Count)
        return QSize(levels_.Levels[current_].Width, levels_.Levels[current_].Height);
    return QVariant();
}

bool TextureImageHandler::supportsOption(ImageOption option) const { return option == Size || option == ImageFormat; }

int TextureImageHandler::imageCount() const { return Loaded() ? levels_.Count : 0; }

int TextureImageHandler::currentImageNumber() const { return current_; }

bool TextureImageHandler::jumpToImage(int imageNumber) {
    if (!Loaded() || imageNumber < 0 || imageNumber >= levels_.Count) return false;
    current_ = imageNumber;
    return true;
}

bool TextureImageHandler::jumpToNextImage() { return jumpToImage(current_ + 1); }
