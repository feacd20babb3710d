#pragma once
// The game's naming rules: a picture named object_name_TYPE.png is encoded
// as its TYPE asks (colour in sRGB, data as stored, normal vectors, levels
// that fade). The table ships as encoder/naming-rules.txt, built into the
// program; a user's file of the same lines replaces rows by type.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TextureEncodeOptions;

enum class RuleSpace : uint8_t { Srgb, Linear, Normal };
enum class RuleFade : uint8_t { None, Grey, FlatNormal };

struct TextureRule {
    std::string Type;  // lower case, without the underscore: "nohq"
    RuleSpace Space = RuleSpace::Srgb;
    RuleFade Fade = RuleFade::None;
    uint16_t Format = 0;  // a writable code of codec/PixelFormats.h; 0 is auto
    std::string Description;
};

using NamingRules = std::vector<TextureRule>;

// The built-in table, in the order of its file.
const NamingRules& DefaultNamingRules();

// Applies the lines of `text` to `rules`: each line "TYPE key=value ..."
// replaces the values it names in the row of TYPE, which must already be
// there. False on the first bad line, with error "FILE:LINE: what is wrong"
// (fileName as given) and `rules` unchanged.
bool ApplyNamingRules(std::string_view text, const std::string& fileName, NamingRules& rules, std::string& error);

// The row of `type` (any case), or null.
const TextureRule* FindTextureRule(const NamingRules& rules, std::string_view type);

// The TYPE a picture's name carries: of its last path component, the text
// after the last '_' and before the last '.' (the whole rest without one),
// lower-cased, when `rules` has that type; else empty. "a_b_DT.png" gives
// "dt", "plain.png" and "x_unknown.png" nothing.
std::string TextureTypeOfName(std::string_view path, const NamingRules& rules);

// The encoder's options as `rule` asks: format, filter space and fade.
void ApplyTextureRule(const TextureRule& rule, TextureEncodeOptions& options);

// The row as --list-types prints it: type, space, fade, format and
// description, separated by tabs, with no line end.
std::string TextureRuleLine(const TextureRule& rule);
