/*
 * Turns one BGRA picture into the bytes of a texture file with its mip levels. EncodeTexture
 * builds an Encoding for the call, whose Run settles the type and sides, makes the chain, stores
 * each level and writes the file. DXT levels are compressed on threads of their own and collected
 * at the end, so file.Levels and storing_ must stay in step, one entry a level. A refusal or
 * cancellation goes through Fail, which leaves only the problem text in the result; a failed
 * allocation is caught in EncodeTexture.
 */
#include "encoder/TextureEncoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <future>
#include <memory>
#include <new>

#include "codec/ContainerLayout.h"
#include "codec/PixelFormats.h"
#include "codec/TextureTypes.h"
#include "encoder/DxtEncoder.h"
#include "encoder/FilteredPicture.h"  // AlphaCoverage, CoverageScale
#include "encoder/HeaderValues.h"
#include "encoder/LevelStorage.h"
#include "encoder/LzssCompression.h"
#include "encoder/MipChain.h"
#include "encoder/MipFilter.h"
#include "encoder/PixelPacking.h"
#include "encoder/TextureFileWriter.h"

namespace {

namespace Layout = ContainerLayout;

// A chain stops above the first level with a side below this.
constexpr int32_t MinChainSide = 4;

std::string SizeText(int32_t width, int32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// Stops at the first pixel that is not fully opaque. It would be true for a picture without
// pixels, which Run refuses before asking.
bool EveryAlphaOpaque(const BgraPicture& picture) {
    for (size_t i = 0; i < picture.PixelCount(); ++i)
        if (picture.Pixels[4 * i + 3] != 255) return false;
    return true;
}

// Level `index` of `count` blended toward the fade's target by
// index / (count - 1), colours only.
void FadeLevel(BgraPicture& level, LevelFade fade, size_t index, size_t count) {
    // The top level is never faded, and a chain of one level would divide by zero below.
    if (fade == LevelFade::None || count < 2 || index == 0) return;
    // With five levels, level 1 gets a share of 0.25 and level 4 the whole target: a red of 200
    // fading to 128 becomes 182 at level 1.
    const float share = std::min(1.0f, float(index) / float(count - 1));
    // BGRA order.
    const float target[3] = {fade == LevelFade::FlatNormal ? 255.0f : 128.0f, 128.0f, 128.0f};
    for (size_t i = 0; i < level.PixelCount(); ++i)
        for (int c = 0; c < 3; ++c) {
            uint8_t& value = level.Pixels[4 * i + size_t(c)];
            // The share lies within 0..1, so the result stays between the old value and the target
            // and fits a byte.
            value = static_cast<uint8_t>(std::lround(value + (target[c] - value) * share));
        }
}

// The sizes of the levels: each half the one above, down to the last whose
// sides are both at least 4 (the top always), at most `maxLevels`.
std::vector<std::pair<int32_t, int32_t>> ChainSizes(int32_t width, int32_t height, int32_t maxLevels) {
    std::vector<std::pair<int32_t, int32_t>> sizes{{width, height}};
    // Zero or a negative maxLevels sets no limit of the caller's own; the offset table's entries
    // still bound the chain.
    const size_t most =
        maxLevels > 0 ? std::min<size_t>(size_t(maxLevels), Layout::OffsetEntries) : size_t(Layout::OffsetEntries);
    while (sizes.size() < most) {
        const auto [w, h] = sizes.back();
        const int32_t halfW = std::max(w / 2, 1), halfH = std::max(h / 2, 1);
        // Both sides must stay at 4 or more: 256x16 gives 128x8 and 64x4, then stops because 32x2
        // is too low. A 2x2 top is kept as the only level.
        if (halfW < MinChainSide || halfH < MinChainSide) break;
        sizes.emplace_back(halfW, halfH);
    }
    return sizes;
}

// The work of a single call. It keeps references to the caller's options and result, so it must
// not outlive them, and Run sets format_, space_ and cutOut_ before Store reads them.
class Encoding {
public:
    Encoding(const TextureEncodeOptions& options, EncodedTexture& texture) : options_(options), texture_(texture) {}

    EncodeStatus Run(const BgraPicture& picture) {
        // The loops over pixels here and in the packers index by PixelCount, so a buffer of
        // another length must be refused first.
        if (picture.Width <= 0 || picture.Height <= 0 || picture.Pixels.size() != picture.PixelCount() * 4)
            return Fail(EncodeStatus::EmptyPicture, "the picture has no pixels");
        // Type 0 leaves the choice to the picture: DXT1 when each pixel is opaque, else DXT5. The
        // alphas are scanned only in that case.
        const uint16_t type = options_.Type != 0          ? options_.Type
                              : EveryAlphaOpaque(picture) ? TextureType::DXT1
                                                          : TextureType::DXT5;
        format_ = FindPixelFormat(type);
        if (!format_ || !format_->Writable)
            return Fail(EncodeStatus::NotWritable, "the encoder does not write type " + std::to_string(type));

        int32_t width = picture.Width, height = picture.Height;
        // True when each side is a power of two; the sides need not be equal, so 64x256 counts.
        const bool squared = std::has_single_bit(uint32_t(width)) && std::has_single_bit(uint32_t(height));
        std::string problem;
        if (const EncodeStatus sides = CheckEncodedSides(width, height, type, options_.PowerOfTwo, problem);
            sides != EncodeStatus::Encoded)
            return Fail(sides, std::move(problem));
        // The same rounding and caps as in CheckEncodedSides: the two must change together, or the
        // sides used are no longer the sides checked.
        if (!squared) {
            width = std::min(NearestPowerOfTwo(width), MostEncodedWidth(type));
            height = std::min(NearestPowerOfTwo(height), MaxEncodedSide);
        }

        space_ = options_.NormalMap    ? FilterSpace::NormalVectors
                 : options_.LinearData ? FilterSpace::LinearData
                                       : FilterSpace::LinearLight;
        const auto sizes = ChainSizes(width, height, options_.MaxLevels);
        // Adding 17 rounds the count of references up: a 1024x1024 level of 4-byte pixels has
        // 4194304 bytes and needs at least 233017 of them.
        if (format_->Storage == LevelStorage::LzssPixels)
            for (size_t i = 0; i < sizes.size(); ++i) {
                const auto [w, h] = sizes[i];
                // Even a stream of nothing but 18-byte references would not fit: said before any work.
                const uint64_t fewest = LzssStreamBytes(0, (uint64_t(w) * uint64_t(h) * format_->UnitBytes + 17) / 18);
                if (fewest > Layout::MaxStoredSize)
                    return Fail(EncodeStatus::LevelTooLarge, "level " + std::to_string(i) + " (" + SizeText(w, h) +
                                                                 ") takes at least " + std::to_string(fewest) +
                                                                 " bytes, more than the 24-bit size field holds");
            }
        if (Stopped()) return Fail(EncodeStatus::Cancelled, "cancelled");

        // The chain is made in one pass down the picture's rows, so that no
        // level is held whole in floats. A picture already square in powers
        // of two is its top level as it is, stored before the chain is made
        // (its LZO storing then runs beside the chain); any other is resized
        // as the chain's first level.
        MipChainOptions chainOptions;
        chainOptions.Space = space_;
        chainOptions.KeepAlphas = options_.AlphaCoverage;
        chainOptions.Bands = options_.Bands;
        chainOptions.Cancelled = options_.Cancelled;
        TextureFile file;
        MipChain chain;
        if (!squared) {
            chain = MakeMipChain(picture, sizes, chainOptions);
            if (chain.Cancelled) return Fail(EncodeStatus::Cancelled, "cancelled");
        }
        // A reference, not a copy: for a resized picture it points into the chain, so everything
        // read from it must be read before that level is emptied below.
        const BgraPicture& top = squared ? picture : chain.Levels.front();

        file.Type = type;
        file.Tags.push_back(ValueTag("CGVA", AverageColour(top, space_ != FilterSpace::LinearLight)));
        file.Tags.push_back(ValueTag("CXAM", MaximumColour(top)));
        const AlphaMode alpha = AlphaModeOf(top);
        if (alpha != AlphaMode::Opaque)
            file.Tags.push_back(
                ValueTag("GALF", alpha == AlphaMode::CutOut ? Layout::AlphaCutOut : Layout::AlphaInterpolated));
        file.LevelOffsets = true;
        file.EndRecord = true;
        // Must be set before the first Store, which reads it for DXT1. Interpolated alpha sets it
        // as well as cut-out alpha.
        cutOut_ = alpha != AlphaMode::Opaque;
        // Measured once on the top level; the levels below are scaled to match it.
        const double coverage = options_.AlphaCoverage ? AlphaCoverage(top) : 0.0;

        if (squared) {
            file.Levels.push_back(Store(picture));
            if (sizes.size() > 1) {
                // The top is left out, so chain.Levels[0] is level 1 of the file. With a single
                // size the chain stays empty and the loop below does nothing.
                chain = MakeMipChain(picture, {sizes.begin() + 1, sizes.end()}, chainOptions);
                if (chain.Cancelled) return Fail(EncodeStatus::Cancelled, "cancelled");
            }
        } else {
            // The resized top keeps its alpha as filtered.
            file.Levels.push_back(Store(chain.Levels.front()));
            // Store has already turned the pixels into blocks or packed bytes of its own, so they
            // can be freed here.
            chain.Levels.front() = BgraPicture{};
        }
        // The chain's levels below the top, each stored and then let go.
        for (size_t i = squared ? 0 : 1; i < chain.Levels.size(); ++i) {
            // Returning here still waits for the storing threads already started, because a future
            // from std::async blocks in its destructor until its task ends.
            if (Stopped()) return Fail(EncodeStatus::Cancelled, "cancelled");
            BgraPicture& level = chain.Levels[i];
            if (options_.AlphaCoverage)
                ScaleLevelAlpha(level, chain.Alphas[i],
                                CoverageScale(chain.Alphas[i].data(), 1, chain.Alphas[i].size(), coverage));
            // file.Levels.size() is this level's index in the file only while the level has not
            // yet been added, so the fade must come before the push.
            FadeLevel(level, options_.Fade, file.Levels.size(), sizes.size());
            file.Levels.push_back(Store(level));
            level = BgraPicture{};
            if (options_.AlphaCoverage) chain.Alphas[i] = {};
        }
        // The storing of DXT levels runs beside the next levels' work.
        for (size_t i = 0; i < storing_.size(); ++i) {
            // An LZSS level has an empty future, as its bytes were stored at once.
            if (!storing_[i].valid()) continue;
            // get() also rethrows what the task threw, so a failed allocation on a storing thread
            // reaches the handler in EncodeTexture.
            StoredBytes bytes = storing_[i].get();
            file.Levels[i].Bytes = std::move(bytes.Bytes);
            file.Levels[i].Lzo = bytes.Lzo;
        }
        // The earlier LZSS test used only a lower bound, and DXT sizes are known only now, so the
        // real sizes are checked before the file is written.
        for (size_t i = 0; i < file.Levels.size(); ++i) {
            const StoredLevel& stored = file.Levels[i];
            if (stored.Bytes.size() > Layout::MaxStoredSize)
                return Fail(EncodeStatus::LevelTooLarge,
                            "level " + std::to_string(i) + " (" + SizeText(stored.Width, stored.Height) + ") takes " +
                                std::to_string(stored.Bytes.size()) + " bytes, more than the 24-bit size field holds");
        }
        texture_.Bytes = WriteTextureFile(file);
        texture_.Type = type;
        texture_.Width = width;
        texture_.Height = height;
        texture_.Levels = static_cast<int32_t>(file.Levels.size());
        return EncodeStatus::Encoded;
    }

private:
    // An empty callback means the encoding cannot be cancelled.
    bool Stopped() const { return options_.Cancelled && options_.Cancelled(); }

    EncodeStatus Fail(EncodeStatus status, std::string problem) {
        texture_ = EncodedTexture{};
        texture_.Problem = std::move(problem);
        return status;
    }

    // Adds exactly one entry to storing_ on either path. For DXT the returned level has its sides
    // but no bytes until Run collects them; for LZSS it is complete.
    StoredLevel Store(const BgraPicture& level) {
        StoredLevel stored{level.Width, level.Height, {}, false};
        const bool preview = options_.Quality == EncodeQuality::Preview;
        if (format_->Storage == LevelStorage::DxtBlocks) {
            DxtEncodeOptions dxt;
            dxt.Encoding = format_->Code == TextureType::DXT1 ? DxtEncoding::Dxt1 : DxtEncoding::Dxt5;
            dxt.Quality = preview ? DxtQuality::Fast : DxtQuality::Best;
            dxt.AlphaCutOut = format_->Code == TextureType::DXT1 && cutOut_;
            std::vector<uint8_t> blocks =
                EncodeDxt(level.Pixels.data(), level.Width, level.Height, dxt, options_.Bands);
            if (blocks.empty()) throw std::bad_alloc();  // the sizes were checked: only memory can be short
            // lzo1x_999 runs on one thread: on a thread of its own, beside
            // the filtering and block fitting of the levels below.
            storing_.resize(storing_.size() + 1);
            // The task owns the blocks and copies the width and the quality flag, so it does not
            // touch the level, which Run empties meanwhile.
            storing_.back() =
                std::async(std::launch::async, [blocks = std::move(blocks), width = level.Width, preview]() mutable {
                    return StoreDxtBlocks(std::move(blocks), width,
                                          preview ? LzoChoice::OnlyWhenNeeded : LzoChoice::WhenSmaller);
                });
        } else {
            // Keeps the indices of storing_ equal to those of file.Levels.
            storing_.emplace_back();
            stored.Bytes = StoreLzssPixels(PackPixels(format_->Code, level), options_.Bands);
        }
        return stored;
    }

    const TextureEncodeOptions& options_;
    EncodedTexture& texture_;
    const PixelFormat* format_ = nullptr;
    FilterSpace space_ = FilterSpace::LinearLight;
    bool cutOut_ = false;
    // One per level: the stored bytes of a DXT level while they are made.
    std::vector<std::future<StoredBytes>> storing_;
};

}  // namespace

int32_t MostEncodedWidth(uint16_t type) {
    const PixelFormat* format = FindPixelFormat(type);
    // Auto is DXT1 or DXT5.
    return !format || format->Storage == LevelStorage::DxtBlocks ? MaxDxtEncodedWidth : MaxEncodedSide;
}

// Judges the sides the texture would really have, after any rounding and capping, and writes
// `problem` only when it refuses.
EncodeStatus CheckEncodedSides(int32_t width, int32_t height, uint16_t type, bool powerOfTwo, std::string& problem) {
    // The tests above zero matter: cast to unsigned, INT32_MIN has a single bit set and would pass
    // as a power of two.
    const bool squared =
        width > 0 && height > 0 && std::has_single_bit(uint32_t(width)) && std::has_single_bit(uint32_t(height));
    if (!squared && !powerOfTwo) {
        problem = SizeText(width, height) + " is not a power of two on each side";
        return EncodeStatus::NotPowerOfTwo;
    }
    const int32_t mostWidth = MostEncodedWidth(type);
    const int32_t w = squared ? width : std::min(NearestPowerOfTwo(width), mostWidth);
    const int32_t h = squared ? height : std::min(NearestPowerOfTwo(height), MaxEncodedSide);
    // Multiplied in 64 bits, as the product of two int32_t sides can overflow.
    if (w > MaxEncodedSide || h > MaxEncodedSide || int64_t(w) * h > MaxLevelPixels) {
        problem = SizeText(w, h) + " is larger than a texture level may be (" + std::to_string(MaxEncodedSide) +
                  " a side, " + std::to_string(MaxLevelPixels) + " pixels)";
        return EncodeStatus::TooLarge;
    }
    // Only a picture kept at its own size can get here, since a rounded width was capped at
    // mostWidth; such a picture is refused, not shrunk.
    if (w > mostWidth) {
        problem = SizeText(w, h) + " is wider than a DXT level may be (" + std::to_string(mostWidth) + ")";
        return EncodeStatus::TooLarge;
    }
    return EncodeStatus::Encoded;
}

// Nearest by difference, ties going up: 90 is 26 from 64 and 38 from 128 and gives 64, while 96 is
// 32 from both and gives 128.
int32_t NearestPowerOfTwo(int32_t side) {
    if (side <= 1) return 1;
    const uint32_t lower = std::bit_floor(uint32_t(side));
    if (lower == uint32_t(side)) return side;
    // In 64 bits, and capped at INT32_MAX below: for sides above 2^30 the upper power is 2^31,
    // which int32_t cannot hold.
    const uint64_t upper = uint64_t(lower) * 2;
    return uint32_t(side) - lower < upper - uint32_t(side) ? int32_t(lower)
                                                           : int32_t(std::min<uint64_t>(upper, INT32_MAX));
}

EncodeStatus EncodeTexture(const BgraPicture& picture, const TextureEncodeOptions& options, EncodedTexture& texture) {
    texture = EncodedTexture{};
    try {
        // When an allocation fails, the Encoding is destroyed before the handler runs, so no
        // storing thread is still at work when the result is reset.
        return Encoding(options, texture).Run(picture);
    } catch (const std::bad_alloc&) {
        texture = EncodedTexture{};
        texture.Problem = "out of memory";
        return EncodeStatus::OutOfMemory;
    }
}
