#pragma once
#include "export/cli/ConverterOptions.h"
#include "export/cli/TextureConversion.h"
#include "export/cli/TextureSources.h"
#include "export/cli/WrittenOutputs.h"

// encode of one picture as the options ask: read (stb_image), encoded
// (encoder/TextureEncoder.h) and written as NAME.paa (or .pac) beside it or
// in the --out folder, replacing the file there atomically. An existing
// file at that name is replaced only with -y, else the line is
// "OUT: exists (use -y to replace)"; the picture itself is never written
// over, by any name. Nothing is written on any failure. written is used as
// ConvertTexture uses it.
TextureReport EncodePicture(const ConverterOptions& options, const TextureSource& source, WrittenOutputs& written);

// The texture a picture is encoded to: OutputStemFor plus the extension.
std::string EncodedOutputFor(const ConverterOptions& options, const std::string& picturePath);
