#pragma once
// Helpers shared by the encoder tests: reading files back, and loading bytes
// through the project's own loader.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/encoder/FileSaving.h"

namespace encoder_tests {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes to a scratch file and loads every level (mode 0).
inline TexturePtr LoadTextureBytes(const std::vector<uint8_t>& bytes, const std::string& name = "texture.paa") {
    TemporaryFolder folder;
    const std::string path = folder.File(name);
    sample_encoder::SaveBytes(path, bytes);
    unTextureLoader loader;
    return TexturePtr(loader.Load(path, 0));
}

inline std::vector<uint8_t> LevelPixels(const unTexture& texture, int level) {
    const unMipmap& mip = *texture.Mipmaps[level];
    return std::vector<uint8_t>(mip.Data.get(), mip.Data.get() + size_t(mip.Width) * size_t(mip.Height) * 4);
}

}  // namespace encoder_tests
