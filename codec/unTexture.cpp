#include "codec/unTexture.h"

#include <cstring>

#include "codec/TextureDirectory.h"

unTexture::unTexture() { InitTexture(*this); }

void InitTexture(unTexture& texture) {
    texture.Type = 0;
    texture.AvgColor = 0;
    texture.AlphaFlag = 0;
    texture.HasOffsets = 0;
    texture.PaletteSize = 0;
    texture.Palette.reset();
    texture.MipCount = -1;
    for (auto& offset : texture.MipOffsets) offset = 0;
    for (auto& mip : texture.Mipmaps) mip.reset();
}

void ResetTexture(unTexture& texture) {
    for (auto& mip : texture.Mipmaps) {
        if (mip) {
            mip->Data.reset();
            mip.reset();
        }
    }
    texture.Palette.reset();
    texture.PaletteSize = 0;
    texture.Type = 0;
    texture.MipCount = -1;
    texture.HasOffsets = 0;
    texture.AlphaFlag = 0;
    texture.AvgColor = 0;
}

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
