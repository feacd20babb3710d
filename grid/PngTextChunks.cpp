#include "grid/PngTextChunks.h"

#include <array>
#include <cstdint>

namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
constexpr int SignatureSize = 8;
static_assert(sizeof(Signature) == SignatureSize + 1);
// Length, type, CRC around a chunk's data.
constexpr int ChunkOverhead = 12;
constexpr size_t MaxKeySize = 79;

// CRC-32 of ISO 3309 / ITU-T V.42 (polynomial 0xEDB88320, reflected), as PNG
// computes it over a chunk's type and data.
uint32_t Crc32(const char* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void AppendBigEndian(QByteArray& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t ReadBigEndian(const char* p) {
    return (uint32_t(uint8_t(p[0])) << 24) | (uint32_t(uint8_t(p[1])) << 16) | (uint32_t(uint8_t(p[2])) << 8) |
           uint32_t(uint8_t(p[3]));
}

bool StartsWithHeader(const QByteArray& png) {
    return png.size() >= SignatureSize + ChunkOverhead + 13 && png.startsWith(QByteArray(Signature, SignatureSize)) &&
           ReadBigEndian(png.constData() + SignatureSize) == 13 &&
           png.mid(SignatureSize + 4, 4) == QByteArrayLiteral("IHDR");
}

}  // namespace

QByteArray WithPngTextChunks(const QByteArray& png, const PngTexts& texts) {
    if (!StartsWithHeader(png)) return {};
    const qsizetype afterHeader = SignatureSize + ChunkOverhead + 13;
    QByteArray out = png.left(afterHeader);
    for (const auto& [key, value] : texts) {
        if (key.empty() || key.size() > MaxKeySize || key.find('\0') != std::string::npos ||
            value.find('\0') != std::string::npos)
            return {};
        QByteArray chunk = QByteArrayLiteral("tEXt");
        chunk.append(key.data(), qsizetype(key.size()));
        chunk.append('\0');
        chunk.append(value.data(), qsizetype(value.size()));
        AppendBigEndian(out, static_cast<uint32_t>(chunk.size() - 4));
        out.append(chunk);
        AppendBigEndian(out, Crc32(chunk.constData(), size_t(chunk.size())));
    }
    out.append(png.mid(afterHeader));
    return out;
}

PngTexts PngTextChunks(const QByteArray& png) {
    PngTexts texts;
    if (!png.startsWith(QByteArray(Signature, SignatureSize))) return texts;
    qsizetype at = SignatureSize;
    while (png.size() - at >= ChunkOverhead) {
        const uint32_t length = ReadBigEndian(png.constData() + at);
        if (length > uint32_t(png.size() - at - ChunkOverhead)) break;
        const char* type = png.constData() + at + 4;
        const uint32_t crc = ReadBigEndian(type + 4 + length);
        if (Crc32(type, 4 + size_t(length)) != crc) break;
        if (QByteArray(type, 4) == QByteArrayLiteral("tEXt")) {
            const std::string data(type + 4, length);
            const size_t separator = data.find('\0');
            if (separator != std::string::npos)
                texts.emplace_back(data.substr(0, separator), data.substr(separator + 1));
        }
        at += ChunkOverhead + qsizetype(length);
    }
    return texts;
}
