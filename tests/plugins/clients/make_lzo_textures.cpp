// make_lzo_textures SAMPLES OUT: every DXT sample of SAMPLES written again
// into OUT with its levels as LZO1X streams, as the game's later tools store
// them (the width field's top bit set), so that the plugins' client tests
// read LZO levels without depending on any committed file:
//   NAME_as_lzo.EXT          every level one stream, levels one after another;
//   NAME_as_lzo_offsets.EXT  every other level a stream, found through "SFFO".
// The pixels must come out exactly as the plain sample's.
#include <lzo/lzo1x.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/ContainerLayout.h"
#include "codec/PixelFormats.h"
#include "codec/unTextureLoader.h"
#include "encoder/TextureFileWriter.h"
#include "tools/encoder/FileSaving.h"

namespace {

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out(raw.size() + raw.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
    lzo_uint length = out.size();
    if (lzo1x_999_compress(raw.data(), raw.size(), out.data(), &length, work.data()) != LZO_E_OK)
        throw std::runtime_error("lzo1x_999_compress failed");
    out.resize(length);
    return out;
}

// The sample at `path` again, its levels chosen by `lzo` stored as LZO streams.
std::vector<uint8_t> WithLzoLevels(const std::string& path, bool offsets, bool (*lzo)(int level)) {
    unTextureLoader loader;
    loader.CreateMissing = false;
    TextureDirectory directory;
    if (!loader.LoadDirectory(path, directory)) throw std::runtime_error(path + ": cannot open");
    unFile file;
    if (!file.OpenExisting(path, 0x30)) throw std::runtime_error(path + ": cannot open");

    TextureFile texture;
    texture.Type = directory.Header.Type;
    texture.LevelOffsets = offsets;
    for (const HeaderTag& tag : directory.Tags) {
        if (!tag.HasValue) continue;
        const char name[5] = {char(tag.Name), char(tag.Name >> 8), char(tag.Name >> 16), char(tag.Name >> 24), 0};
        texture.Tags.push_back(ValueTag(name, tag.Value));
    }
    for (int32_t i = 0; i < directory.LevelCount; ++i) {
        const LevelRecord& record = directory.Levels[i];
        std::vector<uint8_t> raw(record.StoredSize);
        if (!unTextureLoader::ReadStoredLevel(file, record, raw.data()))
            throw std::runtime_error(path + ": short level");
        StoredLevel level;
        level.Width = record.Width;
        level.Height = record.Height;
        level.Bytes = raw;
        if (lzo(i)) {
            level.Lzo = true;
            level.Bytes = Compressed(raw);
        }
        texture.Levels.push_back(std::move(level));
    }
    return WriteTextureFile(texture);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_lzo_textures SAMPLES OUT\n");
        return 2;
    }
    try {
        if (lzo_init() != LZO_E_OK) throw std::runtime_error("lzo_init failed");
        namespace fs = std::filesystem;
        // Only this run's textures: names of an earlier run may have changed.
        fs::remove_all(argv[2]);
        fs::create_directories(argv[2]);
        int written = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(argv[1])) {
            const fs::path& path = entry.path();
            if (path.extension() != ".paa" && path.extension() != ".pac") continue;
            unTextureLoader loader;
            loader.CreateMissing = false;
            TextureDirectory directory;
            if (!loader.LoadDirectory(path.string(), directory) || !IsDxtType(directory.Header.Type)) continue;
            // Samples stored as LZO already are read as they are.
            bool plain = true;
            for (int32_t i = 0; i < directory.LevelCount; ++i)
                plain = plain && directory.Levels[i].Compression == LevelCompression::None;
            if (!plain) continue;
            const std::string stem = (fs::path(argv[2]) / path.stem()).string();
            const std::string extension = path.extension().string();
            sample_encoder::SaveBytes(stem + "_as_lzo" + extension,
                                      WithLzoLevels(path.string(), false, [](int) { return true; }));
            sample_encoder::SaveBytes(stem + "_as_lzo_offsets" + extension,
                                      WithLzoLevels(path.string(), true, [](int level) { return level % 2 == 0; }));
            written += 2;
        }
        if (written == 0) throw std::runtime_error(std::string(argv[1]) + ": no DXT sample");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make_lzo_textures: %s\n", failure.what());
        return 1;
    }
    return 0;
}
