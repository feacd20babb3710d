#pragma once
// Helpers shared by the encoder tests: a scratch folder, and loading bytes
// through the project's own loader.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "tools/encoder/TextureFileWriter.h"

namespace encoder_tests {

class ScratchFolder {
public:
    ScratchFolder() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("ruvo_encoder_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes to a scratch file and loads every level (mode 0).
inline TexturePtr LoadTextureBytes(const std::vector<uint8_t>& bytes, const std::string& name = "texture.paa") {
    ScratchFolder folder;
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
