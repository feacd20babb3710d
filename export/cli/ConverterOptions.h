#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "encoder/NamingRules.h"

enum class ConverterCommand { Info, Export, Encode, Thumbnail, List, Extract, Help, Version };
enum class ExportFormat { Tga, Bmp, Png };

// Which levels an export writes.
enum class MipChoice {
    TopOnly,  // no --mip: level 0 as NAME.EXT
    One,      // --mip N: level N as NAME_mipN.EXT
    All,      // --mip all: every level K as NAME_mipK.EXT
};

struct ConverterOptions {
    ConverterCommand Command = ConverterCommand::Help;
    ExportFormat Format = ExportFormat::Tga;
    bool FormatGiven = false;
    std::string OutDir;  // empty: beside each texture
    MipChoice Mip = MipChoice::TopOnly;
    int32_t MipLevel = 0;  // with MipChoice::One
    bool Json = false;     // info and list as one JSON object per line
    uint32_t Jobs = 0;     // textures converted at once; 0: one per core
    int32_t ThumbnailSize = 256;
    // encode: the format's code (codec/PixelFormats.h), 0 for auto; the
    // first N levels (0: all); resize to powers of two; keep the alpha
    // coverage; a normal map; ".paa" or ".pac"; replace existing textures.
    uint16_t EncodeType = 0;
    int32_t EncodeLevels = 0;
    bool PowerOfTwo = false;
    bool AlphaCoverage = false;
    bool NormalMap = false;
    // encode: "auto" (the TYPE of each picture's name) or a type of the
    // naming rules, lower case; a file of rules over the built-in ones
    // (empty: none); print the table instead of encoding. Rules is the
    // table in force, filled by RunConverter, not by the parser.
    std::string TextureType = "auto";
    std::string RulesPath;
    bool ListTypes = false;
    NamingRules Rules;
    std::string TextureExtension = ".paa";
    bool Replace = false;  // encode and extract
    // list and extract: every entry, not only the textures; list: check the
    // archive's trailer; info and export: a folder's tree includes the
    // textures inside its archives.
    bool All = false;
    bool Verify = false;
    bool Archives = false;
    std::vector<std::string> Paths;  // thumbnail: INPUT and OUTPUT
};

// Parses the arguments after the program name. --help and --version win over
// everything else; "--" ends the options. False with error set on bad usage.
bool ParseConverterOptions(const std::vector<std::string>& args, ConverterOptions& options, std::string& error);

// ".tga", ".bmp" or ".png".
const char* ExtensionOf(ExportFormat format);

// The most textures -j lets run at once.
constexpr uint32_t MaxJobs = 1024;
