#include "export/cli/ConverterOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "codec/PixelFormats.h"

namespace {

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "auto" or the option name of a format the encoder writes.
bool ParseEncodeFormat(const std::string& text, uint16_t& type) {
    const std::string name = LowerCase(text);
    if (name == "auto") {
        type = 0;
        return true;
    }
    for (const PixelFormat* f = PixelFormatsBegin(); f != PixelFormatsEnd(); ++f)
        if (f->Writable && name == f->OptionName) {
            type = f->Code;
            return true;
        }
    return false;
}

std::string EncodeFormatNames() {
    std::string names = "auto";
    std::vector<std::string> writable;
    for (const PixelFormat* f = PixelFormatsBegin(); f != PixelFormatsEnd(); ++f)
        if (f->Writable) writable.push_back(f->OptionName);
    for (size_t i = 0; i < writable.size(); ++i) names += (i + 1 == writable.size() ? " or " : ", ") + writable[i];
    return names;
}

bool ParseFormat(const std::string& text, ExportFormat& format) {
    const std::string name = LowerCase(text);
    if (name == "tga") format = ExportFormat::Tga;
    else if (name == "bmp") format = ExportFormat::Bmp;
    else if (name == "png") format = ExportFormat::Png;
    else return false;
    return true;
}

// A whole number of decimal digits alone (no sign, blank or other text)
// from low to high.
bool ParseWholeNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    return problem == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool ParseMip(const std::string& text, ConverterOptions& options) {
    if (text == "all") {
        options.Mip = MipChoice::All;
        return true;
    }
    int64_t level = 0;
    if (!ParseWholeNumber(text, 0, std::numeric_limits<int32_t>::max(), level)) return false;
    options.Mip = MipChoice::One;
    options.MipLevel = static_cast<int32_t>(level);
    return true;
}

// Matches "--name value", "--name=value" and "-x value"; advances i past the value.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& longName,
               const std::string& shortName, std::string& value, bool& matched, std::string& error) {
    const std::string& arg = args[i];
    matched = false;
    if (arg.rfind(longName + "=", 0) == 0) {
        matched = true;
        value = arg.substr(longName.size() + 1);
        return true;
    }
    if (arg != longName && arg != shortName) return true;
    matched = true;
    if (i + 1 >= args.size()) {
        error = longName + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

}  // namespace

bool ParseConverterOptions(const std::vector<std::string>& args, ConverterOptions& options, std::string& error) {
    options = ConverterOptions{};
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            options.Command = ConverterCommand::Help;
            return true;
        }
        if (arg == "--version") {
            options.Command = ConverterCommand::Version;
            return true;
        }
    }

    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool mipGiven = false, jobsGiven = false, sizeGiven = false;
    std::string formatText, mipsText, extText;
    bool mipsGiven = false, extGiven = false, encodeFlagGiven = false, rulesOptionGiven = false;
    std::string typeText;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--json") {
            options.Json = true;
            continue;
        }
        if (arg == "--all" || arg == "--verify" || arg == "--archives") {
            (arg == "--all" ? options.All : arg == "--verify" ? options.Verify : options.Archives) = true;
            continue;
        }
        if (arg == "-y" || arg == "--yes") {
            options.Replace = true;
            continue;
        }
        if (arg == "--pow2" || arg == "--alpha-coverage" || arg == "--normal-map") {
            (arg == "--pow2"             ? options.PowerOfTwo
             : arg == "--alpha-coverage" ? options.AlphaCoverage
                                         : options.NormalMap) = true;
            encodeFlagGiven = true;
            continue;
        }
        if (arg == "--list-types") {
            options.ListTypes = rulesOptionGiven = true;
            continue;
        }
        bool matched = false;
        std::string value;
        if (!TakeValue(args, i, "--type", "--type", value, matched, error)) return false;
        if (matched) {
            typeText = value;
            rulesOptionGiven = true;
            continue;
        }
        if (!TakeValue(args, i, "--rules", "--rules", value, matched, error)) return false;
        if (matched) {
            if (value.empty()) {
                error = "--rules needs a file";
                return false;
            }
            options.RulesPath = value;
            rulesOptionGiven = true;
            continue;
        }
        if (!TakeValue(args, i, "--format", "-f", value, matched, error)) return false;
        if (matched) {
            // Its names depend on the command, which may come later.
            formatText = value;
            options.FormatGiven = true;
            continue;
        }
        if (!TakeValue(args, i, "--mips", "--mips", value, matched, error)) return false;
        if (matched) {
            mipsText = value;
            mipsGiven = true;
            continue;
        }
        if (!TakeValue(args, i, "--ext", "--ext", value, matched, error)) return false;
        if (matched) {
            extText = value;
            extGiven = true;
            continue;
        }
        if (!TakeValue(args, i, "--out", "-o", value, matched, error)) return false;
        if (matched) {
            if (value.empty()) {
                error = "--out needs a folder";
                return false;
            }
            options.OutDir = value;
            continue;
        }
        if (!TakeValue(args, i, "--mip", "--mip", value, matched, error)) return false;
        if (matched) {
            if (!ParseMip(value, options)) {
                error = "--mip needs a level number or 'all', not '" + value + "'";
                return false;
            }
            mipGiven = true;
            continue;
        }
        // "-j4" as well, as make takes it.
        if (arg.size() > 2 && arg.rfind("-j", 0) == 0 && arg[2] != '-') {
            matched = true;
            value = arg.substr(2);
        } else if (!TakeValue(args, i, "--jobs", "-j", value, matched, error)) {
            return false;
        }
        if (matched) {
            int64_t jobs = 0;
            if (!ParseWholeNumber(value, 1, MaxJobs, jobs)) {
                error = "-j needs a whole number from 1 to " + std::to_string(MaxJobs) + ", not '" + value + "'";
                return false;
            }
            options.Jobs = static_cast<uint32_t>(jobs);
            jobsGiven = true;
            continue;
        }
        if (!TakeValue(args, i, "--size", "-s", value, matched, error)) return false;
        if (matched) {
            int64_t size = 0;
            if (!ParseWholeNumber(value, 1, std::numeric_limits<int32_t>::max(), size)) {
                error = "-s needs a whole number of pixels from 1 up, not '" + value + "'";
                return false;
            }
            options.ThumbnailSize = static_cast<int32_t>(size);
            sizeGiven = true;
            continue;
        }
        error = "unknown option '" + arg + "'";
        return false;
    }

    if (positional.empty()) {
        error = "no command given";
        return false;
    }
    const std::string& command = positional.front();
    if (command == "info") {
        options.Command = ConverterCommand::Info;
    } else if (command == "export") {
        options.Command = ConverterCommand::Export;
    } else if (command == "encode") {
        options.Command = ConverterCommand::Encode;
    } else if (command == "thumbnail") {
        options.Command = ConverterCommand::Thumbnail;
    } else if (command == "list") {
        options.Command = ConverterCommand::List;
    } else if (command == "extract") {
        options.Command = ConverterCommand::Extract;
    } else {
        error = "unknown command '" + command + "'";
        return false;
    }
    const bool exporting = options.Command == ConverterCommand::Export;
    const bool encoding = options.Command == ConverterCommand::Encode;
    const bool listing = options.Command == ConverterCommand::List;
    const bool extracting = options.Command == ConverterCommand::Extract;
    if (!encoding && rulesOptionGiven) {
        error = "--type, --rules and --list-types belong to encode";
        return false;
    }
    if (!typeText.empty()) {
        const TextureRule* rule = FindTextureRule(DefaultNamingRules(), typeText);
        if (!rule && LowerCase(typeText) != "auto") {
            error = "unknown type '" + typeText + "' (use auto or a type of --list-types)";
            return false;
        }
        options.TextureType = rule ? rule->Type : "auto";
    }
    if (listing || extracting) {
        // The archive commands' own rules, worded for them.
        if (options.FormatGiven || mipGiven || mipsGiven || extGiven || encodeFlagGiven || sizeGiven) {
            error = "--format, --mip, --mips, --pow2, --alpha-coverage, --normal-map, --ext and -s belong to other "
                    "commands than list and extract";
            return false;
        }
        if (jobsGiven) {
            error = "-j belongs to info, export and encode";
            return false;
        }
        if (options.Archives) {
            error = "--archives belongs to info and export";
            return false;
        }
        if (listing && (!options.OutDir.empty() || options.Replace)) {
            error = "--out and -y belong to extract, not list";
            return false;
        }
        if (extracting && (options.Json || options.Verify)) {
            error = "--json and --verify belong to list, not extract";
            return false;
        }
        options.Paths.assign(positional.begin() + 1, positional.end());
        if (options.Paths.empty()) {
            error = "no archive given";
            return false;
        }
        return true;
    }
    if (options.All || options.Verify) {
        error = options.All ? "--all belongs to list and extract" : "--verify belongs to list";
        return false;
    }
    if (options.Archives && !exporting && options.Command != ConverterCommand::Info) {
        error = "--archives belongs to info and export";
        return false;
    }
    if (!exporting && !encoding && (options.FormatGiven || !options.OutDir.empty())) {
        error = "--format and --out belong to export and encode";
        return false;
    }
    if (exporting && options.FormatGiven && !ParseFormat(formatText, options.Format)) {
        error = "unknown format '" + formatText + "' (use tga, bmp or png)";
        return false;
    }
    if (encoding && options.FormatGiven && !ParseEncodeFormat(formatText, options.EncodeType)) {
        error = "unknown format '" + formatText + "' (use " + EncodeFormatNames() + ")";
        return false;
    }
    if (!encoding && (mipsGiven || extGiven || encodeFlagGiven || options.Replace)) {
        error = "--mips, --pow2, --alpha-coverage, --normal-map, --ext and -y belong to encode";
        return false;
    }
    if (mipsGiven && mipsText != "all") {
        int64_t levels = 0;
        if (!ParseWholeNumber(mipsText, 1, 16, levels)) {
            error = "--mips needs 'all' or a count of levels from 1 to 16, not '" + mipsText + "'";
            return false;
        }
        options.EncodeLevels = static_cast<int32_t>(levels);
    }
    if (extGiven) {
        const std::string ext = LowerCase(extText);
        if (ext != "paa" && ext != "pac") {
            error = "--ext needs paa or pac, not '" + extText + "'";
            return false;
        }
        options.TextureExtension = "." + ext;
    }
    if (!exporting && mipGiven) {
        error = "--mip belongs to export";
        return false;
    }
    if (options.Command != ConverterCommand::Info && options.Json) {
        error = "--json belongs to info";
        return false;
    }
    if (options.Command == ConverterCommand::Thumbnail && jobsGiven) {
        error = "-j belongs to info, export and encode";
        return false;
    }
    if (options.Command != ConverterCommand::Thumbnail && sizeGiven) {
        error = "-s belongs to thumbnail";
        return false;
    }
    options.Paths.assign(positional.begin() + 1, positional.end());
    if (options.Command == ConverterCommand::Thumbnail && options.Paths.size() != 2) {
        error =
            options.Paths.size() < 2 ? "thumbnail needs INPUT and OUTPUT" : "thumbnail takes one INPUT and one OUTPUT";
        return false;
    }
    if (options.Paths.empty() && !options.ListTypes) {
        error = encoding ? "no picture or folder given" : "no texture or folder given";
        return false;
    }
    return true;
}

const char* ExtensionOf(ExportFormat format) {
    switch (format) {
        case ExportFormat::Bmp: return ".bmp";
        case ExportFormat::Png: return ".png";
        case ExportFormat::Tga: break;
    }
    return ".tga";
}
