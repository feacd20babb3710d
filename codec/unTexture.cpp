#include "codec/unTexture.h"

#include <cstring>

#include "codec/TextureDirectory.h"

unTexture::unTexture() { InitTexture(*this); }

void InitTexture(unTexture& texture) {
    texture.Type = 0;
    texture.AvgColor = 0;
    texture.AlphaFlag = 0;
    texture.MaxColor = 0;
    texture.Swizzle = 0;
    texture.HasOffsets = 0;
    texture.PaletteSize = 0;
    texture.Palette.reset();
    texture.MipCount = -1;
    for (auto& offset : texture.MipOffsets) offset = 0;
    for (auto& mip : texture.Mipmaps) mip.reset();
}

// One list of fields: a reused texture (a directory read again) keeps no
// value of the file before, positions and tag values included.
void ResetTexture(unTexture& texture) { InitTexture(texture); }

void CopyTextureHeader(const unTexture& from, unTexture& to) {
    to.Type = from.Type;
    to.AvgColor = from.AvgColor;
    to.AlphaFlag = from.AlphaFlag;
    to.MaxColor = from.MaxColor;
    to.Swizzle = from.Swizzle;
    for (int i = 0; i < MaxMipmaps; ++i) to.MipOffsets[i] = from.MipOffsets[i];
    to.HasOffsets = from.HasOffsets;
    to.PaletteSize = from.PaletteSize;
    to.Palette.reset();
    if (from.Palette) {
        const size_t bytes = size_t(from.PaletteSize) * 3;
        to.Palette.reset(new uint8_t[bytes > 0 ? bytes : 1]());
        std::memcpy(to.Palette.get(), from.Palette.get(), bytes);
    }
}
