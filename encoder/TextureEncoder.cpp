#include "encoder/TextureEncoder.h"

#include <bit>
#include <future>
#include <memory>
#include <new>
#include <optional>

#include "codec/ContainerLayout.h"
#include "codec/PixelFormats.h"
#include "codec/TextureTypes.h"
#include "encoder/DxtEncoder.h"
#include "encoder/FilteredPicture.h"
#include "encoder/HeaderValues.h"
#include "encoder/LevelStorage.h"
#include "encoder/LzssCompression.h"
#include "encoder/MipFilter.h"
#include "encoder/PixelPacking.h"
#include "encoder/TextureFileWriter.h"

namespace {

namespace Layout = ContainerLayout;

// A chain stops above the first level with a side below this.
constexpr int32_t MinChainSide = 4;

std::string SizeText(int32_t width, int32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

bool EveryAlphaOpaque(const BgraPicture& picture) {
    for (size_t i = 0; i < picture.PixelCount(); ++i)
        if (picture.Pixels[4 * i + 3] != 255) return false;
    return true;
}

// The sizes of the levels: each half the one above, down to the last whose
// sides are both at least 4 (the top always), at most `maxLevels`.
std::vector<std::pair<int32_t, int32_t>> ChainSizes(int32_t width, int32_t height, int32_t maxLevels) {
    std::vector<std::pair<int32_t, int32_t>> sizes{{width, height}};
    const size_t most =
        maxLevels > 0 ? std::min<size_t>(size_t(maxLevels), Layout::OffsetEntries) : size_t(Layout::OffsetEntries);
    while (sizes.size() < most) {
        const auto [w, h] = sizes.back();
        const int32_t halfW = std::max(w / 2, 1), halfH = std::max(h / 2, 1);
        if (halfW < MinChainSide || halfH < MinChainSide) break;
        sizes.emplace_back(halfW, halfH);
    }
    return sizes;
}

class Encoding {
public:
    Encoding(const TextureEncodeOptions& options, EncodedTexture& texture) : options_(options), texture_(texture) {}

    EncodeStatus Run(const BgraPicture& picture) {
        if (picture.Width <= 0 || picture.Height <= 0 || picture.Pixels.size() != picture.PixelCount() * 4)
            return Fail(EncodeStatus::EmptyPicture, "the picture has no pixels");
        const uint16_t type = options_.Type != 0          ? options_.Type
                              : EveryAlphaOpaque(picture) ? TextureType::DXT1
                                                          : TextureType::DXT5;
        format_ = FindPixelFormat(type);
        if (!format_ || !format_->Writable)
            return Fail(EncodeStatus::NotWritable, "the encoder does not write type " + std::to_string(type));

        int32_t width = picture.Width, height = picture.Height;
        const bool squared = std::has_single_bit(uint32_t(width)) && std::has_single_bit(uint32_t(height));
        if (!squared) {
            if (!options_.PowerOfTwo)
                return Fail(EncodeStatus::NotPowerOfTwo,
                            SizeText(width, height) + " is not a power of two on each side");
            width = std::min(NearestPowerOfTwo(width), MaxEncodedSide);
            height = std::min(NearestPowerOfTwo(height), MaxEncodedSide);
        }
        if (width > MaxEncodedSide || height > MaxEncodedSide || int64_t(width) * height > MaxLevelPixels)
            return Fail(EncodeStatus::TooLarge, SizeText(width, height) + " is larger than a texture level may be (" +
                                                    std::to_string(MaxEncodedSide) + " a side, " +
                                                    std::to_string(MaxLevelPixels) + " pixels)");

        space_ = options_.NormalMap ? FilterSpace::NormalVectors : FilterSpace::LinearLight;
        const auto sizes = ChainSizes(width, height, options_.MaxLevels);
        // The filter's pictures are made only when a level is made from them;
        // a picture already square in powers of two is its top level as it is.
        std::optional<FilteredPicture> filtered;
        BgraPicture resized;
        const BgraPicture* top = &picture;
        if (!squared) {
            if (Stopped()) return Fail(EncodeStatus::Cancelled, "cancelled");
            filtered = Resample(picture, space_, width, height, ChosenMipFilter, options_.Bands);
            resized = ToBgra(*filtered, space_, 1.0f, options_.Bands);
            top = &resized;
        }

        TextureFile file;
        file.Type = type;
        file.Tags.push_back(ValueTag("CGVA", AverageColour(*top, options_.NormalMap)));
        file.Tags.push_back(ValueTag("CXAM", MaximumColour(*top)));
        const AlphaMode alpha = AlphaModeOf(*top);
        if (alpha != AlphaMode::Opaque)
            file.Tags.push_back(
                ValueTag("GALF", alpha == AlphaMode::CutOut ? Layout::AlphaCutOut : Layout::AlphaInterpolated));
        file.LevelOffsets = true;
        file.EndRecord = true;
        cutOut_ = alpha != AlphaMode::Opaque;
        const double coverage = options_.AlphaCoverage ? AlphaCoverage(*top) : 0.0;

        for (size_t i = 0; i < sizes.size(); ++i) {
            if (Stopped()) return Fail(EncodeStatus::Cancelled, "cancelled");
            const auto [w, h] = sizes[i];
            BgraPicture level;
            if (i > 0) {
                filtered = filtered ? Resample(*filtered, w, h, ChosenMipFilter, options_.Bands)
                                    : Resample(*top, space_, w, h, ChosenMipFilter, options_.Bands);
                const float scale = options_.AlphaCoverage ? CoverageScale(*filtered, coverage) : 1.0f;
                level = ToBgra(*filtered, space_, scale, options_.Bands);
            }
            if (format_->Storage == LevelStorage::LzssPixels) {
                // Even a stream of nothing but 18-byte references would not fit: said before any work.
                const uint64_t fewest = LzssStreamBytes(0, (uint64_t(w) * uint64_t(h) * format_->UnitBytes + 17) / 18);
                if (fewest > Layout::MaxStoredSize)
                    return Fail(EncodeStatus::LevelTooLarge, "level " + std::to_string(i) + " (" + SizeText(w, h) +
                                                                 ") takes at least " + std::to_string(fewest) +
                                                                 " bytes, more than the 24-bit size field holds");
            }
            file.Levels.push_back(Store(i == 0 ? *top : level));
        }
        // The storing of DXT levels runs beside the next levels' work.
        for (size_t i = 0; i < storing_.size(); ++i) {
            if (!storing_[i].valid()) continue;
            StoredBytes bytes = storing_[i].get();
            file.Levels[i].Bytes = std::move(bytes.Bytes);
            file.Levels[i].Lzo = bytes.Lzo;
        }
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
    bool Stopped() const { return options_.Cancelled && options_.Cancelled(); }

    EncodeStatus Fail(EncodeStatus status, std::string problem) {
        texture_ = EncodedTexture{};
        texture_.Problem = std::move(problem);
        return status;
    }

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
            storing_.back() =
                std::async(std::launch::async, [blocks = std::move(blocks), width = level.Width, preview]() mutable {
                    return StoreDxtBlocks(std::move(blocks), width,
                                          preview ? LzoChoice::OnlyWhenNeeded : LzoChoice::WhenSmaller);
                });
        } else {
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

int32_t NearestPowerOfTwo(int32_t side) {
    if (side <= 1) return 1;
    const uint32_t lower = std::bit_floor(uint32_t(side));
    if (lower == uint32_t(side)) return side;
    const uint64_t upper = uint64_t(lower) * 2;
    return uint32_t(side) - lower < upper - uint32_t(side) ? int32_t(lower)
                                                           : int32_t(std::min<uint64_t>(upper, INT32_MAX));
}

EncodeStatus EncodeTexture(const BgraPicture& picture, const TextureEncodeOptions& options, EncodedTexture& texture) {
    texture = EncodedTexture{};
    try {
        return Encoding(options, texture).Run(picture);
    } catch (const std::bad_alloc&) {
        texture = EncodedTexture{};
        texture.Problem = "out of memory";
        return EncodeStatus::OutOfMemory;
    }
}
