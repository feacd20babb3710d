#include "codec/PixelFormats.h"

#include <cstring>
#include <iterator>

#include "codec/DxtDecoders.h"
#include "codec/LzssExpand.h"
#include "codec/LzssPixelDecoder.h"

namespace {

void DecodeDxt1(const LevelDecodeInput& in, uint8_t* band, uint32_t firstUnit, uint32_t endUnit) {
    DecodeDXT1Band(in.Bytes, in.AlphaFlag, in.Width, in.Height, in.Size, band, firstUnit, endUnit, in.PixelsZeroed);
}

void DecodeDxt5(const LevelDecodeInput& in, uint8_t* band, uint32_t firstUnit, uint32_t endUnit) {
    DecodeDXT5Band(in.Bytes, in.Width, in.Height, in.Size, band, firstUnit, endUnit, in.PixelsZeroed);
}

// An LZSS level is one unit: the stream decodes from its start only.
bool WholeLevel(const LevelDecodeInput& in, uint32_t firstUnit, uint32_t endUnit) {
    return firstUnit == 0 && endUnit > 0 && in.Width >= 0 && in.Height >= 0;
}

template <uint16_t Type>
void DecodeWidened(const LevelDecodeInput& in, uint8_t* band, uint32_t firstUnit, uint32_t endUnit) {
    if (!WholeLevel(in, firstUnit, endUnit)) return;
    DecodeLzssPixels(Type, in.Palette, in.PaletteSize, in.Bytes, in.Size, band, int64_t(in.Width) * in.Height,
                     in.PixelsZeroed);
}

// ARGB8888's expanded bytes already are B, G, R, A: expanded in place.
void DecodeArgb8888(const LevelDecodeInput& in, uint8_t* band, uint32_t firstUnit, uint32_t endUnit) {
    if (!WholeLevel(in, firstUnit, endUnit)) return;
    const int64_t length = 4 * int64_t(in.Width) * in.Height;
    int32_t produced = 0;
    // An empty source expands nothing: a length of 0 would mean "no stated end".
    if (in.Size > 0 && length > 0)
        LzssExpandCounted(in.Bytes, band, static_cast<int32_t>(in.Size), static_cast<int32_t>(length), &produced);
    if (produced < length && !in.PixelsZeroed) std::memset(band + produced, 0, static_cast<size_t>(length - produced));
}

constexpr PixelFormat Formats[] = {
    {TextureType::DXT1, "DXT1 ", "dxt1", LevelStorage::DxtBlocks, 4, 8, true, DecodeDxt1},
    {TextureType::DXT5, "DXT5 ", "dxt5", LevelStorage::DxtBlocks, 4, 16, true, DecodeDxt5},
    {TextureType::ARGB1555, "A1R5G5B5 ", "argb1555", LevelStorage::LzssPixels, 1, 2, true,
     DecodeWidened<TextureType::ARGB1555>},
    {TextureType::ARGB4444, "A4R4G4B4 ", "argb4444", LevelStorage::LzssPixels, 1, 2, true,
     DecodeWidened<TextureType::ARGB4444>},
    {TextureType::IA88, "I8O8 ", "ia88", LevelStorage::LzssPixels, 1, 2, true, DecodeWidened<TextureType::IA88>},
    {TextureType::ARGB8888, "A8R8G8B8 ", "argb8888", LevelStorage::LzssPixels, 1, 4, true, DecodeArgb8888},
    // Its expanded pixel is 1 byte, though the reader sizes the expansion for 2.
    {TextureType::Palette, "Palette", "palette", LevelStorage::LzssPixels, 1, 1, false,
     DecodeWidened<TextureType::Palette>},
};

}  // namespace

const PixelFormat* FindPixelFormat(uint16_t code) {
    for (const PixelFormat& format : Formats)
        if (format.Code == code) return &format;
    return nullptr;
}

const PixelFormat* PixelFormatsBegin() { return std::begin(Formats); }
const PixelFormat* PixelFormatsEnd() { return std::end(Formats); }
