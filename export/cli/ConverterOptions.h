#pragma once
#include <string>
#include <vector>

enum class ConverterCommand { Info, Export, Help, Version };
enum class ExportFormat { Tga, Bmp, Png };

struct ConverterOptions {
    ConverterCommand Command = ConverterCommand::Help;
    ExportFormat Format = ExportFormat::Tga;
    bool FormatGiven = false;
    std::string OutDir;  // empty: beside each texture
    std::vector<std::string> Paths;
};

// Parses the arguments after the program name. --help and --version win over
// everything else; "--" ends the options. False with error set on bad usage.
bool ParseConverterOptions(const std::vector<std::string>& args, ConverterOptions& options, std::string& error);

// ".tga", ".bmp" or ".png".
const char* ExtensionOf(ExportFormat format);
