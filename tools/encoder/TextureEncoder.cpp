#include "tools/encoder/TextureEncoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "codec/TextureTypes.h"
#include "tools/encoder/LzssCompressor.h"
#include "tools/encoder/MipChain.h"
#include "tools/encoder/PalettePacker.h"
#include "tools/encoder/RawPixelPackers.h"

namespace sample_encoder {
namespace {

bool IsDxt(uint16_t type) { return type == TextureType::DXT1 || type == TextureType::DXT5; }

uint32_t PackBgra(const uint32_t channel[4]) {
    return channel[0] | (channel[1] << 8) | (channel[2] << 16) | (channel[3] << 24);
}

uint32_t MeanColour(const BgraImage& image) {
    uint64_t sum[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < image.pixels.size(); ++i) sum[i % 4] += image.pixels[i];
    const uint64_t n = std::max<uint64_t>(1, image.PixelCount());
    uint32_t mean[4];
    for (int c = 0; c < 4; ++c) mean[c] = static_cast<uint32_t>((sum[c] + n / 2) / n);
    return PackBgra(mean);
}

uint32_t MaxColour(const BgraImage& image) {
    uint32_t top[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < image.pixels.size(); ++i) top[i % 4] = std::max<uint32_t>(top[i % 4], image.pixels[i]);
    return PackBgra(top);
}

void CheckPicture(const BgraImage& top) {
    if (top.width <= 0 || top.height <= 0 || top.pixels.size() != top.PixelCount() * 4)
        throw std::invalid_argument("picture: " + std::to_string(top.width) + "x" + std::to_string(top.height) +
                                    " with " + std::to_string(top.pixels.size()) +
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
    file.type = options.type;
    file.levelOffsets = options.levelOffsets;
    if (options.colourTags) {
        file.tags.push_back(ValueTag("CGVA", MeanColour(top)));
        file.tags.push_back(ValueTag("CXAM", MaxColour(top)));
    }
    if (options.alphaFlag) file.tags.push_back(ValueTag("GALF", 1));

    const bool palette = options.type == TextureType::Palette;
    const std::vector<BgraImage> chain =
        BuildMipChain(top, options.maxLevels, IsDxt(options.type) ? 4 : 2, palette ? MipFilter::Point : MipFilter::Box);

    if (palette) {
        PaletteImage packed = PackPalette(top);
        file.palette = packed.palette;
        for (size_t i = 0; i < chain.size(); ++i) {
            std::vector<uint8_t> indices = i == 0 ? packed.indices : MapToPalette(chain[i], packed.palette);
            file.levels.push_back({chain[i].width, chain[i].height, LzssCompress(indices, options.lzssMaxChain)});
        }
        return file;
    }
    for (const BgraImage& level : chain) {
        std::vector<uint8_t> bytes;
        if (options.type == TextureType::DXT1) bytes = EncodeDxt1(level, options.alphaFlag, options.dxtQuality);
        else if (options.type == TextureType::DXT5) bytes = EncodeDxt5(level, options.dxtQuality);
        else if (options.type == TextureType::ARGB1555 || options.type == TextureType::ARGB4444 ||
                 options.type == TextureType::IA88 || options.type == TextureType::ARGB8888)
            bytes = EncodeRawLevel(options.type, level, options.lzssMaxChain);
        else throw std::invalid_argument("texture: unknown type code " + std::to_string(options.type));
        file.levels.push_back({level.width, level.height, std::move(bytes)});
    }
    return file;
}

std::vector<uint8_t> EncodeTexture(const BgraImage& top, const EncodeOptions& options) {
    return WriteTextureFile(BuildTexture(top, options));
}

}  // namespace sample_encoder
