#include "codec/LzssPixelDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "codec/LzssStreamExpander.h"
#include "codec/PixelFormatExpansion.h"
#include "codec/TextureTypes.h"

namespace {

// Expanded bytes widened at a time; with the ring's reach kept before them
// and room for the last items, the window stays within the core's L1/L2.
constexpr int64_t Stretch = 16384;
constexpr int64_t Slack = 64;
constexpr int64_t WindowBytes = LzssReach + Stretch + LzssMaxTail + Slack;
// Levels whose BGRA pixels take at least this many bytes are stored around
// the cache: they outgrow it anyway, and the caller reads them once, later.
constexpr int64_t StreamedFrom = int64_t(4) << 20;
// Stretches end on whole groups of this many pixels, so that each starts on
// a 16-byte boundary of the destination.
constexpr int64_t PixelAlign = 8;

class PixelWidener {
public:
    PixelWidener(uint16_t type, const uint8_t* palette, uint32_t paletteSize, uint8_t* pixels, int64_t n)
        : type_(type),
          bytesPerPixel_(type == TextureType::Palette ? 1 : 2),
          table_(type == TextureType::Palette ? MakePaletteTable(palette, palette ? paletteSize : 0) : PaletteTable{}),
          pixels_(pixels),
          stores_(4 * n >= StreamedFrom ? PixelStores::Streamed : PixelStores::Cached) {}

    int64_t BytesPerPixel() const { return bytesPerPixel_; }

    // Widens `count` pixels whose expanded bytes start at src, from pixel `first`.
    void Widen(const uint8_t* src, int64_t first, int64_t count) const {
        uint8_t* dst = pixels_ + 4 * first;
        switch (type_) {
            case TextureType::ARGB1555: Expand1555(src, dst, count, stores_); break;
            case TextureType::ARGB4444: Expand4444(src, dst, count, stores_); break;
            case TextureType::IA88: Expand8080(src, dst, count, stores_); break;
            // One index a lookup in the 1 KiB table, which stays in L1. A table
            // of index pairs (512 KiB) looked faster on a warm heap, but in a
            // fresh process its pages and misses made the whole load of a
            // 2048 x 2048 palette level 4x slower.
            default: ExpandIndices(src, dst, count, table_, stores_); break;
        }
    }

    void Finish() const {
        if (stores_ == PixelStores::Streamed) StreamedStoresDone();
    }

private:
    uint16_t type_;
    int64_t bytesPerPixel_;
    PaletteTable table_;
    uint8_t* pixels_;
    PixelStores stores_;
};

}  // namespace

void DecodeLzssPixels(uint16_t type, const uint8_t* palette, uint32_t paletteSize, const uint8_t* stored, uint32_t size,
                      uint8_t* pixels, int64_t n, bool zeroed) {
    if (n <= 0) return;
    const PixelWidener widener(type, palette, paletteSize, pixels, n);
    const int64_t bpp = widener.BytesPerPixel();
    const int64_t total = bpp * n;

    const LzssRepeats repeats = type == TextureType::Palette ? LzssRepeats::SingleBytes : LzssRepeats::Mixed;
    alignas(64) uint8_t window[WindowBytes];
    LzssSource source{stored, static_cast<int32_t>(size)};
    LzssOutput output{window};
    int64_t widened = 0;  // expanded bytes widened so far, whole pixels
    auto widenUpTo = [&](int64_t end) {
        const int64_t first = widened / bpp;
        const int64_t count = end / bpp - first;
        if (count > 0) widener.Widen(window + (widened - output.Start), first, count);
        widened += count * bpp;
    };

    // An empty source expands nothing: a length of 0 would mean "no stated end".
    if (size > 0) {
        for (;;) {
            // Whole groups until the window is full, then widen what it holds
            // and keep the ring's reach for the next stretch. The limit leaves
            // room for the last items whatever stops the groups.
            const int64_t windowLimit = output.Start + WindowBytes - LzssMaxTail - Slack;
            const int64_t limit = std::min(total, windowLimit);
            LzssExpandGroups(source, output, limit, repeats);
            const bool sourceShort = source.Length - source.Consumed < LzssFastSource;
            if (limit == total || sourceShort || output.Produced + LzssFastRoom <= limit) break;
            widenUpTo(output.Produced / (bpp * PixelAlign) * (bpp * PixelAlign));
            const int64_t keep = std::min(widened, output.Produced - LzssReach) / Slack * Slack;
            std::memmove(window, window + (keep - output.Start), static_cast<size_t>(output.Produced - keep));
            output.Start = keep;
        }
        LzssExpandItems(source, output, total);
    }

    // A pixel the stream gave only its first byte of has a second byte of 0.
    const int64_t produced = output.Produced;
    if (produced % bpp) window[produced - output.Start] = 0;
    widenUpTo(produced + (bpp - produced % bpp) % bpp);
    widener.Finish();
    const int64_t reached = widened / bpp;
    if (!zeroed) std::memset(pixels + 4 * reached, 0, static_cast<size_t>(4 * (n - reached)));
}
