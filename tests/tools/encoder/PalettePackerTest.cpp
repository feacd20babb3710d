#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tools/encoder/PalettePacker.h"

using namespace sample_encoder;

namespace {

BgraImage Row(const std::vector<std::vector<uint8_t>>& pixels) {
    BgraImage image(static_cast<int32_t>(pixels.size()), 1);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 4; ++c) image.Pixels[4 * i + c] = pixels[i][c];
    return image;
}

TEST(PalettePacker, EntriesInOrderOfFirstAppearanceWithSharedKey) {
    const BgraImage image = Row({
        {10, 20, 30, 255},
        {1, 2, 3, 0},       // transparent: the key
        {10, 20, 30, 200},  // same colour, still opaque
        {40, 50, 60, 128},
        {9, 9, 9, 127},  // transparent too, whatever its colour
    });
    const PaletteImage packed = PackPalette(image);
    EXPECT_EQ(packed.Palette, (std::vector<uint8_t>{10, 20, 30, 255, 0, 255, 40, 50, 60}));
    EXPECT_EQ(packed.Indices, (std::vector<uint8_t>{0, 1, 0, 2, 1}));
}

TEST(PalettePacker, ExactlyTwoHundredFiftySixColoursFit) {
    BgraImage image(16, 16);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        image.Pixels[4 * i] = static_cast<uint8_t>(i);
        image.Pixels[4 * i + 3] = 255;
    }
    const PaletteImage packed = PackPalette(image);
    EXPECT_EQ(packed.EntryCount(), 256u);
    EXPECT_EQ(packed.Indices[255], 255);
}

TEST(PalettePacker, RefusesWhatThePaletteCannotShow) {
    BgraImage tooMany(16, 17);
    for (size_t i = 0; i < tooMany.PixelCount(); ++i) {
        tooMany.Pixels[4 * i] = static_cast<uint8_t>(i);
        tooMany.Pixels[4 * i + 1] = static_cast<uint8_t>(i >> 8);
        tooMany.Pixels[4 * i + 3] = 255;
    }
    EXPECT_THROW(PackPalette(tooMany), std::invalid_argument);
    // 255 colours plus the key are 256 entries: still fine.
    BgraImage withKey = tooMany;
    withKey.Height = 16;
    withKey.Pixels.resize(16 * 16 * 4);
    withKey.Pixels[3] = 0;
    EXPECT_EQ(PackPalette(withKey).EntryCount(), 256u);

    EXPECT_THROW(PackPalette(Row({{255, 0, 255, 255}})), std::invalid_argument);
    EXPECT_NO_THROW(PackPalette(Row({{255, 0, 255, 0}, {255, 1, 255, 255}})));
}

TEST(PalettePacker, MapToPaletteTakesNearestOpaqueEntryOrTheKey) {
    const std::vector<uint8_t> palette = {0, 0, 0, 255, 0, 255, 200, 200, 200};
    const BgraImage image = Row({{250, 10, 250, 255}, {120, 120, 120, 255}, {90, 90, 90, 255}, {0, 0, 0, 3}});
    // Opaque near-magenta goes to the nearest non-key entry, never to the key.
    EXPECT_EQ(MapToPalette(image, palette), (std::vector<uint8_t>{2, 2, 0, 1}));

    const std::vector<uint8_t> noKey = {0, 0, 0};
    EXPECT_THROW(MapToPalette(Row({{0, 0, 0, 0}}), noKey), std::invalid_argument);
    const std::vector<uint8_t> onlyKey = {255, 0, 255};
    EXPECT_THROW(MapToPalette(Row({{0, 0, 0, 255}}), onlyKey), std::invalid_argument);
}

}  // namespace
