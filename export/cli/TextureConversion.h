#pragma once
#include <string>

#include "export/cli/ConverterOptions.h"
#include "export/cli/TextureSources.h"
#include "export/cli/WrittenOutputs.h"

// What converting one texture has to say: its lines for stdout and for
// stderr (at most one, the failure), already escaped and ended by '\n'.
struct TextureReport {
    std::string Out;
    std::string Err;

    bool Failed() const { return !Err.empty(); }
};

// info or export of one texture as the options ask. written holds the
// outputs earlier textures of the run wrote that this one may meet; it is
// read and added to, so calls that share it run one after another.
TextureReport ConvertTexture(const ConverterOptions& options, const TextureSource& source, WrittenOutputs& written);

// The path of a texture's outputs without their extension: beside the
// texture, or in the --out folder, under the texture's name. An export of
// level K appends "_mipK" to it (with --mip); then comes the extension.
std::string OutputStemFor(const ConverterOptions& options, const std::string& texturePath);

// The same for any source: a texture inside an archive goes below its
// OutputFolder, or below --out, as its OutputName.
std::string OutputStemFor(const ConverterOptions& options, const TextureSource& source);
