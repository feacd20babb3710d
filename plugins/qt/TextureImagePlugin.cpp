#include "plugins/qt/TextureImagePlugin.h"

#include "plugins/qt/TextureImageHandler.h"

namespace {

bool IsTextureKey(const QByteArray& format) { return format == "paa" || format == "pac"; }

}  // namespace

QImageIOPlugin::Capabilities TextureImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    if (IsTextureKey(format.toLower())) return CanRead;
    if (!format.isEmpty()) return {};
    return TextureImageHandler::CanRead(device) ? Capabilities(CanRead) : Capabilities();
}

QImageIOHandler* TextureImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new TextureImageHandler;
    handler->setDevice(device);
    handler->setFormat(IsTextureKey(format.toLower()) ? format.toLower() : QByteArray("paa"));
    return handler;
}
