#include "export/TgaWriter.h"

#include <algorithm>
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

bool FitsTga(int32_t width, int32_t height) {
    return width >= 0 && height >= 0 && width <= MaxTgaSide && height <= MaxTgaSide;
}

}  // namespace

WriteResult WriteTgaRows(const std::string& path, PictureRows& picture, const std::string& texturePath) {
    const int32_t width = picture.Width(), height = picture.Height();
    if (!FitsTga(width, height)) return WriteResult::Failure("Level too large for TGA");

    AtomicFileWriter file;
    if (WriteResult opened = OpenExportFile(file, path, texturePath); !opened) return opened;
    const auto header = TgaHeader(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    file.Write(header.data(), header.size());
    const size_t rowBytes = size_t(width) * 4;
    if (width > 0 && height > 0) {
        const int32_t band = BandRowsFor(picture);
        for (int32_t first = (height - 1) / band * band; first >= 0; first -= band) {
            const int32_t end = std::min(height, first + band);
            const uint8_t* rows = picture.Rows(first, end);
            if (!rows) {
                file.Discard();
                return WriteResult::Failure(PictureNotRead);
            }
            // Zero rows read alike in either order: one write.
            if (picture.RowsAreZero(first, end)) file.Write(rows, size_t(end - first) * rowBytes);
            else
                for (int32_t row = end - 1; row >= first; --row)
                    file.Write(rows + size_t(row - first) * rowBytes, rowBytes);
        }
    }
    if (!picture.RowsHeld()) {
        file.Discard();
        return WriteResult::Failure(PictureNotRead);
    }
    return file.Commit();
}

WriteResult WriteTgaFile(const std::string& path, int32_t width, int32_t height, const uint8_t* bgra,
                         const std::string& texturePath) {
    if (FitsTga(width, height) && bgra == nullptr && width > 0 && height > 0)
        return WriteResult::Failure("Level has no pixels");
    PictureInMemory picture(width, height, bgra);
    return WriteTgaRows(path, picture, texturePath);
}
