#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/encoder/TextureEncoder.h"

namespace sample_pictures {

using sample_encoder::BgraImage;

// One committed sample texture: which picture, at what size, in which format.
struct SampleTexture {
    std::string FileName;
    BgraImage (*Picture)(int32_t size);
    int32_t Size;
    sample_encoder::EncodeOptions Options;
};

// Every sample in samples/, in a fixed order.
const std::vector<SampleTexture>& SampleTextures();

// The file bytes of one sample; the same bytes on every run.
std::vector<uint8_t> BuildSample(const SampleTexture& sample);

// Writes every sample into folder (which must exist); returns the paths written.
// Throws std::runtime_error when a file cannot be written.
std::vector<std::string> WriteSamples(const std::string& folder);

}  // namespace sample_pictures
