#include <gtest/gtest.h>

#include <vector>

#include "codec/TextureTypes.h"
#include "encoder/LzssCompression.h"
#include "encoder/PixelPacking.h"
#include "tools/encoder/LzssCompressor.h"
#include "tools/samples/SamplePictures.h"

namespace {

// The encoder's optimal parse against the sample writer's lazy matcher, on
// the stored pixels of every sample picture in every LZSS format.
TEST(LzssAgainstSampleWriter, NeverLargerAndSmallerOverAll) {
    using Picture = BgraPicture (*)(int32_t);
    const Picture pictures[] = {sample_pictures::RingsPicture,       sample_pictures::CheckerPicture,
                                sample_pictures::GreyGlowPicture,    sample_pictures::PunchedStripesPicture,
                                sample_pictures::ColourFieldPicture, sample_pictures::SpiralPicture};
    size_t ours = 0, theirs = 0;
    for (Picture make : pictures) {
        const BgraPicture picture = make(128);
        for (uint16_t type : {TextureType::ARGB1555, TextureType::ARGB4444, TextureType::IA88, TextureType::ARGB8888}) {
            const std::vector<uint8_t> pixels = PackPixels(type, picture);
            const size_t optimal = CompressLzss(pixels.data(), pixels.size()).size();
            const size_t lazy = sample_encoder::LzssCompress(pixels).size();
            EXPECT_LE(optimal, lazy) << "type " << type;
            ours += optimal;
            theirs += lazy;
        }
    }
    EXPECT_LT(ours, theirs);
}

}  // namespace
