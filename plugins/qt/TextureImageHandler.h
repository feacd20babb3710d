#pragma once
// Reads PAA and PAC textures for QImageReader, one mip level per image,
// through the codec's entry point for other programs (codec/TextureFromBytes.h).
// The same source is built against Qt 6 and Qt 5.
#include <QByteArray>
#include <QImageIOHandler>

#include "codec/TextureFromBytes.h"

class TextureImageHandler final : public QImageIOHandler {
public:
    // True when the device's bytes from its position on are a texture the
    // codec reads, judged by content alone (its name plays no part). The
    // device is left where it was; a non-texture costs a peek at its first
    // TextureHeaderBytes bytes.
    static bool CanRead(QIODevice* device);

    // Before anything is read: CanRead(device()). Once read: the file is a
    // texture and the current level exists.
    bool canRead() const override;
    // The current level as Format_ARGB32 (straight alpha): exactly the pixels
    // the converter exports. False, and `image` untouched, for a non-texture,
    // a level of width or height 0, a level Qt's allocation limit refuses or
    // one the codec cannot decode.
    bool read(QImage* image) override;
    // Size (of the current level, from the level directory without
    // decoding) and ImageFormat.
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;
    // The mip levels, 0 the top one; read() reads the current level and
    // leaves it current, as the pages of a multi-page format.
    int imageCount() const override;
    int currentImageNumber() const override;
    bool jumpToImage(int imageNumber) override;
    bool jumpToNextImage() override;

private:
    // Reads the device's bytes the first time it is called; true when they
    // are a texture, whose directory is then in levels_.
    bool Loaded() const;

    enum class State { Unread, Texture, Refused };
    mutable State state_ = State::Unread;
    mutable QByteArray bytes_;
    mutable TextureLevels levels_;
    int current_ = 0;
};
