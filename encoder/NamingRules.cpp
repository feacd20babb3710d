/*
 * Parses naming rules into a table of rows by type, finds the row a picture's name asks for, and
 * turns a row into encoder options or a printed line. The built-in table and a user's text go
 * through the same ParseRules; they differ in whether a type not yet there may be added. Types are
 * stored in lower case and looked up in lower case, so both sides must go through LowerCase. The
 * spellings of spaces and fades live in SpaceName and FadeName, which the parser compares against,
 * so what is printed can be parsed again.
 */
#include "encoder/NamingRules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "codec/PixelFormats.h"
#include "encoder/NamingRulesText.h"
#include "encoder/TextureEncoder.h"

namespace {

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF,
    // which a plain char above 127 may become.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// '\r' counts as blank, so lines ending in "\r\n" parse like those ending in "\n".
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result is a view into the same characters, so it lives no longer than they do.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

const char* SpaceName(RuleSpace space) {
    switch (space) {
        case RuleSpace::Linear: return "linear";
        case RuleSpace::Normal: return "normal";
        case RuleSpace::Srgb: break;
    }
    return "srgb";
}

const char* FadeName(RuleFade fade) {
    switch (fade) {
        case RuleFade::Grey: return "grey";
        case RuleFade::FlatNormal: return "flat-normal";
        case RuleFade::None: break;
    }
    return "none";
}

// Gives "auto" for 0 and for a code that is not writable.
const char* FormatName(uint16_t code) {
    for (const PixelFormat* f = PixelFormatsBegin(); f != PixelFormatsEnd(); ++f)
        if (f->Writable && f->Code == code) return f->OptionName;
    return "auto";
}

// Matches the exact spelling, case included, and leaves `space` as it was on failure.
bool ParseSpace(std::string_view text, RuleSpace& space) {
    for (RuleSpace s : {RuleSpace::Srgb, RuleSpace::Linear, RuleSpace::Normal})
        if (text == SpaceName(s)) {
            space = s;
            return true;
        }
    return false;
}

bool ParseFade(std::string_view text, RuleFade& fade) {
    for (RuleFade f : {RuleFade::None, RuleFade::Grey, RuleFade::FlatNormal})
        if (text == FadeName(f)) {
            fade = f;
            return true;
        }
    return false;
}

bool ParseFormat(std::string_view text, uint16_t& code) {
    // 0 is the code of a row that leaves the format open, so a user's line can undo a format set
    // by an earlier one.
    if (text == "auto") {
        code = 0;
        return true;
    }
    for (const PixelFormat* f = PixelFormatsBegin(); f != PixelFormatsEnd(); ++f)
        if (f->Writable && text == f->OptionName) {
            code = f->Code;
            return true;
        }
    return false;
}

// One line's values over `row`; the problem in a few words on failure.
bool ParseValues(std::string_view rest, TextureRule& row, std::string& problem) {
    while (!(rest = Trimmed(rest)).empty()) {
        // Takes the rest of the line, blanks and all, so it has to be the last key: "desc=a
        // space=linear" sets the description "a space=linear" and no space.
        if (rest.substr(0, 5) == "desc=") {
            row.Description = std::string(Trimmed(rest.substr(5)));
            return true;
        }
        size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        const std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);
        // Splits at the first '='; a further one belongs to the value.
        const size_t equals = word.find('=');
        if (equals == std::string_view::npos) {
            problem = std::string(word) + " is not key=value";
            return false;
        }
        const std::string_view key = word.substr(0, equals), value = word.substr(equals + 1);
        bool known = true;
        // Values go straight into the row, so those before a bad one have already been written on
        // failure. ParseRules hands in a row of its working copy for that reason.
        if (key == "space") known = ParseSpace(value, row.Space);
        else if (key == "fade") known = ParseFade(value, row.Fade);
        else if (key == "format") known = ParseFormat(value, row.Format);
        else {
            problem = "unknown key '" + std::string(key) + "' (use space, fade, format or desc)";
            return false;
        }
        if (!known) {
            problem = "unknown " + std::string(key) + " '" + std::string(value) + "'";
            return false;
        }
    }
    return true;
}

// The lines of `text` over `rules`; `newTypes`: a type not yet there is added.
bool ParseRules(std::string_view text, const std::string& fileName, NamingRules& rules, bool newTypes,
                std::string& error) {
    // The lines are applied to a copy, so a bad line halfway through leaves the caller's table
    // untouched.
    NamingRules result = rules;
    size_t lineNumber = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without '\n' takes all that is left, which ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Counted before blank and comment lines are skipped, so that the number in an error is
        // the one an editor shows.
        ++lineNumber;
        // Cuts at the first '#' wherever it stands, even inside a description.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = Trimmed(line);
        if (line.empty()) continue;
        size_t end = 0;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        const std::string type = LowerCase(line.substr(0, end));
        const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        // A type named twice updates the same row: the later line wins for the keys it names, and
        // the others keep their values.
        auto row = std::find_if(result.begin(), result.end(), [&](const TextureRule& r) { return r.Type == type; });
        if (row == result.end()) {
            // The '=' catches a line that forgot its type, such as "space=linear". A type with '_'
            // or '/' could not come out of TextureTypeOfName, which cuts names at both.
            if (!newTypes || type.find_first_of("=_./") != std::string::npos) {
                error = where + "unknown type '" + std::string(line.substr(0, end)) + "'";
                return false;
            }
            result.emplace_back().Type = type;
            // Taken again because emplace_back may have moved the rows.
            row = result.end() - 1;
        }
        std::string problem;
        if (!ParseValues(line.substr(end), *row, problem)) {
            error = where + problem;
            return false;
        }
    }
    rules = std::move(result);
    return true;
}

}  // namespace

const NamingRules& DefaultNamingRules() {
    // Parsed on the first call, once even when threads race for it; the reference stays good until
    // the program ends.
    static const NamingRules rules = [] {
        NamingRules parsed;
        std::string error;
        // The file is part of the build: a fault in it is the program's own.
        if (!ParseRules(BuiltInNamingRules, "naming-rules.txt", parsed, true, error)) std::abort();
        return parsed;
    }();
    return rules;
}

bool ApplyNamingRules(std::string_view text, const std::string& fileName, NamingRules& rules, std::string& error) {
    return ParseRules(text, fileName, rules, false, error);
}

// The pointer leads into `rules`, so adding rows to the table or replacing it makes it stale.
const TextureRule* FindTextureRule(const NamingRules& rules, std::string_view type) {
    const std::string lower = LowerCase(type);
    for (const TextureRule& rule : rules)
        if (rule.Type == lower) return &rule;
    return nullptr;
}

std::string TextureTypeOfName(std::string_view path, const NamingRules& rules) {
    // The directories go before the extension does: "v1.2/wall_dt" becomes "wall_dt" and then
    // "dt", where cutting at the last '.' first would have left "v1".
    if (const size_t slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    if (const size_t dot = path.find_last_of('.'); dot != std::string_view::npos) path = path.substr(0, dot);
    const size_t underscore = path.find_last_of('_');
    if (underscore == std::string_view::npos) return {};
    // A name ending in '_' asks for the empty type, which ParseRules cannot add, so it gets no
    // rule.
    const TextureRule* rule = FindTextureRule(rules, path.substr(underscore + 1));
    return rule ? rule->Type : std::string();
}

// Sets all four options whatever they held, so a rule applied after another leaves nothing of the
// first behind; the other options are not touched.
void ApplyTextureRule(const TextureRule& rule, TextureEncodeOptions& options) {
    options.Type = rule.Format;
    options.NormalMap = rule.Space == RuleSpace::Normal;
    options.LinearData = rule.Space == RuleSpace::Linear;
    options.Fade = rule.Fade == RuleFade::Grey         ? LevelFade::Grey
                   : rule.Fade == RuleFade::FlatNormal ? LevelFade::FlatNormal
                                                       : LevelFade::None;
}

std::string TextureRuleLine(const TextureRule& rule) {
    std::string line = rule.Type;
    // An empty description still gets its tab, so a line has five fields: type "x" with the
    // defaults prints x, srgb, none, auto and an empty last field.
    for (const std::string_view field : {std::string_view(SpaceName(rule.Space)), std::string_view(FadeName(rule.Fade)),
                                         std::string_view(FormatName(rule.Format)), std::string_view(rule.Description)})
        line.append(1, '\t').append(field);
    return line;
}
