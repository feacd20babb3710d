#include "codec/TextureFormatLabel.h"

#include "codec/TextureTypes.h"

std::string TextureFormatLabel(uint16_t type, uint16_t paletteSize) {
    switch (type) {
        case TextureType::DXT1: return "DXT1 ";
        case TextureType::DXT5: return "DXT5 ";
        case TextureType::ARGB1555: return "A1R5G5B5 ";
        case TextureType::ARGB4444: return "A4R4G4B4 ";
        case TextureType::IA88: return "I8O8 ";
        case TextureType::ARGB8888: return "A8R8G8B8 ";
        case TextureType::Palette: return "Palette (" + std::to_string(unsigned(paletteSize)) + " colors) ";
        default: return "Unknown";
    }
}
