#include "codec/TextureFormatLabel.h"

#include "codec/PixelFormats.h"

std::string TextureFormatLabel(uint16_t type, uint16_t paletteSize) {
    const PixelFormat* format = FindPixelFormat(type);
    if (!format) return "Unknown";
    if (type == TextureType::Palette)
        return std::string(format->Label) + " (" + std::to_string(unsigned(paletteSize)) + " colors) ";
    return format->Label;
}
