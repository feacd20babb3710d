#include "tools/encoder/PalettePacker.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace sample_encoder {
namespace {

constexpr size_t MaxEntries = 256;

bool IsKey(const uint8_t* entry) { return entry[0] == 255 && entry[1] == 0 && entry[2] == 255; }

uint32_t ColourKey(const uint8_t* px) { return px[0] | (uint32_t(px[1]) << 8) | (uint32_t(px[2]) << 16); }

std::string PixelText(size_t i, int32_t width) {
    return "pixel (" + std::to_string(i % size_t(width)) + ", " + std::to_string(i / size_t(width)) + ")";
}

}  // namespace

PaletteImage PackPalette(const BgraImage& image) {
    PaletteImage out;
    out.Indices.resize(image.PixelCount());
    std::unordered_map<uint32_t, uint8_t> entryOf;
    const uint8_t key[3] = {255, 0, 255};
    const uint8_t* px = image.Pixels.data();
    for (size_t i = 0; i < image.PixelCount(); ++i, px += 4) {
        const bool transparent = px[3] < 128;
        if (!transparent && IsKey(px))
            throw std::invalid_argument("palette: opaque magenta at " + PixelText(i, image.Width) +
                                        " would show as transparent");
        const uint8_t* colour = transparent ? key : px;
        const uint32_t k = ColourKey(colour);
        auto found = entryOf.find(k);
        if (found == entryOf.end()) {
            if (out.EntryCount() == MaxEntries)
                throw std::invalid_argument("palette: more than 256 colours (the 257th at " +
                                            PixelText(i, image.Width) + ")");
            found = entryOf.emplace(k, static_cast<uint8_t>(out.EntryCount())).first;
            out.Palette.insert(out.Palette.end(), colour, colour + 3);
        }
        out.Indices[i] = found->second;
    }
    return out;
}

std::vector<uint8_t> MapToPalette(const BgraImage& image, const std::vector<uint8_t>& palette) {
    const size_t entries = std::min(palette.size() / 3, MaxEntries);
    int keyEntry = -1;
    for (size_t e = 0; e < entries && keyEntry < 0; ++e)
        if (IsKey(&palette[3 * e])) keyEntry = static_cast<int>(e);

    std::vector<uint8_t> indices(image.PixelCount());
    const uint8_t* px = image.Pixels.data();
    for (size_t i = 0; i < image.PixelCount(); ++i, px += 4) {
        int best = -1;
        if (px[3] < 128) {
            best = keyEntry;
        } else {
            int64_t bestError = std::numeric_limits<int64_t>::max();
            for (size_t e = 0; e < entries; ++e) {
                const uint8_t* entry = &palette[3 * e];
                if (IsKey(entry)) continue;
                int64_t error = 0;
                for (int c = 0; c < 3; ++c) error += int64_t(px[c] - entry[c]) * (px[c] - entry[c]);
                if (error < bestError) {
                    bestError = error;
                    best = static_cast<int>(e);
                }
            }
        }
        if (best < 0)
            throw std::invalid_argument(std::string("palette: no ") + (px[3] < 128 ? "transparent key" : "opaque") +
                                        " entry for " + PixelText(i, image.Width));
        indices[i] = static_cast<uint8_t>(best);
    }
    return indices;
}

}  // namespace sample_encoder
