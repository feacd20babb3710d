#include "codec/unTexture.h"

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
