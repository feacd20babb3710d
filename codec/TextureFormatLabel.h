#pragma once
#include <cstdint>
#include <string>

// The pixel-format label shown for a texture: "DXT1 ", "A8R8G8B8 ",
// "Palette (256 colors) " ... with its trailing blank, or "Unknown".
std::string TextureFormatLabel(uint16_t type, uint16_t paletteSize);
