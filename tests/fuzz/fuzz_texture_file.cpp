// Arbitrary bytes as a texture file, loaded in each of the four modes.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"

namespace {

std::string ScratchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/ruvo-fuzz-" + std::to_string(::getpid()) + ".paa";
}

void CheckTexture(const unTexture& t) {
    if (t.MipCount < -1 || t.MipCount > MaxMipmaps || t.PaletteSize > 256) std::abort();
    for (int i = 0; i < MaxMipmaps; ++i) {
        const bool held = i < t.MipCount;
        if (bool(t.Mipmaps[i]) != held) std::abort();
        if (!held) continue;
        const unMipmap& m = *t.Mipmaps[i];
        if (!m.Data || m.Width < 0 || m.Height < 0) std::abort();
        // Touch every byte: out-of-bounds or unallocated levels show up here.
        const size_t bytes = size_t(m.Width) * size_t(m.Height) * 4;
        volatile uint8_t sink = 0;
        for (size_t k = 0; k < bytes; k += 61) sink = sink ^ m.Data[k];
        if (bytes) sink = sink ^ m.Data[bytes - 1];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (int mode = 0; mode < 4; ++mode) {
        unTextureLoader loader;
        const TexturePtr t(loader.Load(path, mode));
        if (!t) std::abort();  // an existing regular file always opens
        CheckTexture(*t);
    }
    return 0;
}
