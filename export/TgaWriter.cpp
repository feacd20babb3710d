#include "export/TgaWriter.h"

#include <array>
#include <cstddef>

#include "export/ExportFile.h"

namespace {

constexpr int32_t MaxTgaSide = 0xFFFF;

std::array<uint8_t, 18> TgaHeader(uint16_t width, uint16_t height) {
    std::array<uint8_t, 18> header{};
    header[2] = 2;  // uncompressed true-colour
    header[12] = static_cast<uint8_t>(width & 0xFF);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xFF);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 32;
    return header;
}

}  // namespace

WriteResult WriteTgaFile(const std::string& path, int32_t width, int32_t height, const uint8_t* bgra,
                         const std::string& texturePath) {
    if (width < 0 || height < 0 || width > MaxTgaSide || height > MaxTgaSide)
        return WriteResult::Failure("Level too large for TGA");
    if (bgra == nullptr && width > 0 && height > 0) return WriteResult::Failure("Level has no pixels");

    AtomicFileWriter file;
    if (WriteResult opened = OpenExportFile(file, path, texturePath); !opened) return opened;
    const auto header = TgaHeader(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    file.Write(header.data(), header.size());
    const size_t rowBytes = size_t(width) * 4;
    for (int32_t row = height - 1; row >= 0; --row) file.Write(bgra + size_t(row) * rowBytes, rowBytes);
    return file.Commit();
}
