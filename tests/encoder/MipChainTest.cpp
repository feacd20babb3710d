// The streamed chain against the whole-picture filter it replaces in the
// encoder: the same bytes, level by level, whatever the steps and bands.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoder/FilteredPicture.h"
#include "encoder/MipChain.h"
#include "platform/ParallelBands.h"

namespace mip_chain_test {
namespace {

using Sizes = std::vector<std::pair<int32_t, int32_t>>;

BgraPicture Noise(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    BgraPicture p(w, h);
    for (uint8_t& b : p.Pixels) b = uint8_t(rng());
    return p;
}

// The levels as the encoder once made them: Resample after Resample, each
// level's alpha scaled to keep the top's coverage when asked.
std::vector<BgraPicture> Reference(const BgraPicture& picture, const Sizes& sizes, FilterSpace space, double coverage) {
    std::vector<BgraPicture> levels;
    FilteredPicture filtered;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = sizes[i];
        filtered = i == 0 ? Resample(picture, space, w, h, ChosenMipFilter) : Resample(filtered, w, h, ChosenMipFilter);
        levels.push_back(ToBgra(filtered, space, coverage >= 0 ? CoverageScale(filtered, coverage) : 1.0f));
    }
    return levels;
}

struct ChainCase {
    const char* name;
    int32_t width, height;
    Sizes sizes;
};

TEST(MipChain, SameBytesAsResampleAfterResample) {
    const ChainCase cases[] = {
        {"halving, square", 64, 64, {{32, 32}, {16, 16}, {8, 8}, {4, 4}}},
        {"halving, wide", 256, 32, {{128, 16}, {64, 8}, {32, 4}}},
        {"resized first, then halved", 50, 30, {{64, 32}, {32, 16}, {16, 8}, {8, 4}}},
        {"shrunk unevenly", 300, 17, {{256, 16}, {128, 8}}},
        {"one level", 40, 40, {{16, 16}}},
        {"one pixel wide", 1, 64, {{1, 32}, {1, 16}}},
        {"tall steps", 8, 2048, {{4, 1024}, {2, 512}, {1, 256}}},
    };
    const BandRunner bands = [](uint32_t count, uint32_t minBand, const std::function<void(uint32_t, uint32_t)>& work) {
        RunInBands(count, minBand, work);
    };
    for (const ChainCase& c : cases)
        for (FilterSpace space : {FilterSpace::LinearLight, FilterSpace::NormalVectors})
            for (bool spread : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (space == FilterSpace::LinearLight ? ", light" : ", normals") +
                             (spread ? ", in bands" : ""));
                const BgraPicture picture = Noise(c.width, c.height, uint32_t(c.width * 31 + c.height));
                MipChainOptions options;
                options.Space = space;
                if (spread) options.Bands = bands;
                const MipChain chain = MakeMipChain(picture, c.sizes, options);
                const std::vector<BgraPicture> expected = Reference(picture, c.sizes, space, -1);
                ASSERT_EQ(chain.Levels.size(), expected.size());
                for (size_t i = 0; i < expected.size(); ++i) {
                    EXPECT_EQ(chain.Levels[i].Width, expected[i].Width);
                    EXPECT_EQ(chain.Levels[i].Height, expected[i].Height);
                    EXPECT_EQ(chain.Levels[i].Pixels, expected[i].Pixels) << "level " << i;
                }
            }
}

TEST(MipChain, KeptAlphasScaleAsTheWholeLevelWould) {
    const BgraPicture picture = Noise(128, 64, 7);
    const Sizes sizes = {{64, 32}, {32, 16}, {16, 8}};
    const double coverage = AlphaCoverage(picture);
    MipChainOptions options;
    options.KeepAlphas = true;
    MipChain chain = MakeMipChain(picture, sizes, options);
    const std::vector<BgraPicture> expected = Reference(picture, sizes, FilterSpace::LinearLight, coverage);
    ASSERT_EQ(chain.Alphas.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        ScaleLevelAlpha(chain.Levels[i], chain.Alphas[i],
                        CoverageScale(chain.Alphas[i].data(), 1, chain.Alphas[i].size(), coverage));
        EXPECT_EQ(chain.Levels[i].Pixels, expected[i].Pixels) << "level " << i;
    }
}

TEST(MipChain, StopsWhenAsked) {
    int asked = 0;
    MipChainOptions options;
    options.Cancelled = [&] { return ++asked > 1; };
    const MipChain chain = MakeMipChain(Noise(64, 1024, 3), {{32, 512}, {16, 256}}, options);
    EXPECT_TRUE(chain.Cancelled);
    EXPECT_TRUE(chain.Levels.empty());
}

}  // namespace
}  // namespace mip_chain_test
