#pragma once
// A picture's mip chain made in one pass down its rows: each level is
// filtered from the level above as that level's rows arrive, so no level is
// ever held whole in floats -- only each level's stored BGRA and, per level,
// the few float rows its filter still reads. For a 16384 x 16384 picture
// that is the difference between holding the picture and its chain (1.3x
// the picture) and holding level 1 in floats beside it (another 1x, and
// 2x more while it was filtered). The levels are, to the bit, those of
// Resample after Resample and ToBgra (FilteredPicture.h).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "codec/LevelReader.h"
#include "encoder/BgraPicture.h"
#include "encoder/FilteredPicture.h"
#include "encoder/MipFilter.h"

struct MipChainOptions {
    FilterSpace Space = FilterSpace::LinearLight;
    MipFilter Filter = ChosenMipFilter;
    // Keep each level's filtered alpha (before rounding), for a scale of
    // alpha chosen once the level is whole (CoverageScale).
    bool KeepAlphas = false;
    // Where the rows of a step are spread (null: the calling thread).
    BandRunner Bands;
    // Asked between steps; true stops the chain.
    std::function<bool()> Cancelled;
};

struct MipChain {
    std::vector<BgraPicture> Levels;
    // With KeepAlphas: each level's alpha values, one float a pixel.
    std::vector<std::vector<float>> Alphas;
    bool Cancelled = false;
};

// The levels of the sizes given (each side at least 1), each resampled from
// the one before it and the first from `picture`, in stored BGRA with alpha
// unscaled. Throws std::bad_alloc when memory runs out.
MipChain MakeMipChain(const BgraPicture& picture, const std::vector<std::pair<int32_t, int32_t>>& sizes,
                      const MipChainOptions& options);

// Sets a level's stored alpha from its kept alpha values times `scale`, as
// ToBgra would have.
void ScaleLevelAlpha(BgraPicture& level, const std::vector<float>& alphas, float scale);
