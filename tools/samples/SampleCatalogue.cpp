#include "tools/samples/SampleCatalogue.h"

#include "codec/TextureTypes.h"
#include "tools/encoder/FileSaving.h"
#include "tools/samples/SamplePictures.h"

namespace sample_pictures {
namespace {

sample_encoder::EncodeOptions Options(uint16_t type, int levels) {
    sample_encoder::EncodeOptions o;
    o.Type = type;
    o.MaxLevels = levels;
    return o;
}

std::vector<SampleTexture> MakeCatalogue() {
    std::vector<SampleTexture> list;

    auto rings = Options(TextureType::DXT5, 7);  // 256 down to 4
    rings.ColourTags = true;
    list.push_back({"rings_dxt5.paa", RingsPicture, 256, rings});

    auto checker = Options(TextureType::DXT1, 6);  // 128 down to 4
    checker.LevelOffsets = true;
    checker.ColourTags = true;
    list.push_back({"checker_dxt1_offsets.pac", CheckerPicture, 128, checker});

    auto flower = Options(TextureType::DXT1, 1);
    flower.AlphaFlag = true;
    list.push_back({"flower_dxt1_alpha.paa", FlowerCutoutPicture, 128, flower});

    auto stripes = Options(TextureType::ARGB1555, 1);
    stripes.AlphaFlag = true;
    list.push_back({"stripes_argb1555.pac", PunchedStripesPicture, 128, stripes});

    auto field = Options(TextureType::ARGB4444, 1);
    field.AlphaFlag = true;
    list.push_back({"colourfield_argb4444.paa", ColourFieldPicture, 128, field});

    auto glow = Options(TextureType::IA88, 1);
    glow.AlphaFlag = true;
    list.push_back({"glow_ia88.pac", GreyGlowPicture, 128, glow});

    auto spiral = Options(TextureType::ARGB8888, 5);  // 128 down to 8
    spiral.AlphaFlag = true;
    spiral.ColourTags = true;
    list.push_back({"spiral_argb8888.paa", SpiralPicture, 128, spiral});

    auto glass = Options(TextureType::Palette, 3);  // 128 down to 32
    list.push_back({"glass_palette.pac", StainedGlassPicture, 128, glass});

    // As the game's later tools write them: every level one LZO1X stream,
    // with the tags those tools add.
    auto lzoRings = Options(TextureType::DXT5, 9);  // 256 down to 1: the last two are whole blocks
    lzoRings.LzoLevels = true;
    lzoRings.LevelOffsets = true;
    lzoRings.ColourTags = true;
    lzoRings.AlphaFlag = true;
    lzoRings.MinLevelSide = 1;
    lzoRings.SwizzleTag = true;
    lzoRings.Swizzle = 0x05040302;
    list.push_back({"rings_dxt5_lzo.paa", RingsPicture, 256, lzoRings});

    auto lzoChecker = Options(TextureType::DXT1, 6);  // 128 down to 4, one after another
    lzoChecker.LzoLevels = true;
    lzoChecker.ColourTags = true;
    list.push_back({"checker_dxt1_lzo.paa", CheckerPicture, 128, lzoChecker});

    return list;
}

}  // namespace

const std::vector<SampleTexture>& SampleTextures() {
    static const std::vector<SampleTexture> catalogue = MakeCatalogue();
    return catalogue;
}

std::vector<uint8_t> BuildSample(const SampleTexture& sample) {
    return sample_encoder::EncodeTexture(sample.Picture(sample.Size), sample.Options);
}

std::vector<std::string> WriteSamples(const std::string& folder) {
    std::vector<std::string> written;
    for (const SampleTexture& sample : SampleTextures()) {
        const std::string path = folder + "/" + sample.FileName;
        sample_encoder::SaveBytes(path, BuildSample(sample));
        written.push_back(path);
    }
    return written;
}

}  // namespace sample_pictures
