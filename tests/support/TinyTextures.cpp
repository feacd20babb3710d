#include "tests/support/TinyTextures.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

constexpr size_t MinimumHeaderFile = 32;

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void Put24(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    out.push_back((value >> 16) & 0xFF);
}

void PutLevel(std::vector<uint8_t>& out, int width, int height, const std::vector<uint8_t>& stored) {
    Put16(out, width);
    Put16(out, height);
    Put24(out, static_cast<uint32_t>(stored.size()));
    out.insert(out.end(), stored.begin(), stored.end());
}

// The header is only read from files of 32 bytes or more; bytes after the
// first level are never looked at.
void PadAndWrite(const std::string& path, std::vector<uint8_t> bytes) {
    if (bytes.size() < MinimumHeaderFile) bytes.resize(MinimumHeaderFile, 0);
    WriteBytes(path, bytes);
}

void WriteSolidDxt(const std::string& path, uint16_t code, int width, int height, bool withAlphaBlock) {
    std::vector<uint8_t> file;
    Put16(file, code);
    Put16(file, 0);
    std::vector<uint8_t> blocks;
    const int blockCount = ((width + 3) / 4) * ((height + 3) / 4);
    for (int i = 0; i < blockCount; ++i) {
        if (withAlphaBlock) {
            // Both alpha endpoints 255, all indices 0: opaque.
            const uint8_t alpha[8] = {255, 255, 0, 0, 0, 0, 0, 0};
            blocks.insert(blocks.end(), alpha, alpha + 8);
        }
        // colour0 = pure red (0xF800) > colour1 = 0: four-colour block, all index 0.
        const uint8_t colour[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
        blocks.insert(blocks.end(), colour, colour + 8);
    }
    PutLevel(file, width, height, blocks);
    PadAndWrite(path, std::move(file));
}

}  // namespace

std::vector<uint8_t> LiteralLzss(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < bytes.size(); i += 8) {
        stream.push_back(0xFF);
        for (size_t j = i; j < i + 8 && j < bytes.size(); ++j) stream.push_back(bytes[j]);
    }
    return stream;
}

void WriteArgb8888(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra) {
    std::vector<uint8_t> file;
    Put16(file, 0x8888);
    Put16(file, 0);
    PutLevel(file, width, height, LiteralLzss(bgra));
    PadAndWrite(path, std::move(file));
}

void WriteArgb8888Levels(const std::string& path, const std::vector<TinyLevel>& levels) {
    std::vector<uint8_t> file;
    Put16(file, 0x8888);
    Put16(file, 0);
    for (const TinyLevel& level : levels) PutLevel(file, level.Width, level.Height, LiteralLzss(level.Bgra));
    PadAndWrite(path, std::move(file));
}

void WriteCoordinateTexture(const std::string& path, int width, int height) {
    std::vector<uint8_t> bgra;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bgra.push_back(static_cast<uint8_t>(x));
            bgra.push_back(static_cast<uint8_t>(y));
            bgra.push_back(0);
            bgra.push_back(255);
        }
    WriteArgb8888(path, width, height, bgra);
}

void WriteSolidDxt1(const std::string& path, int width, int height) {
    WriteSolidDxt(path, 0xFF01, width, height, false);
}

void WriteSolidDxt5(const std::string& path, int width, int height) {
    WriteSolidDxt(path, 0xFF05, width, height, true);
}

void WritePaletteTexture(const std::string& path, int paletteSize, int width, int height) {
    std::vector<uint8_t> file;
    Put16(file, paletteSize);
    for (int i = 0; i < paletteSize; ++i) {
        file.push_back(static_cast<uint8_t>(i));
        file.push_back(0);
        file.push_back(0);
    }
    file.insert(file.end(), 4, 0);  // skipped by the reader
    PutLevel(file, width, height, LiteralLzss(std::vector<uint8_t>(size_t(width) * height, 0)));
    PadAndWrite(path, std::move(file));
}

void WriteOffsetLevelTexture(const std::string& path, int width, int height) {
    std::vector<uint8_t> file;
    Put16(file, 0x8888);
    const char tag[] = "GGATSFFO";
    file.insert(file.end(), tag, tag + 8);
    const uint32_t levelAt = 18;
    for (uint32_t value : {4u, levelAt})
        for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(value >> shift));
    PutLevel(file, width, height, {});
    PadAndWrite(path, std::move(file));
}

void WriteStoredLevels(const std::string& path, uint16_t type, const std::vector<TinyRecord>& levels,
                       const std::vector<uint8_t>& tagBytes) {
    std::vector<uint8_t> file;
    Put16(file, type);
    file.insert(file.end(), tagBytes.begin(), tagBytes.end());
    Put16(file, 0);
    for (const TinyRecord& level : levels) PutLevel(file, level.WidthField, level.Height, level.Stored);
    file.insert(file.end(), 6, 0);
    PadAndWrite(path, std::move(file));
}

std::vector<uint8_t> LiteralLzo(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4 || bytes.size() > 238) throw std::invalid_argument("4 to 238 literal bytes");
    std::vector<uint8_t> stream(bytes.size() + 4, 0);
    stream[0] = static_cast<uint8_t>(bytes.size() + 17);
    std::copy(bytes.begin(), bytes.end(), stream.begin() + 1);
    stream[bytes.size() + 1] = 0x11;
    return stream;
}

void WriteTruncatedTexture(const std::string& path) { WriteBytes(path, {0x88, 0x88, 0x00, 0x00, 0x04}); }

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
