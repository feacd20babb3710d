#include "tools/encoder/TextureEncoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "codec/TextureTypes.h"
#include "encoder/LevelStorage.h"
#include "encoder/PixelPacking.h"
#include "tools/encoder/LzssCompressor.h"
#include "tools/encoder/MipChain.h"
#include "tools/encoder/PalettePacker.h"

namespace sample_encoder {
namespace {

bool IsDxt(uint16_t type) { return type == TextureType::DXT1 || type == TextureType::DXT5; }

uint32_t PackBgra(const uint32_t channel[4]) {
    return channel[0] | (channel[1] << 8) | (channel[2] << 16) | (channel[3] << 24);
}

uint32_t MeanColour(const BgraImage& image) {
    uint64_t sum[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < image.Pixels.size(); ++i) sum[i % 4] += image.Pixels[i];
    const uint64_t n = std::max<uint64_t>(1, image.PixelCount());
    uint32_t mean[4];
    for (int c = 0; c < 4; ++c) mean[c] = static_cast<uint32_t>((sum[c] + n / 2) / n);
    return PackBgra(mean);
}

uint32_t MaxColour(const BgraImage& image) {
    uint32_t top[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < image.Pixels.size(); ++i) top[i % 4] = std::max<uint32_t>(top[i % 4], image.Pixels[i]);
    return PackBgra(top);
}

// A level narrower or lower than a block grown to its whole blocks by
// repeating its last column and row; any other picture as it is (the block
// encoder refuses sides that are not multiples of 4).
const BgraImage& PadToWholeBlocks(const BgraImage& image) {
    thread_local BgraImage padded;
    if (image.Width >= 4 && image.Height >= 4) return image;
    padded = BgraImage((image.Width + 3) / 4 * 4, (image.Height + 3) / 4 * 4);
    for (int32_t y = 0; y < padded.Height; ++y)
        for (int32_t x = 0; x < padded.Width; ++x) {
            const uint8_t* from = image.At(std::min(x, image.Width - 1), std::min(y, image.Height - 1));
            std::copy(from, from + 4, padded.At(x, y));
        }
    return padded;
}

void CheckPicture(const BgraImage& top) {
    if (top.Width <= 0 || top.Height <= 0 || top.Pixels.size() != top.PixelCount() * 4)
        throw std::invalid_argument("picture: " + std::to_string(top.Width) + "x" + std::to_string(top.Height) +
                                    " with " + std::to_string(top.Pixels.size()) +
                                    " pixel bytes is not a valid BGRA picture");
}

}  // namespace

std::vector<uint8_t> EncodeRawLevel(uint16_t type, const BgraImage& level, int lzssMaxChain) {
    switch (type) {
        case TextureType::ARGB1555: return LzssCompress(Pack1555(level), lzssMaxChain);
        case TextureType::ARGB4444: return LzssCompress(Pack4444(level), lzssMaxChain);
        case TextureType::IA88: return LzssCompress(Pack8080(level), lzssMaxChain);
        case TextureType::ARGB8888: return LzssCompress(Pack8888(level), lzssMaxChain);
        default: throw std::invalid_argument("raw level: type is not an LZSS pixel format");
    }
}

TextureFile BuildTexture(const BgraImage& top, const EncodeOptions& options) {
    CheckPicture(top);
    TextureFile file;
    file.Type = options.Type;
    file.LevelOffsets = options.LevelOffsets;
    if (options.ColourTags) {
        file.Tags.push_back(ValueTag("CGVA", MeanColour(top)));
        file.Tags.push_back(ValueTag("CXAM", MaxColour(top)));
    }
    if (options.AlphaFlag) file.Tags.push_back(ValueTag("GALF", 1));
    if (options.SwizzleTag) file.Tags.push_back(ValueTag("ZIWS", options.Swizzle));

    const bool palette = options.Type == TextureType::Palette;
    const int minSide = options.MinLevelSide > 0 ? options.MinLevelSide : IsDxt(options.Type) ? 4 : 2;
    const std::vector<BgraImage> chain =
        BuildMipChain(top, options.MaxLevels, minSide, palette ? MipFilter::Point : MipFilter::Box);

    if (palette) {
        PaletteImage packed = PackPalette(top);
        file.Palette = packed.Palette;
        for (size_t i = 0; i < chain.size(); ++i) {
            std::vector<uint8_t> indices = i == 0 ? packed.Indices : MapToPalette(chain[i], packed.Palette);
            file.Levels.push_back({chain[i].Width, chain[i].Height, LzssCompress(indices, options.LzssMaxChain)});
        }
        return file;
    }
    for (const BgraImage& level : chain) {
        std::vector<uint8_t> bytes;
        // A level below 4 pixels is its one block, cropped by the reader.
        const BgraImage& blocks = IsDxt(options.Type) ? PadToWholeBlocks(level) : level;
        if (options.Type == TextureType::DXT1) bytes = EncodeDxt1(blocks, options.AlphaFlag, options.DxtQuality);
        else if (options.Type == TextureType::DXT5) bytes = EncodeDxt5(blocks, options.DxtQuality);
        else if (options.Type == TextureType::ARGB1555 || options.Type == TextureType::ARGB4444 ||
                 options.Type == TextureType::IA88 || options.Type == TextureType::ARGB8888)
            bytes = EncodeRawLevel(options.Type, level, options.LzssMaxChain);
        else throw std::invalid_argument("texture: unknown type code " + std::to_string(options.Type));
        const bool lzo = options.LzoLevels && IsDxt(options.Type);
        if (lzo) bytes = CompressLzoBest(bytes.data(), bytes.size());
        file.Levels.push_back({level.Width, level.Height, std::move(bytes), lzo});
    }
    return file;
}

std::vector<uint8_t> EncodeTexture(const BgraImage& top, const EncodeOptions& options) {
    return WriteTextureFile(BuildTexture(top, options));
}

}  // namespace sample_encoder
