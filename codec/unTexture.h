#pragma once
#include <cstdint>
#include <memory>

// One decoded mip level: Width x Height pixels of 4 bytes, B G R A, rows top down.
struct unMipmap {
    int32_t Width = -1;
    int32_t Height = -1;
    std::unique_ptr<uint8_t[]> Data;
};

constexpr int MaxMipmaps = 16;

// In-memory form of one texture file. Created by unTextureLoader::Load;
// its caller owns it and releases it with ResetTexture, then delete
// (TexturePtr, codec/TexturePtr.h, does both).
struct unTexture {
    unTexture();

    uint16_t Type;
    uint32_t AvgColor;
    uint32_t AlphaFlag;
    uint32_t MaxColor = 0;
    uint32_t Swizzle = 0;
    uint32_t MipOffsets[MaxMipmaps];
    int32_t HasOffsets;
    uint16_t PaletteSize;
    std::unique_ptr<uint8_t[]> Palette;  // PaletteSize entries of 3 bytes
    int32_t MipCount;                    // -1 until levels have been read
    std::unique_ptr<unMipmap> Mipmaps[MaxMipmaps];
};

void InitTexture(unTexture& texture);
void ResetTexture(unTexture& texture);
