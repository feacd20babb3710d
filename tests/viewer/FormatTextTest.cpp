// The pixel-format text of status panel 0 for every type code and flag setting.
#include <gtest/gtest.h>

#include "library/TextureModel.h"
#include "viewer/MnForm.h"

namespace {

struct LabelCase {
    uint16_t type;
    const char* label;
};

const LabelCase Labels[] = {
    {0xFF01, "DXT1 "},
    {0xFF05, "DXT5 "},
    {0x1555, "A1R5G5B5 "},
    {0x4444, "A4R4G4B4 "},
    {0x8080, "I8O8 "},
    {0x8888, "A8R8G8B8 "},
    {0x4747, "Palette (200 colors) "},
    {0x0000, "Unknown"},
    {0x8889, "Unknown"},
};

struct FlagCase {
    bool showAlpha;
    bool showRGB;
    const char* appended;
};

const FlagCase Flags[] = {
    {true, true, ""},
    {false, true, "(Draw:  Alpha= off)"},
    {true, false, "(Draw:  RGB= off)"},
    {false, false, "(Draw:  Alpha= off RGB= off)"},
};

TEST(FormatTextTest, EveryTypeUnderEveryFlagSetting) {
    TRuvOruraz window;
    TexturePtr texture(new unTexture());
    texture->PaletteSize = 200;
    window.Model->Show(std::move(texture));
    for (const LabelCase& label : Labels) {
        for (const FlagCase& flags : Flags) {
            window.ShowAlpha = flags.showAlpha;
            window.ShowRGB = flags.showRGB;
            EXPECT_EQ(window.FormatText(label.type), QString(label.label) + flags.appended)
                << std::hex << label.type << " alpha " << flags.showAlpha << " rgb " << flags.showRGB;
        }
    }
}

TEST(FormatTextTest, PaletteSizeIsUnsigned) {
    TRuvOruraz window;
    TexturePtr texture(new unTexture());
    texture->PaletteSize = 65535;
    window.Model->Show(std::move(texture));
    EXPECT_EQ(window.FormatText(0x4747), "Palette (65535 colors) ");
}

}  // namespace
