// Arbitrary bytes as a texture file, loaded in each of the four modes, and
// read level by level from its records: that must give the full load's
// header, level count and pixels, byte for byte. The bytes are read from
// memory; one input in 64 also goes through a real file.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codec/LevelReader.h"
#include "codec/TextureDirectory.h"
#include "codec/TexturePtr.h"
#include "codec/unFile.h"
#include "codec/unTextureLoader.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

size_t LevelBytes(const unMipmap& m) { return size_t(m.Width) * size_t(m.Height) * 4; }

void CheckTexture(const unTexture& t) {
    Require(t.MipCount >= -1 && t.MipCount <= MaxMipmaps && t.PaletteSize <= 256);
    for (int i = 0; i < MaxMipmaps; ++i) {
        const bool held = i < t.MipCount;
        Require(bool(t.Mipmaps[i]) == held);
        if (held) Require(t.Mipmaps[i]->Data && t.Mipmaps[i]->Width >= 0 && t.Mipmaps[i]->Height >= 0);
    }
}

void RequireSameHeader(const unTexture& a, const unTexture& b) {
    Require(a.Type == b.Type && a.AvgColor == b.AvgColor && a.AlphaFlag == b.AlphaFlag && a.MaxColor == b.MaxColor &&
            a.Swizzle == b.Swizzle && a.HasOffsets == b.HasOffsets && a.PaletteSize == b.PaletteSize &&
            bool(a.Palette) == bool(b.Palette));
    Require(std::memcmp(a.MipOffsets, b.MipOffsets, sizeof a.MipOffsets) == 0);
    if (a.Palette) Require(std::memcmp(a.Palette.get(), b.Palette.get(), size_t(a.PaletteSize) * 3) == 0);
}

void RequireSameLevel(const unMipmap& a, const unMipmap& b) {
    Require(a.Width == b.Width && a.Height == b.Height);
    Require(std::memcmp(a.Data.get(), b.Data.get(), LevelBytes(a)) == 0);
}

// The records must name the full load's levels (a level whose LZO stream
// proves broken when it is expanded ends the load there), and a level read
// from its record and decoded on its own, the units in reverse order, must
// equal the full load's. One level per input is decoded again (which one
// turns with the input's length): decoding every level twice took half of
// each run, and a campaign still compares every level of its inputs.
void CheckDirectory(const uint8_t* data, int32_t size, const unTexture& full) {
    unTextureLoader loader;
    TextureDirectory directory;
    Require(loader.LoadDirectory(data, size, directory));
    RequireSameHeader(directory.Header, full);
    Require(directory.Header.MipCount == -1);
    const int32_t loaded = std::max(full.MipCount, 0);
    Require(directory.LevelCount >= loaded);
    for (int32_t i = 0; i < loaded; ++i)
        Require(directory.Levels[i].Width == full.Mipmaps[i]->Width &&
                directory.Levels[i].Height == full.Mipmaps[i]->Height);
    unFile file;
    file.OpenMemory(data, size);
    if (loaded < directory.LevelCount && loaded < MaxMipmaps) {
        // The load stopped at a record the directory holds: only a broken
        // LZO stream does that (memory is not short here).
        LevelReader reader;
        Require(reader.Open(file, directory.Header, directory.Levels[loaded]) == LevelStatus::BadStream);
        Require(directory.Levels[loaded].Compression == LevelCompression::Lzo);
    }
    if (loaded == 0) return;
    const int32_t i = size % loaded;
    const LevelRecord& record = directory.Levels[i];
    LevelReader reader;
    Require(reader.Open(file, directory.Header, record) == LevelStatus::Ready);
    unMipmap level;
    level.Width = record.Width;
    level.Height = record.Height;
    level.Data.reset(new uint8_t[LevelBytes(level) + 1]);
    const uint32_t units = reader.Shape().Units;
    for (uint32_t unit = units; unit-- > 0;) reader.DecodeInto(level.Data.get(), unit, unit + 1);
    RequireSameLevel(level, *full.Mipmaps[i]);

    // Units read band by band (a DXT level's bytes at their place in the
    // file), each into a buffer of just its rows, exactly sized: the same rows.
    LevelReader bands;
    Require(bands.Open(file, directory.Header, record, LevelAccess::Bands) == LevelStatus::Ready);
    const unMipmap& expected = *full.Mipmaps[i];
    const size_t rowBytes = size_t(record.Width) * 4;
    const uint32_t unitRows = bands.Shape().UnitRows;
    for (uint32_t unit = 0; unit < units && record.Width > 0; ++unit) {
        const size_t firstRow = size_t(unit) * unitRows;
        const size_t rows = std::min<size_t>(unitRows, size_t(record.Height) - firstRow);
        const std::unique_ptr<uint8_t[]> band(new uint8_t[rows * rowBytes]);
        Require(bands.DecodeBand(band.get(), unit, unit + 1));
        Require(std::memcmp(band.get(), expected.Data.get() + firstRow * rowBytes, rows * rowBytes) == 0);
    }
}

// Inputs whose length is a multiple of 64 also go through a real file,
// which must read exactly as the bytes in memory do.
void CheckFileMatchesMemory(const uint8_t* data, size_t size, const unTexture& full) {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/ruvo-fuzz-" + std::to_string(::getpid()) + ".paa";
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    unTextureLoader loader;
    loader.CreateMissing = false;
    const TexturePtr fromFile(loader.Load(path, 0));
    ::unlink(path.c_str());
    Require(fromFile != nullptr);  // an existing regular file always opens
    RequireSameHeader(*fromFile, full);
    Require(fromFile->MipCount == full.MipCount);
    for (int32_t i = 0; i < full.MipCount; ++i) RequireSameLevel(*fromFile->Mipmaps[i], *full.Mipmaps[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(INT32_MAX)) return 0;
    const int32_t length = static_cast<int32_t>(size);
    unTextureLoader loader;

    const TexturePtr full(loader.Load(data, length, 0));
    CheckTexture(*full);
    CheckDirectory(data, length, *full);

    // Mode 1 decodes the first level once more, for the few edges of its own:
    // an eighth of the inputs cover them.
    if (size % 8 == 0) {
        const TexturePtr first(loader.Load(data, length, 1));
        CheckTexture(*first);
        RequireSameHeader(*first, *full);
        Require(first->MipCount == std::min(full->MipCount, 1));
        if (first->MipCount == 1) RequireSameLevel(*first->Mipmaps[0], *full->Mipmaps[0]);
    }

    const TexturePtr header(loader.Load(data, length, 2));
    RequireSameHeader(*header, *full);
    Require(header->MipCount == -1);

    const TexturePtr nothing(loader.Load(data, length, 3));
    Require(nothing->Type == 0 && nothing->MipCount == -1);

    if (size % 64 == 0) CheckFileMatchesMemory(data, size, *full);
    return 0;
}
