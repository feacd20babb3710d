#include "export/cli/ConverterOptions.h"

#include <algorithm>
#include <cctype>

namespace {

bool ParseFormat(std::string name, ExportFormat& format) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "tga") format = ExportFormat::Tga;
    else if (name == "bmp") format = ExportFormat::Bmp;
    else if (name == "png") format = ExportFormat::Png;
    else return false;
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
        bool matched = false;
        std::string value;
        if (!TakeValue(args, i, "--format", "-f", value, matched, error)) return false;
        if (matched) {
            if (!ParseFormat(value, options.Format)) {
                error = "unknown format '" + value + "' (use tga, bmp or png)";
                return false;
            }
            options.FormatGiven = true;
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
        if (options.FormatGiven || !options.OutDir.empty()) {
            error = "--format and --out belong to export";
            return false;
        }
    } else if (command == "export") {
        options.Command = ConverterCommand::Export;
    } else {
        error = "unknown command '" + command + "'";
        return false;
    }
    options.Paths.assign(positional.begin() + 1, positional.end());
    if (options.Paths.empty()) {
        error = "no texture or folder given";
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
