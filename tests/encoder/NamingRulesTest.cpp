// The naming rules: the built-in table, a user's lines over it and the
// lines it refuses, the TYPE read from a name, and each type's treatment
// as the levels show it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "codec/TextureFromBytes.h"
#include "codec/TextureTypes.h"
#include "encoder/NamingRules.h"
#include "encoder/TextureEncoder.h"
#include "tests/support/PatternPicture.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::string> Lines(const NamingRules& rules) {
    std::vector<std::string> lines;
    for (const TextureRule& rule : rules) lines.push_back(TextureRuleLine(rule));
    return lines;
}

BgraPicture Solid(int32_t side, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    return ruvo_test::SolidPicture(side, side, b, g, r, a);
}

// Black and white pixels in turn, opaque.
BgraPicture Checker(int32_t side) {
    BgraPicture p(side, side);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* px = p.At(x, y);
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    return p;
}

// The picture encoded as `type` asks, in ARGB8888 so that each level reads
// back exactly; every level's pixels.
std::vector<Bytes> EncodedLevels(const BgraPicture& picture, const std::string& type) {
    const TextureRule* rule = FindTextureRule(DefaultNamingRules(), type);
    EXPECT_NE(rule, nullptr) << type;
    TextureEncodeOptions options;
    if (rule) ApplyTextureRule(*rule, options);
    options.Type = TextureType::ARGB8888;
    EncodedTexture texture;
    EXPECT_EQ(EncodeTexture(picture, options, texture), EncodeStatus::Encoded) << texture.Problem;
    std::vector<Bytes> levels;
    for (int32_t i = 0; i < texture.Levels; ++i) {
        const int32_t w = std::max(1, texture.Width >> i), h = std::max(1, texture.Height >> i);
        Bytes bgra(size_t(w) * size_t(h) * 4);
        EXPECT_EQ(DecodeTextureLevel(texture.Bytes.data(), texture.Bytes.size(), i, bgra.data(), bgra.size()),
                  TextureDecode::Decoded);
        levels.push_back(std::move(bgra));
    }
    return levels;
}

TEST(NamingRules, TheBuiltInTable) {
    const std::vector<std::string> expected = {
        "co\tsrgb\tnone\tauto\tcolour",
        "ca\tsrgb\tnone\tdxt5\tcolour with alpha",
        "mc\tsrgb\tnone\tauto\tmacro texture",
        "no\tnormal\tnone\tauto\tnormal map",
        "nohq\tnormal\tnone\tdxt5\tnormal map, high quality",
        "novhq\tnormal\tnone\tdxt5\tnormal map, very high quality",
        "ns\tnormal\tnone\tdxt5\tnormal map, specular in alpha",
        "nof\tnormal\tflat-normal\tdxt5\tnormal map fading to flat in the distant levels",
        "non\tnormal\tnone\tdxt5\tnormal map, noise in alpha",
        "dt\tlinear\tgrey\tauto\tdetail map",
        "cdt\tlinear\tgrey\tauto\tcolour detail map",
        "mco\tlinear\tnone\tauto\tmultiply colour map, mean 0.5",
        "as\tlinear\tnone\tauto\tambient shadow",
        "sm\tlinear\tnone\tauto\tspecular map",
        "smdi\tlinear\tnone\tdxt5\tspecular map, better bit depth",
        "lco\tlinear\tnone\tauto\tlayer colour",
        "sky\tlinear\tnone\tauto\tsky",
    };
    EXPECT_EQ(Lines(DefaultNamingRules()), expected);
    EXPECT_EQ(FindTextureRule(DefaultNamingRules(), "NoHQ"), &DefaultNamingRules()[4]);
    EXPECT_EQ(FindTextureRule(DefaultNamingRules(), "nohqx"), nullptr);
}

TEST(NamingRules, AUsersLinesReplaceOnlyWhatTheyName) {
    NamingRules rules = DefaultNamingRules();
    std::string error;
    ASSERT_TRUE(
        ApplyNamingRules("# mine\r\n\n  CO space=linear   # as data\r\nsky format=dxt1 fade=grey desc=sky, "
                         "# not a comment\ndt desc=\n",
                         "mine.txt", rules, error))
        << error;
    EXPECT_EQ(TextureRuleLine(*FindTextureRule(rules, "co")), "co\tlinear\tnone\tauto\tcolour");
    // '#' starts a comment wherever it stands, in a description too.
    EXPECT_EQ(TextureRuleLine(*FindTextureRule(rules, "sky")), "sky\tlinear\tgrey\tdxt1\tsky,");
    EXPECT_EQ(TextureRuleLine(*FindTextureRule(rules, "dt")), "dt\tlinear\tgrey\tauto\t");
    EXPECT_EQ(rules.size(), DefaultNamingRules().size());
}

TEST(NamingRules, ABadLineIsRefusedWithItsNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"co space=srgb\n\n# fine\nco fade=gray\n", "r.txt:4: unknown fade 'gray'"},
        {"co colour=srgb", "r.txt:1: unknown key 'colour' (use space, fade, format or desc)"},
        {"co space=SRGB", "r.txt:1: unknown space 'SRGB'"},
        {"co format=dxt3", "r.txt:1: unknown format 'dxt3'"},
        {"co format=", "r.txt:1: unknown format ''"},
        {"co srgb", "r.txt:1: srgb is not key=value"},
        {"# a\nxx space=srgb", "r.txt:2: unknown type 'xx'"},
        {"space=srgb", "r.txt:1: unknown type 'space=srgb'"},
        {"co space=linear\nnohq fade=flat-normal\n_dt fade=grey", "r.txt:3: unknown type '_dt'"},
    };
    for (const auto& c : cases) {
        NamingRules rules = DefaultNamingRules();
        std::string error;
        EXPECT_FALSE(ApplyNamingRules(c.text, "r.txt", rules, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Lines(rules), Lines(DefaultNamingRules())) << "a refused file changes nothing: " << c.text;
    }
}

TEST(NamingRules, TheTypeOfAName) {
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"wall_nohq.png", "nohq"}, {"WALL_CO.TGA", "co"},   {"a_b_dt.png", "dt"},
        {"dir_co/plain.png", ""},  {"plain.png", ""},       {"x_unknown.png", ""},
        {"noext_co", "co"},        {"wall_co.old.png", ""},  // the TYPE stands right before the extension
        {"_sky.jpg", "sky"},       {"wall_.png", ""},       {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextureTypeOfName(c.path, DefaultNamingRules()), c.type) << c.path;
}

TEST(NamingRules, EachSpaceSeenInTheLevels) {
    // Black and white average to 188 in linear light, to 128 as stored; a
    // solid mid-tone stays itself either way.
    const struct {
        const char* type;
        uint8_t checkerLevel1;
    } cases[] = {
        {"co", 188}, {"ca", 188}, {"mc", 188},   {"dt", 128},  {"cdt", 128}, {"mco", 128},
        {"as", 128}, {"sm", 128}, {"smdi", 128}, {"lco", 128}, {"sky", 128},
    };
    for (const auto& c : cases) {
        const Bytes level1 = EncodedLevels(Checker(32), c.type).at(1);
        // The interior, where the filter reads no repeated edge pixel.
        for (int32_t y = 4; y < 12; ++y)
            for (int32_t x = 4; x < 12; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(level1[size_t(y * 16 + x) * 4 + size_t(ch)], c.checkerLevel1)
                        << c.type << " at " << x << "," << y;
        for (const Bytes& level : EncodedLevels(Solid(16, 128, 128, 128, 255), c.type))
            ASSERT_EQ(level, Solid(int32_t(std::sqrt(level.size() / 4)), 128, 128, 128, 255).Pixels) << c.type;
    }
}

TEST(NamingRules, DetailLevelsFadeToMidGrey) {
    // 64x64: five levels, level i blended toward grey by i / 4; alpha as filtered.
    for (const char* type : {"dt", "cdt"}) {
        const std::vector<Bytes> levels = EncodedLevels(Solid(64, 40, 200, 90, 77), type);
        ASSERT_EQ(levels.size(), 5u);
        for (size_t i = 0; i < levels.size(); ++i) {
            const auto faded = [&](double v) { return uint8_t(std::lround(v + (128 - v) * double(i) / 4)); };
            const int32_t side = 64 >> i;
            EXPECT_EQ(levels[i], Solid(side, faded(40), faded(200), faded(90), 77).Pixels) << type << " level " << i;
        }
        EXPECT_EQ(levels.back(), Solid(4, 128, 128, 128, 77).Pixels);
    }
    // Colours never fade.
    EXPECT_EQ(EncodedLevels(Solid(64, 40, 200, 90, 255), "co").back(), Solid(4, 40, 200, 90, 255).Pixels);
}

TEST(NamingRules, FadingNormalsEndFlat) {
    // A normal tilted along x: (0.6, 0, 0.8), stored as red 204, green 128, blue 230.
    const BgraPicture tilted = Solid(32, 230, 128, 204, 255);
    const std::vector<Bytes> levels = EncodedLevels(tilted, "nof");
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels.front(), tilted.Pixels);
    EXPECT_EQ(levels.back(), Solid(4, 255, 128, 128, 255).Pixels);
    // Between, a blend: red from 204 toward 128.
    EXPECT_GT(levels[1][2], levels[2][2]);
    EXPECT_GT(levels[2][2], 128);
    EXPECT_LT(levels[1][2], 204);
    // Without the fade the tilt stays to the last level.
    EXPECT_EQ(EncodedLevels(tilted, "nohq").back()[2], 204);
}

TEST(NamingRules, HighQualityNormalsAreRenormalised) {
    // Vectors tilted alternately left and right: their mean points straight
    // up (+blue), renormalised to full length; filtered as plain data, the
    // same mean would be short (blue 230).
    BgraPicture normals(32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            uint8_t* px = normals.At(x, y);
            px[2] = x % 2 ? 204 : 51;
            px[1] = 128;
            px[0] = 230;
            px[3] = 255;
        }
    for (const auto& [type, blue] : {std::pair<const char*, int>{"nohq", 255}, {"as", 230}}) {
        const Bytes level1 = EncodedLevels(normals, type).at(1);
        for (int32_t y = 4; y < 12; ++y)
            for (int32_t x = 4; x < 12; ++x) {
                const uint8_t* px = &level1[size_t(y * 16 + x) * 4];
                ASSERT_NEAR(px[2], 128, 1) << type << " at " << x << "," << y;
                ASSERT_NEAR(px[0], blue, 1) << type << " at " << x << "," << y;
            }
    }
}

}  // namespace
