#include "export/BmpWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "export/ExportFile.h"

namespace {

constexpr uint32_t HeadersBytes = 14 + 40;
// What QImage gives a picture when no screen tells it otherwise: 100 dpi,
// qRound(100 / 0.0254).
constexpr uint32_t PixelsPerMetre = 3937;

void PutU16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
    PutU16(at, value);
    PutU16(at + 2, value >> 16);
}

std::array<uint8_t, HeadersBytes> BmpHeaders(uint32_t width, uint32_t height, uint32_t pixelBytes) {
    std::array<uint8_t, HeadersBytes> h{};
    h[0] = 'B';
    h[1] = 'M';
    PutU32(&h[2], HeadersBytes + pixelBytes);
    PutU32(&h[10], HeadersBytes);
    PutU32(&h[14], 40);
    PutU32(&h[18], width);
    PutU32(&h[22], height);
    PutU16(&h[26], 1);   // planes
    PutU16(&h[28], 24);  // bits per pixel
    PutU32(&h[34], pixelBytes);
    PutU32(&h[38], PixelsPerMetre);
    PutU32(&h[42], PixelsPerMetre);
    return h;
}

}  // namespace

WriteResult WriteBmpRows(const std::string& path, PictureRows& picture, const std::string& texturePath) {
    const int32_t width = picture.Width(), height = picture.Height();
    if (width <= 0 || height <= 0) return WriteResult::Failure("Empty picture");
    // Rows of 3 bytes a pixel, padded to whole 4-byte words.
    const uint64_t stride = (uint64_t(width) * 3 + 3) / 4 * 4;
    const uint64_t pixelBytes = stride * uint64_t(height);
    if (HeadersBytes + pixelBytes > UINT32_MAX) return WriteResult::Failure("Picture too large for BMP");

    AtomicFileWriter file;
    if (WriteResult opened = OpenExportFile(file, path, texturePath); !opened) return opened;
    const auto headers = BmpHeaders(uint32_t(width), uint32_t(height), uint32_t(pixelBytes));
    file.Write(headers.data(), headers.size());
    std::vector<uint8_t> line(stride, 0);
    const std::vector<uint8_t> zeroLine(stride, 0);
    const size_t rowBytes = size_t(width) * 4;
    const int32_t band = BandRowsFor(picture);
    for (int32_t first = (height - 1) / band * band; first >= 0; first -= band) {
        const int32_t end = std::min(height, first + band);
        const uint8_t* rows = picture.Rows(first, end);
        if (!rows) {
            file.Discard();
            return WriteResult::Failure(PictureNotRead);
        }
        if (picture.RowsAreZero(first, end)) {
            for (int32_t row = end - 1; row >= first; --row) file.Write(zeroLine.data(), zeroLine.size());
            continue;
        }
        for (int32_t row = end - 1; row >= first; --row) {
            const uint8_t* pixel = rows + size_t(row - first) * rowBytes;
            uint8_t* out = line.data();
            for (int32_t x = 0; x < width; ++x, pixel += 4, out += 3) {
                out[0] = pixel[0];
                out[1] = pixel[1];
                out[2] = pixel[2];
            }
            file.Write(line.data(), line.size());
        }
    }
    if (!picture.RowsHeld()) {
        file.Discard();
        return WriteResult::Failure(PictureNotRead);
    }
    return file.Commit();
}
