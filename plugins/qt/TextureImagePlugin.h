#pragma once
// The image-format plugin Qt finds in plugins/imageformats/: keys "paa" and
// "pac" and their MIME types (texture.json, written by CMake from the
// desktop association's names).
#include <QImageIOPlugin>

class TextureImagePlugin final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "texture.json")

public:
    // CanRead for the formats "paa" and "pac" (the name decides, the handler
    // still checks the content), and for an unnamed format when the device's
    // content is a texture; nothing else, never CanWrite.
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    // A TextureImageHandler reading `device`.
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
