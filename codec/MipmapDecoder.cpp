// Stored level bytes to a BGRA buffer.
#include <algorithm>
#include <cstring>
#include <new>

#include "codec/DxtDecoders.h"
#include "codec/LevelDecoder.h"
#include "codec/LzssExpand.h"
#include "codec/LzssPixelDecoder.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"

namespace {

// Expands the stored bytes into dst[0, length); what the stream does not
// produce is 0. An empty source expands nothing (the expander would read a
// length of 0 as "no stated end").
void ExpandInto(const uint8_t* data, uint32_t size, uint8_t* dst, int64_t length) {
    int32_t produced = 0;
    if (size > 0 && length > 0)
        LzssExpandCounted(data, dst, static_cast<int32_t>(size), static_cast<int32_t>(length), &produced);
    if (produced < length) std::memset(dst + produced, 0, static_cast<size_t>(length - produced));
}

bool IsDxt(uint16_t type) { return type == TextureType::DXT1 || type == TextureType::DXT5; }

}  // namespace

uint32_t LevelDecodeUnits(uint16_t type, int32_t height) { return IsDxt(type) ? DxtBlockRows(height) : 1; }

uint32_t LevelUnitRows(uint16_t type, int32_t height) {
    return IsDxt(type) ? 4 : static_cast<uint32_t>(std::max(height, 0));
}

bool LevelUnitBytes(const unTexture& t, int32_t width, int32_t height, uint32_t size, uint32_t firstUnit,
                    uint32_t endUnit, uint64_t& offset, uint64_t& length) {
    offset = length = 0;
    return IsDxt(t.Type) &&
           DxtBandBytes(t.Type == TextureType::DXT5, width, height, size, firstUnit, endUnit, offset, length);
}

void DecodeLevelBandInto(const unTexture& t, int32_t width, int32_t height, const uint8_t* data, uint32_t size,
                         uint8_t* band, uint32_t firstUnit, uint32_t endUnit) {
    if (t.Type == TextureType::DXT1)
        DecodeDXT1Band(data, static_cast<uint8_t>(t.AlphaFlag & 0xFF), width, height, size, band, firstUnit, endUnit);
    else if (t.Type == TextureType::DXT5)
        DecodeDXT5Band(data, width, height, size, band, firstUnit, endUnit);
    else
        DecodeLevelInto(t, width, height, data, size, band, firstUnit, endUnit);  // one unit: the band is the level
}

void DecodeLevelInto(const unTexture& t, int32_t width, int32_t height, const uint8_t* data, uint32_t size,
                     uint8_t* dst, uint32_t firstUnit, uint32_t endUnit) {
    if (t.Type == TextureType::DXT1) {
        DecodeDXT1Rows(data, static_cast<uint8_t>(t.AlphaFlag & 0xFF), width, height, size, dst, firstUnit, endUnit);
        return;
    }
    if (t.Type == TextureType::DXT5) {
        DecodeDXT5Rows(data, width, height, size, dst, firstUnit, endUnit);
        return;
    }
    if (firstUnit > 0 || endUnit == 0 || width < 0 || height < 0) return;
    const int64_t n = int64_t(width) * height;

    switch (t.Type) {
        case TextureType::ARGB8888: ExpandInto(data, size, dst, 4 * n); break;
        case TextureType::ARGB1555:
        case TextureType::ARGB4444:
        case TextureType::IA88:
        case TextureType::Palette: DecodeLzssPixels(t.Type, t.Palette.get(), t.PaletteSize, data, size, dst, n); break;
        default:
            // A code that names no format writes no pixel.
            std::memset(dst, 0, static_cast<size_t>(4 * n));
            break;
    }
}

void DecodeLevelInto(const unTexture& header, int32_t width, int32_t height, const uint8_t* stored, uint32_t size,
                     uint8_t* pixels) {
    DecodeLevelInto(header, width, height, stored, size, pixels, 0, LevelDecodeUnits(header.Type, height));
}

void unTextureLoader::DecodeMipmap(unMipmap* mip, const uint8_t* data, uint32_t size) {
    const int32_t width = mip->Width;
    const int32_t height = mip->Height;
    if (width < 0 || height < 0) return;
    const int64_t n = int64_t(width) * height;
    if (n > MaxLevelPixels) return;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[n > 0 ? 4 * n : 1]);
    if (!out) return;
    DecodeLevelInto(*Texture, width, height, data, size, out.get());
    mip->Data = std::move(out);
}
